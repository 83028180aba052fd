// Engine, Windows: the file operations of file_ops.h, on UTF-16 paths.
#include <windows.h>

#include <string>

#include "file_ops.h"

namespace tessarin {
namespace {

std::wstring wide(std::u16string_view path) {
    return std::wstring(path.begin(), path.end());
}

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
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                information.nFileIndexLow};
    return known;
}

}  // namespace

bool path_entry_exists(std::u16string_view path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

DeleteResult delete_file(std::u16string_view path) {
    if (DeleteFileW(wide(path).c_str())) {
        return DeleteResult::Deleted;
    }
    return GetLastError() == ERROR_FILE_NOT_FOUND ? DeleteResult::NotFound : DeleteResult::Failed;
}

bool create_new_file(std::u16string_view path) {
    const HANDLE file =
        CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

bool rename_file(std::u16string_view from, std::u16string_view to, bool replace) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                       replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

// Another spelling, an 8.3 name, another letter case or a hard link all name
// the same volume and file index.
bool is_same_file(std::u16string_view a, std::u16string_view b) {
    FileIdentity first{};
    FileIdentity second{};
    if (identify(a, first) && identify(b, second)) {
        return first.volume == second.volume && first.index_high == second.index_high &&
               first.index_low == second.index_low;
    }
    return a == b;
}

std::optional<FileStamp> file_stamp(std::u16string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) == 0) {
        return std::nullopt;
    }
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return FileStamp{join(data.nFileSizeHigh, data.nFileSizeLow),
                     static_cast<std::int64_t>(join(data.ftLastWriteTime.dwHighDateTime,
                                                    data.ftLastWriteTime.dwLowDateTime))};
}

}  // namespace tessarin
