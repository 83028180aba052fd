// Engine, POSIX: the file operations of file_ops.h.
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "file_ops.h"
#include "utf16.h"

namespace tessarin {

bool path_entry_exists(std::u16string_view path) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling one counts. A failed call, for instance below
    // a folder that may not be searched, reads as no entry.
    return lstat(system_bytes_from_utf16(path).c_str(), &info) == 0;
}

DeleteResult delete_file(std::u16string_view path) {
    if (unlink(system_bytes_from_utf16(path).c_str()) == 0) {
        return DeleteResult::Deleted;
    }
    // ENOENT alone is NotFound; a path that runs through a regular file gives ENOTDIR and so
    // Failed.
    return errno == ENOENT ? DeleteResult::NotFound : DeleteResult::Failed;
}

bool create_new_file(std::u16string_view path, SystemError* error) {
    int fd = -1;
    do {
        // O_EXCL with O_CREAT makes the check and the creation one step: of two callers racing for
        // a name, one gets the file and the other EEXIST.
        fd = open(system_bytes_from_utf16(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                  0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error != nullptr) {
            error->code = static_cast<std::uint32_t>(errno);
        }
        return false;
    }
    close(fd);
    return true;
}

std::u16string system_error_text(SystemError error) {
    // The process locale may be the user's; the words stay the same in every one.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const int code = static_cast<int>(error.code);
    // With no C locale to hand to strerror_l, code 13 becomes "error 13".
    if (c_locale == locale_t{}) {
        return utf16_from_utf8("error " + std::to_string(code));
    }
    return utf16_from_utf8(strerror_l(code, c_locale));
}

bool is_disk_full_error(SystemError error) {
    return error.code == ENOSPC;
}

bool disk_is_full(std::u16string_view folder) {
    struct statvfs info {};
    // f_bavail leaves out the blocks reserved for privileged users, so a disk with just those left
    // counts as full.
    return statvfs(system_bytes_from_utf16(folder).c_str(), &info) == 0 && info.f_bavail == 0;
}

bool rename_file(std::u16string_view from, std::u16string_view to, bool replace) {
    const std::string source = system_bytes_from_utf16(from);
    const std::string target = system_bytes_from_utf16(to);
    if (replace) {
        return std::rename(source.c_str(), target.c_str()) == 0;
    }
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // These two can mean that the flag or the call is not supported here; another cause, such as
    // EEXIST, is the answer itself.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without an atomic no-replace rename: a hard link fails on
    // an existing name just as well; one without links gets a checked rename.
    if (link(source.c_str(), target.c_str()) == 0) {
        // target already names the same inode, so dropping the old name leaves the contents in
        // place.
        unlink(source.c_str());
        return true;
    }
    // errno is still the one from link and is tested first, since path_entry_exists may change it.
    if (errno == EEXIST || path_entry_exists(to)) {
        return false;
    }
    return std::rename(source.c_str(), target.c_str()) == 0;
}

bool is_same_file(std::u16string_view a, std::u16string_view b) {
    struct stat first {};
    struct stat second {};
    const bool a_exists = stat(system_bytes_from_utf16(a).c_str(), &first) == 0;
    const bool b_exists = stat(system_bytes_from_utf16(b).c_str(), &second) == 0;
    if (a_exists && b_exists) {
        // Inode numbers are unique only within one device, so both must match.
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return a == b;
}

std::optional<FileStamp> file_stamp(std::u16string_view path) {
    struct stat info {};
    if (stat(system_bytes_from_utf16(path).c_str(), &info) != 0) {
        return std::nullopt;
    }
    // The time is joined into nanoseconds: 2 s and 5 ns give 2000000005.
    return FileStamp{
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool file_can_be_read(std::u16string_view path) {
    int file;
    do {
        file = open(system_bytes_from_utf16(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (file < 0 && errno == EINTR);
    if (file < 0) {
        return false;
    }
    close(file);
    return true;
}

}  // namespace tessarin
