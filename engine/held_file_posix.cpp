// Engine, POSIX: a held file is an open file description with an OFD write
// lock on it, which conflicts with every other description, ours included.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "held_file.h"
#include "utf16.h"

namespace tessarin {
namespace {

int open_retrying(const std::string& path, int flags) {
    int fd = -1;
    do {
        fd = open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Locks fd's whole file without waiting; then makes sure path still names
// it: a holder that came between our open and our lock may have deleted it.
bool lock_and_confirm(int fd, const std::string& path) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int locked = -1;
    do {
        locked = fcntl(fd, F_OFD_SETLK, &lock);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        return false;
    }
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

void HeldFile::release() {
    if (m_handle != kNotHeld) {
        close(static_cast<int>(m_handle));  // the lock goes with the last descriptor
        m_handle = kNotHeld;
    }
}

HeldFile HeldFile::create(std::u16string_view path, SystemError* error) {
    const std::string name = system_bytes_from_utf16(path);
    const int fd = open_retrying(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (error != nullptr) {
            error->code = static_cast<std::uint32_t>(errno);
        }
        return {};
    }
    if (!lock_and_confirm(fd, name)) {
        // Another run's clean-up took it in between; it is that run's to delete.
        close(fd);
        if (error != nullptr) {
            error->code = EEXIST;
        }
        return {};
    }
    return HeldFile(fd);
}

HeldFile HeldFile::holdExisting(std::u16string_view path) {
    const std::string name = system_bytes_from_utf16(path);
    // No links followed, no wait on a named pipe.
    const int fd = open_retrying(name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {};
    }
    if (!lock_and_confirm(fd, name)) {
        close(fd);
        return {};
    }
    return HeldFile(fd);
}

}  // namespace tessarin
