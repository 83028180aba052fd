// Engine: text made safe to show on one line of a window or a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// text with every control character as a visible escape, so that no line can
// be broken and no terminal driven by it: "\n", "\r", "\t", the rest of C0,
// DEL and C1 as "\x1B"; the line and paragraph separators as "\u2028" and
// "\u2029". A lone surrogate becomes U+FFFD; everything else stays as it is.
std::u16string display_text(std::u16string_view text);

}  // namespace tessarin
