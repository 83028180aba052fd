// Engine: the path helpers, for Windows and POSIX paths alike.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// Windows paths separate at a backslash, or at a forward slash only when the
// path holds no backslash. POSIX paths separate at a forward slash alone: a
// backslash is an ordinary character of a file name there.
enum class PathStyle { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
inline constexpr char16_t kNativeSeparator = u'\\';
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
inline constexpr char16_t kNativeSeparator = u'/';
#endif

std::u16string dir_of_path(std::u16string_view path, PathStyle style = kNativePathStyle);
std::u16string file_name_of_path(std::u16string_view path, PathStyle style = kNativePathStyle);
// The extension is looked for in the file name only.
std::u16string extension_of_path(std::u16string_view path, PathStyle style = kNativePathStyle);
std::u16string path_without_extension(std::u16string_view path, PathStyle style = kNativePathStyle);

}  // namespace tessarin
