// Engine: how codec names and file extensions are compared.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// A-Z equal a-z; nothing else folds.
bool equal_ignoring_ascii_case(std::u16string_view a, std::u16string_view b);

// text with A to Z as a to z.
std::u16string ascii_lowercase(std::u16string_view text);

}  // namespace tessarin
