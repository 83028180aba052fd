// Engine: names between the system's own form and the internal UTF-16, per platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

// A name handed over as 8-bit text (the command line program's arguments,
// which CLI11 reads as bytes) and back, losslessly. POSIX: the bytes as the
// system gave them (system_bytes_from_utf16); Windows: WTF-8 of the wide
// arguments, so that a lone surrogate survives.
std::u16string name_from_bytes(std::string_view bytes);
std::string bytes_of_name(std::u16string_view name);

// A path for std::filesystem built from the native form, so that no call on
// it converts, and none throws on a name; and back.
std::filesystem::path filesystem_path(std::u16string_view name);
std::u16string name_of_filesystem_path(const std::filesystem::path& path);

// The byte that a lone surrogate of a name stands for: POSIX names escape
// each byte that is no UTF-8 as U+DC80..U+DCFF. None on Windows, where a
// lone surrogate is the name's own.
std::optional<unsigned char> escaped_byte(char16_t unit);

}  // namespace tessarin
