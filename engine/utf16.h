// Engine: UTF-8 and UTF-16 conversions; every path and text in the window is UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// Lone surrogates and malformed UTF-8 become U+FFFD; nothing throws past these.
std::string utf8_from_utf16(std::u16string_view text);
std::u16string utf16_from_utf8(std::string_view text);

}  // namespace tessarin
