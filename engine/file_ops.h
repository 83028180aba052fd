// Engine: the few file operations every layer above needs;
// file_ops_posix.cpp and file_ops_win32.cpp implement it.
#pragma once

#include <string_view>

namespace tessarin {

// Whether anything stands at the path: a file, a folder, a dangling link.
bool path_entry_exists(std::u16string_view path);

enum class DeleteResult { Deleted, NotFound, Failed };
DeleteResult delete_file(std::u16string_view path);

// Creates an empty file that must not exist yet; false when it cannot.
bool create_new_file(std::u16string_view path);

// Renames from to to. replace: an existing to is replaced; otherwise a to that
// exists makes it fail and stays as it was.
bool rename_file(std::u16string_view from, std::u16string_view to, bool replace);

// Both paths name the same file once links are followed; a path that does not
// exist is the same only as an equal path.
bool is_same_file(std::u16string_view a, std::u16string_view b);

}  // namespace tessarin
