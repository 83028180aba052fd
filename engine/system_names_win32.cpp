// Engine, Windows: names are 16-bit units already; 8-bit text carries them as WTF-8.
#include "system_names.h"

#include "utf16.h"

namespace tessarin {

std::u16string name_from_bytes(std::string_view bytes) {
    return utf16_from_wtf8(bytes);
}

std::string bytes_of_name(std::u16string_view name) {
    return wtf8_from_utf16(name);
}

std::filesystem::path filesystem_path(std::u16string_view name) {
    return std::filesystem::path(std::wstring(name.begin(), name.end()));
}

std::u16string name_of_filesystem_path(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    return std::u16string(native.begin(), native.end());
}

std::optional<unsigned char> escaped_byte(char16_t) {
    return std::nullopt;
}

}  // namespace tessarin
