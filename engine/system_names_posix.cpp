// Engine, POSIX: names are bytes, held with the surrogate escape.
#include "system_names.h"

#include "utf16.h"

namespace tessarin {

// Carries names between the system's bytes and UTF-16 through one pair of converters, so a name
// that is not valid UTF-8 still comes back byte for byte.
std::u16string name_from_bytes(std::string_view bytes) {
    return utf16_from_system_bytes(bytes);
}

std::string bytes_of_name(std::u16string_view name) {
    return system_bytes_from_utf16(name);
}

std::filesystem::path filesystem_path(std::u16string_view name) {
    return std::filesystem::path(system_bytes_from_utf16(name));
}

std::u16string name_of_filesystem_path(const std::filesystem::path& path) {
    return utf16_from_system_bytes(path.native());
}

std::optional<unsigned char> escaped_byte(char16_t unit) {
    if (unit >= 0xDC80 && unit <= 0xDCFF) {
        // Byte 0xE9 is held as U+DCE9, and 0xDCE9 - 0xDC00 gives 0xE9 again.
        return static_cast<unsigned char>(unit - 0xDC00);
    }
    return std::nullopt;
}

}  // namespace tessarin
