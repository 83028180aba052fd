// Engine: the few file operations every layer above needs;
// file_ops_posix.cpp and file_ops_win32.cpp implement it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

// Whether anything stands at the path: a file, a folder, a dangling link.
bool path_entry_exists(std::u16string_view path);

enum class DeleteResult { Deleted, NotFound, Failed };
DeleteResult delete_file(std::u16string_view path);

// Why an operation failed, as the system said it: errno on POSIX,
// GetLastError() on Windows; 0 for no cause known.
struct SystemError {
    std::uint32_t code = 0;
    bool operator==(const SystemError&) const = default;
};

// Creates an empty file that must not exist yet; false when it cannot, with
// the system's cause in *error when error is given.
bool create_new_file(std::u16string_view path, SystemError* error = nullptr);

// The system's own words for error, with no line end: "Permission denied".
// POSIX's are the C locale's, whatever the process locale is; Windows' are
// in the system's language.
std::u16string system_error_text(SystemError error);

// The error says the disk has no room left.
bool is_disk_full_error(SystemError error);

// The file system that holds folder has no free space left for this user, as
// the file system itself counts it; false when it cannot be asked.
bool disk_is_full(std::u16string_view folder);

// Renames from to to. replace: an existing to is replaced; otherwise a to that
// exists makes it fail and stays as it was.
bool rename_file(std::u16string_view from, std::u16string_view to, bool replace);

// Both paths name the same file once links are followed; a path that does not
// exist is the same only as an equal path.
bool is_same_file(std::u16string_view a, std::u16string_view b);

// A file's size and last write time, enough to tell that it changed.
// With the file's identity, another file put in its place differs too.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the platform's own units
    std::uint64_t device = 0;   // the device, or the volume's serial number
    std::uint64_t file_id = 0;  // the inode, or the file index
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path, links followed; none when it cannot be read.
std::optional<FileStamp> file_stamp(std::u16string_view path);

// This process can open the file at path for reading.
bool file_can_be_read(std::u16string_view path);

}  // namespace tessarin
