// Engine, POSIX: the file operations of file_ops.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_ops.h"
#include "utf16.h"

namespace tessarin {

bool path_entry_exists(std::u16string_view path) {
    struct stat info {};
    return lstat(utf8_from_utf16(path).c_str(), &info) == 0;
}

DeleteResult delete_file(std::u16string_view path) {
    if (unlink(utf8_from_utf16(path).c_str()) == 0) {
        return DeleteResult::Deleted;
    }
    return errno == ENOENT ? DeleteResult::NotFound : DeleteResult::Failed;
}

bool create_new_file(std::u16string_view path) {
    int fd = -1;
    do {
        fd = open(utf8_from_utf16(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

bool is_same_file(std::u16string_view a, std::u16string_view b) {
    struct stat first {};
    struct stat second {};
    const bool a_exists = stat(utf8_from_utf16(a).c_str(), &first) == 0;
    const bool b_exists = stat(utf8_from_utf16(b).c_str(), &second) == 0;
    if (a_exists && b_exists) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return a == b;
}

}  // namespace tessarin
