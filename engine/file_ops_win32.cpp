// Engine, Windows: the file operations of file_ops.h, on UTF-16 paths.
#include <windows.h>

#include <string>

#include "file_ops.h"

namespace tessarin {
namespace {

std::wstring wide(std::u16string_view path) {
    // wchar_t has 16 bits on Windows, so copying unit by unit keeps surrogate pairs whole. The
    // copy also ends with the zero that the system calls need and a view does not promise.
    return std::wstring(path.begin(), path.end());
}

// Names a file apart from its path: a file index is unique only within its volume, so all three
// fields must match.
struct FileIdentity {
    DWORD volume;
    DWORD index_high;
    DWORD index_low;
};

// Opens without any access right, so files that others hold open, and
// folders, can still be identified.
bool identify(std::u16string_view path, FileIdentity& identity) {
    const HANDLE file =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    // These are zeros when the query failed, so identity means something only when true is
    // returned.
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                information.nFileIndexLow};
    return known;
}

}  // namespace

bool path_entry_exists(std::u16string_view path) {
    // The attributes are those of a link itself, so a dangling link still counts as an entry.
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

DeleteResult delete_file(std::u16string_view path) {
    if (DeleteFileW(wide(path).c_str())) {
        return DeleteResult::Deleted;
    }
    // A missing parent folder gives ERROR_PATH_NOT_FOUND, which counts as Failed, not NotFound.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? DeleteResult::NotFound : DeleteResult::Failed;
}

bool create_new_file(std::u16string_view path, SystemError* error) {
    const HANDLE file =
        CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error != nullptr) {
            error->code = GetLastError();
        }
        return false;
    }
    CloseHandle(file);
    return true;
}

std::u16string system_error_text(SystemError error) {
    wchar_t* text = nullptr;
    // Language 0: the thread's, then the user's, then the system's language.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error.code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string words;
    if (length != 0 && text != nullptr) {
        words.assign(text, text + length);
    }
    // words holds its own copy by now; LocalFree accepts the null left by a failed call.
    LocalFree(text);
    // A code the system has no words for, say 99999, becomes "error 99999"; its characters are
    // ASCII, so widening each one is enough.
    if (words.empty()) {
        const std::string number = "error " + std::to_string(error.code);
        return std::u16string(number.begin(), number.end());
    }
    // The system's words end with a full stop and a line end; a reason goes on after them.
    while (!words.empty() && (words.back() == u'\r' || words.back() == u'\n' ||
                              words.back() == u' ' || words.back() == u'.')) {
        words.pop_back();
    }
    return words;
}

bool is_disk_full_error(SystemError error) {
    return error.code == ERROR_DISK_FULL || error.code == ERROR_HANDLE_DISK_FULL;
}

bool disk_is_full(std::u16string_view folder) {
    std::wstring path = wide(folder);
    // A UNC folder must end with a separator.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') {
        path += L'\\';
    }
    ULARGE_INTEGER free_to_caller{};
    // The first result counts the bytes this user may still take, disk quotas included. A failed
    // call gives false, not a full disk.
    return GetDiskFreeSpaceExW(path.c_str(), &free_to_caller, nullptr, nullptr) != 0 &&
           free_to_caller.QuadPart == 0;
}

bool rename_file(std::u16string_view from, std::u16string_view to, bool replace) {
    // Without the replace flag an existing target makes the call fail. MOVEFILE_COPY_ALLOWED is
    // not given, so a file is not moved to another volume.
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                       replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

// Another spelling, an 8.3 name, another letter case or a hard link all name
// the same volume and file index.
bool is_same_file(std::u16string_view a, std::u16string_view b) {
    FileIdentity first{};
    FileIdentity second{};
    // When either path cannot be identified, the spelling decides, and "C:\A" and "C:\a" then
    // differ.
    if (identify(a, first) && identify(b, second)) {
        return first.volume == second.volume && first.index_high == second.index_high &&
               first.index_low == second.index_low;
    }
    return a == b;
}

std::optional<FileStamp> file_stamp(std::u16string_view path) {
    const auto join = [](DWORD high, DWORD low) {
        // Widened before the shift, as a DWORD has only 32 bits: high 1 and low 5 give 4294967301.
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    // Opened without any access right, so a file another process writes can still be stamped.
    const HANDLE file =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information{};
        const bool known = GetFileInformationByHandle(file, &information) != 0;
        CloseHandle(file);
        if (known) {
            return FileStamp{
                join(information.nFileSizeHigh, information.nFileSizeLow),
                static_cast<std::int64_t>(join(information.ftLastWriteTime.dwHighDateTime,
                                               information.ftLastWriteTime.dwLowDateTime)),
                information.dwVolumeSerialNumber,
                join(information.nFileIndexHigh, information.nFileIndexLow)};
        }
    }
    // Reached when no handle could be had or queried. The stamp then carries size and time alone;
    // device and file_id stay 0.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) == 0) {
        return std::nullopt;
    }
    return FileStamp{join(data.nFileSizeHigh, data.nFileSizeLow),
                     static_cast<std::int64_t>(join(data.ftLastWriteTime.dwHighDateTime,
                                                    data.ftLastWriteTime.dwLowDateTime))};
}

bool file_can_be_read(std::u16string_view path) {
    // Sharing everything keeps this open from failing merely because another process writes the
    // file; it still fails if that process denies shared reading. Without
    // FILE_FLAG_BACKUP_SEMANTICS a folder gives false.
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

}  // namespace tessarin
