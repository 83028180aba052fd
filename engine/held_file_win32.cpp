// Engine, Windows: a held file is a handle that shares reading, writing and
// deleting (the transcoder writes the file, its holder deletes or renames
// it) with an exclusive lock on one byte far past any end a movie reaches.
#include <windows.h>

#include <string>

#include "held_file.h"

namespace tessarin {
namespace {

constexpr DWORD kLockOffsetHigh = 0x40000000;  // 2^62: never written, so never blocked

std::wstring wide(std::u16string_view path) {
    return std::wstring(path.begin(), path.end());
}

HANDLE open_shared(std::u16string_view path, DWORD disposition) {
    return CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Locks without waiting; then makes sure the file is not on its way out: a
// holder that came between our open and our lock may have deleted it.
bool lock_and_confirm(HANDLE file) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return false;
    }
    FILE_STANDARD_INFO standard{};
    if (GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending) {
        return false;
    }
    return GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

void HeldFile::release() {
    if (m_handle != kNotHeld) {
        // Closing the handle ends its lock.
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
        m_handle = kNotHeld;
    }
}

HeldFile HeldFile::create(std::u16string_view path, SystemError* error) {
    const HANDLE file = open_shared(path, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        if (error != nullptr) {
            error->code = GetLastError();
        }
        return {};
    }
    if (!lock_and_confirm(file)) {
        CloseHandle(file);
        if (error != nullptr) {
            error->code = ERROR_FILE_EXISTS;
        }
        return {};
    }
    return HeldFile(reinterpret_cast<std::intptr_t>(file));
}

HeldFile HeldFile::holdExisting(std::u16string_view path) {
    const HANDLE file = open_shared(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    if (!lock_and_confirm(file)) {
        CloseHandle(file);
        return {};
    }
    return HeldFile(reinterpret_cast<std::intptr_t>(file));
}

}  // namespace tessarin
