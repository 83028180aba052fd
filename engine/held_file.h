// Engine: a file held open under a lock another process can test, which
// marks a partial output as in use; held_file_posix.cpp and
// held_file_win32.cpp implement it.
#pragma once

#include <cstdint>
#include <string_view>

#include "file_ops.h"

namespace tessarin {

// Held until release() or the end. While one handle holds a file, no other
// hold on it succeeds, in this process or another; a process that dies lets
// go of its files. The lock binds no other program: the transcoder writes
// the file by its name meanwhile. A holder may delete or rename the file
// while it holds it; nobody else does.
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool held() const { return m_handle != kNotHeld; }
    void release();

    // Creates path, which must not exist yet, and holds it. Not held when it
    // cannot, with the system's cause in *error when error is given.
    static HeldFile create(std::u16string_view path, SystemError* error = nullptr);
    // Holds the regular file at path; not held when there is none or another
    // holder has it.
    static HeldFile holdExisting(std::u16string_view path);

private:
    static constexpr std::intptr_t kNotHeld = -1;
    explicit HeldFile(std::intptr_t handle) : m_handle(handle) {}

    std::intptr_t m_handle = kNotHeld;  // a file descriptor or a HANDLE
};

}  // namespace tessarin
