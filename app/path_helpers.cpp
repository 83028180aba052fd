/*
 * Splits UTF-16 paths into folder, file name and extension by plain text search, without touching
 * the disk. last_separator decides what counts as a separator for the given style, and
 * extension_dot builds on it; the functions that return strings cut the path at the position these
 * two find. Where nothing is found they get npos and give back an empty string or the whole path.
 * The comparison at the end folds only A to Z.
 */
#include "path_helpers.h"

namespace tessarin {
namespace {

std::size_t last_separator(std::u16string_view path, PathStyle style) {
    if (style == PathStyle::Posix) {
        return path.rfind(u'/');
    }
    const std::size_t backslash = path.rfind(u'\\');
    // A slash counts only in a path with no backslash at all, as in "C:/films/a.avi".
    return backslash != std::u16string_view::npos ? backslash : path.rfind(u'/');
}

char16_t ascii_lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

}  // namespace

std::u16string dir_of_path(std::u16string_view path, PathStyle style) {
    const std::size_t separator = last_separator(path, style);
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
    return dot == std::u16string_view::npos ? std::u16string()
                                            : std::u16string(path.substr(dot + 1));
}

std::u16string path_without_extension(std::u16string_view path, PathStyle style) {
    // Without an extension the count is npos, which substr takes as the whole path: "a.b/film"
    // stays as it is, while "film.tar.gz" becomes "film.tar".
    return std::u16string(path.substr(0, extension_dot(path, style)));
}

bool equal_ignoring_ascii_case(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace tessarin
