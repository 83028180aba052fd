// Engine: UTF-8 and UTF-16 conversions; every path and text inside Tessarin is UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// Text, for people and for text formats (JSON, FFmpeg's words): lone
// surrogates and malformed UTF-8 become U+FFFD. Never for a name handed to
// the system: it would lose the bytes of a name that is not UTF-8.
std::string utf8_from_utf16(std::u16string_view text);
std::u16string utf16_from_utf8(std::string_view text);

// A POSIX name, any bytes, losslessly (the surrogate escape of Python's PEP
// 383): valid UTF-8 decodes as it is; every other byte (0x80..0xFF) becomes the
// lone surrogate U+DC80..U+DCFF, which encodes back to that byte. Bytes ->
// UTF-16 -> bytes is the identity for every byte string. Bytes that would
// encode a surrogate (ED A0 80..ED BF BF) are no valid UTF-8, so they are
// escaped byte by byte like any other. Another lone surrogate (U+D800..U+DC7F,
// U+DD00..U+DFFF) never comes from bytes and encodes as U+FFFD.
std::string system_bytes_from_utf16(std::u16string_view name);
std::u16string utf16_from_system_bytes(std::string_view bytes);

// WTF-8: UTF-8 in which a lone surrogate is encoded like any code point, so a
// Windows name (any 16-bit units) passes through 8-bit text and back whole.
// Malformed bytes, which wtf8_from_utf16 never writes, become U+FFFD.
std::string wtf8_from_utf16(std::u16string_view name);
std::u16string utf16_from_wtf8(std::string_view bytes);

}  // namespace tessarin
