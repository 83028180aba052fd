// Engine: text made safe to show on one line of a window or a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// text with every control character as a visible escape, so that no line can
// be broken and no terminal driven by it: "\n", "\r", "\t", the rest of C0,
// DEL and C1 as "\x1B"; the line and paragraph separators as "\u2028" and
// "\u2029". A byte of a POSIX name that is no UTF-8 (escaped_byte) is shown
// as "\xE9" as well; any other lone surrogate becomes U+FFFD. Everything else
// stays as it is. The display form of every name shown to people.
std::u16string display_text(std::u16string_view text);

// display_text as UTF-8, for a terminal or a log.
std::string display_utf8(std::u16string_view text);

}  // namespace tessarin
