// Engine, Windows: the folder watch over ReadDirectoryChangesW, one
// directory handle per folder added, its subtree watched with it.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "folder_watch.h"

namespace tessarin {
namespace {

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
// 64 KiB: the most a watch over the network takes.
constexpr std::size_t kBufferWords = 64 * 1024 / sizeof(DWORD);

std::wstring wide(std::u16string_view path) {
    return std::wstring(path.begin(), path.end());
}

// "C:\Films\" and "C:\Films" are one folder; "C:\" keeps its separator.
std::u16string without_trailing_separators(std::u16string_view folder) {
    std::u16string path(folder);
    while (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/') &&
           !(path.size() == 3 && path[1] == u':')) {
        path.pop_back();
    }
    return path;
}

std::u16string joined(const std::u16string& folder, std::u16string_view name) {
    std::u16string path = folder;
    if (path.back() != u'\\' && path.back() != u'/') {
        path += u'\\';
    }
    path += name;
    return path;
}

struct Identity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    bool operator==(const Identity&) const = default;
};

bool identify(HANDLE file, Identity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        return false;
    }
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                information.nFileIndexLow};
    return true;
}

// One folder added, with its read under way.
struct Root {
    std::u16string path;
    bool recursive = false;
    HANDLE folder = INVALID_HANDLE_VALUE;
    Identity identity;
    OVERLAPPED overlapped{};
    std::unique_ptr<DWORD[]> buffer = std::make_unique<DWORD[]>(kBufferWords);
    bool reading = false;  // a read was started, so its end must be awaited

    Root() = default;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    ~Root() {
        if (reading) {
            // The read must end before its buffer and event go.
            CancelIoEx(folder, &overlapped);
            DWORD ignored = 0;
            GetOverlappedResult(folder, &overlapped, &ignored, TRUE);
        }
        if (folder != INVALID_HANDLE_VALUE) {
            CloseHandle(folder);
        }
        if (overlapped.hEvent != nullptr) {
            CloseHandle(overlapped.hEvent);
        }
    }

