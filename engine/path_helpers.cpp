// Engine: splitting paths into folder, file name and extension.
#include "path_helpers.h"

namespace tessarin {
namespace {

// Splits paths purely as text, without asking the file system. Folder and file name are cut at the
// last separator, the extension at the last dot behind it. A search that finds nothing yields
// npos, which the callers turn into an empty string or the whole path.
std::size_t last_separator(std::u16string_view path, PathStyle style) {
    if (style == PathStyle::Posix) {
        return path.rfind(u'/');
    }
    const std::size_t backslash = path.rfind(u'\\');
    return backslash != std::u16string_view::npos ? backslash : path.rfind(u'/');
}

}  // namespace

std::u16string dir_of_path(std::u16string_view path, PathStyle style) {
    const std::size_t separator = last_separator(path, style);
    // The separator itself is dropped, so "/movie.mkv" gives an empty folder, just as a bare
    // "movie.mkv" does.
    return separator == std::u16string_view::npos ? std::u16string()
                                                  : std::u16string(path.substr(0, separator));
}

std::u16string file_name_of_path(std::u16string_view path, PathStyle style) {
    const std::size_t separator = last_separator(path, style);
    return separator == std::u16string_view::npos ? std::u16string(path)
                                                  : std::u16string(path.substr(separator + 1));
}

// A dot before the last separator belongs to a folder's name, not to the file's.
std::size_t extension_dot(std::u16string_view path, PathStyle style) {
    const std::size_t dot = path.rfind(u'.');
    const std::size_t separator = last_separator(path, style);
    if (dot == std::u16string_view::npos ||
        (separator != std::u16string_view::npos && dot < separator)) {
        return std::u16string_view::npos;
    }
    return dot;
}

std::u16string extension_of_path(std::u16string_view path, PathStyle style) {
    const std::size_t dot = extension_dot(path, style);
    // The dot is left out: "a.tar.gz" gives "gz", and a name ending in a dot gives an empty
    // extension.
    return dot == std::u16string_view::npos ? std::u16string()
                                            : std::u16string(path.substr(dot + 1));
}

std::u16string path_without_extension(std::u16string_view path, PathStyle style) {
    // Without an extension the dot is npos, and substr(0, npos) keeps the whole path.
    return std::u16string(path.substr(0, extension_dot(path, style)));
}

}  // namespace tessarin
