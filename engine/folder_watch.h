// Engine: watching folders for files that are written or moved in;
// folder_watch_posix.cpp (inotify) and folder_watch_win32.cpp
// (ReadDirectoryChangesW) implement it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_ops.h"

namespace tessarin {

struct WatchEvent {
    enum class Kind {
        // A file was closed after writing, or moved or renamed into a watched
        // folder. Windows also says it while the file is being written.
        FileWritten,
        // A new subfolder of a recursive watch, now watched itself. Files
        // that came with it give no events: the caller scans it.
        FolderAdded,
        // A watched folder was deleted or moved away; the others go on.
        // Windows tells it of a folder added alone, not of its subfolders.
        FolderGone,
        // The folder could not be watched: the system's limit of watches
        // (Linux: fs.inotify.max_user_watches) is reached.
        LimitReached,
        // The folder could not be watched for another cause, in error.
        Unwatchable,
        // Events were lost; path is empty. The caller scans everything again.
        Overflow,
    };
    Kind kind = Kind::FileWritten;
    std::u16string path;  // the file or folder
    SystemError error;    // LimitReached and Unwatchable: the system's cause

    bool operator==(const WatchEvent&) const = default;
};

class FolderWatch {
public:
    // None when the system refuses to watch at all, with its cause in *error.
    static std::unique_ptr<FolderWatch> create(SystemError* error = nullptr);

    virtual ~FolderWatch() = default;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches folder, and when recursive its subfolders, now and later.
    // Returns what could not be watched; whatever was watched stays so.
    virtual std::vector<WatchEvent> add(std::u16string_view folder, bool recursive) = 0;

    // Waits at most timeout for events and returns those that came, possibly none.
    virtual std::vector<WatchEvent> wait(std::chrono::milliseconds timeout) = 0;

    // How many folders are watched now: every one on Linux, the roots on Windows.
    virtual std::size_t folders() const = 0;

protected:
    FolderWatch() = default;
};

// Another process holds path open for writing, where the system can tell
// cheaply: Windows refuses to share reading with a writer; Linux cannot tell,
// so it is always false there.
bool file_held_for_writing(std::u16string_view path);

}  // namespace tessarin