    // Opens the folder and starts the first read; the system's cause when it cannot.
    DWORD open() {
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (overlapped.hEvent == nullptr) {
            return GetLastError();
        }
        folder =
            CreateFileW(wide(path).c_str(), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (folder == INVALID_HANDLE_VALUE || !identify(folder, identity) || !read()) {
            return GetLastError();
        }
        return ERROR_SUCCESS;
    }

    bool read() {
        ResetEvent(overlapped.hEvent);
        reading = ReadDirectoryChangesW(folder, buffer.get(), kBufferWords * sizeof(DWORD),
                                        recursive ? TRUE : FALSE, kChanges, nullptr, &overlapped,
                                        nullptr) != 0;
        return reading;
    }

    // The folder is no longer where it was added: deleted, or moved away.
    bool gone() const {
        FILE_STANDARD_INFO standard{};
        if (GetFileInformationByHandleEx(folder, FileStandardInfo, &standard, sizeof standard) &&
            standard.DeletePending) {
            return true;
        }
        const HANDLE there = CreateFileW(
            wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (there == INVALID_HANDLE_VALUE) {
            return true;
        }
        Identity now;
        const bool same = identify(there, now) && now == identity;
        CloseHandle(there);
        return !same;
    }
};

class DirectoryChangesWatch final : public FolderWatch {
public:
    std::vector<WatchEvent> add(std::u16string_view folder, bool recursive) override {
        std::vector<WatchEvent> events;
        const std::u16string path = without_trailing_separators(folder);
        const auto same = std::find_if(m_roots.begin(), m_roots.end(),
                                       [&](const auto& root) { return root->path == path; });
        if (same != m_roots.end()) {
            if ((*same)->recursive || !recursive) {
                return events;
            }
            m_roots.erase(same);  // watched again with its subfolders
        }
        auto root = std::make_unique<Root>();
        root->path = path;
        root->recursive = recursive;
        if (const DWORD code = root->open(); code != ERROR_SUCCESS) {
            events.push_back({code == ERROR_NOT_ENOUGH_QUOTA ? WatchEvent::Kind::LimitReached
                                                             : WatchEvent::Kind::Unwatchable,
                              path, SystemError{code}});
            return events;
        }
        m_roots.push_back(std::move(root));
        return events;
    }

    std::vector<WatchEvent> wait(std::chrono::milliseconds timeout) override {
        std::vector<WatchEvent> events;
        if (m_roots.empty()) {
            Sleep(static_cast<DWORD>(std::clamp<std::int64_t>(timeout.count(), 0, INFINITE - 1)));
            return events;
        }
        // WaitForMultipleObjects takes 64 at most; the others are looked at
        // when something comes, or at the next wait.
        std::vector<HANDLE> waited;
        for (const auto& root : m_roots) {
            if (waited.size() == MAXIMUM_WAIT_OBJECTS) {
                break;
            }
            waited.push_back(root->overlapped.hEvent);
        }
        WaitForMultipleObjects(
            static_cast<DWORD>(waited.size()), waited.data(), FALSE,
            static_cast<DWORD>(std::clamp<std::int64_t>(timeout.count(), 0, INFINITE - 1)));
        for (auto it = m_roots.begin(); it != m_roots.end();) {
            // Asked each time as well: Wine ends no read when the folder
            // itself goes, and Windows none when it is moved away.
            if (collect(**it, events) && !(*it)->gone()) {
                ++it;
            } else {
                events.push_back({WatchEvent::Kind::FolderGone, (*it)->path, {}});
                it = m_roots.erase(it);
            }
        }
        return events;
    }

    std::size_t folders() const override { return m_roots.size(); }

private:
    // Takes the events of root's finished read and starts the next one;
    // false when root is gone.
    bool collect(Root& root, std::vector<WatchEvent>& events) {
        DWORD bytes = 0;
        if (!GetOverlappedResult(root.folder, &root.overlapped, &bytes, FALSE)) {
            const DWORD code = GetLastError();
            if (code == ERROR_IO_INCOMPLETE) {
                return true;
            }
            if (code != ERROR_NOTIFY_ENUM_DIR) {
                return false;
            }
            bytes = 0;
        }
        if (bytes == 0) {
            if (root.gone()) {
                return false;
            }
            // More came than the buffer held.
            events.push_back({WatchEvent::Kind::Overflow, {}, {}});
        } else {
            read_notes(root, events);
        }
        return root.read();
    }

    void read_notes(const Root& root, std::vector<WatchEvent>& events) {
        const auto* at = reinterpret_cast<const unsigned char*>(root.buffer.get());
        for (;;) {
            FILE_NOTIFY_INFORMATION note;
            std::memcpy(&note, at, offsetof(FILE_NOTIFY_INFORMATION, FileName));
            const auto* name =
                reinterpret_cast<const char16_t*>(at + offsetof(FILE_NOTIFY_INFORMATION, FileName));
            const std::u16string path = joined(
                root.path, std::u16string_view(name, note.FileNameLength / sizeof(char16_t)));
            if (note.Action == FILE_ACTION_ADDED || note.Action == FILE_ACTION_MODIFIED ||
                note.Action == FILE_ACTION_RENAMED_NEW_NAME) {
                const DWORD attributes = GetFileAttributesW(wide(path).c_str());
                if (attributes == INVALID_FILE_ATTRIBUTES) {
                    // Gone again already: nothing to report.
                } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    events.push_back({WatchEvent::Kind::FileWritten, path, {}});
                } else if (root.recursive && note.Action != FILE_ACTION_MODIFIED) {
                    events.push_back({WatchEvent::Kind::FolderAdded, path, {}});
                }
            }
            if (note.NextEntryOffset == 0) {
                break;
            }
            at += note.NextEntryOffset;
        }
    }

    std::vector<std::unique_ptr<Root>> m_roots;
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::create(SystemError*) {
    return std::make_unique<DirectoryChangesWatch>();
}

bool file_held_for_writing(std::u16string_view path) {
    // Sharing reading alone is refused while another handle may write.
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(file);
    return false;
}

}  // namespace tessarin
