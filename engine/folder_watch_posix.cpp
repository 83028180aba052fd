// Engine, Linux: the folder watch over inotify, one watch per folder.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "folder_watch.h"
#include "system_names.h"
#include "utf16.h"

namespace tessarin {
namespace {

constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::int64_t kLongestPoll = 1 << 30;  // milliseconds, in poll's int

// "a/b/" and "a/b" are the same folder; its events' paths join with one slash.
std::u16string without_trailing_slashes(std::u16string_view folder) {
    std::u16string path(folder);
    while (path.size() > 1 && path.back() == u'/') {
        path.pop_back();
    }
    return path;
}

bool is_under(std::u16string_view path, std::u16string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) &&
           (path[folder.size()] == u'/' || folder == u"/");
}

class InotifyWatch final : public FolderWatch {
public:
    explicit InotifyWatch(int fd) : m_fd(fd) {}
    ~InotifyWatch() override { close(m_fd); }

    std::vector<WatchEvent> add(std::u16string_view folder, bool recursive) override {
        std::vector<WatchEvent> events;
        watch_tree(without_trailing_slashes(folder), recursive, true, events);
        return events;
    }

    std::vector<WatchEvent> wait(std::chrono::milliseconds timeout) override {
        std::vector<WatchEvent> events;
        if (!wait_readable(timeout)) {
            return events;
        }
        // Enough for many events at once; inotify never splits one.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            for (ssize_t at = 0; at < got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof event;
                handle(event, std::string_view(name, event.len), events);
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
        return events;
    }

    std::size_t folders() const override { return m_folders.size(); }

private:
    struct Folder {
        std::u16string path;
        bool recursive = false;
        // Moved within the watch: its coming IN_MOVE_SELF is no going.
        bool moved_within = false;
    };

    // Retries a wait that a signal cut short, for the time left.
    bool wait_readable(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd polled{m_fd, POLLIN, 0};
            const int ready =
                poll(&polled, 1,
                     static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, kLongestPoll)));
            if (ready > 0) {
                return true;
            }
            if (ready == 0 || errno != EINTR) {
                return false;
            }
        }
    }

    // Watches folder (and, when recursive, what lies below); false when
    // folder itself could not be watched, with its event in events.
    bool watch_tree(const std::u16string& folder, bool recursive, bool follow,
                    std::vector<WatchEvent>& events) {
        // Added to what a folder watched already has: a recursive watch stays so.
        std::uint32_t mask = kFileEvents | kSelfEvents | IN_ONLYDIR | IN_MASK_ADD;
        if (recursive) {
            mask |= IN_CREATE;
        }
        if (!follow) {
            // A subfolder's link is no subfolder: it may lead back up.
            mask |= IN_DONT_FOLLOW;
        }
        const int wd = inotify_add_watch(m_fd, system_bytes_from_utf16(folder).c_str(), mask);
        if (wd < 0) {
            const SystemError error{static_cast<std::uint32_t>(errno)};
            events.push_back(
                {errno == ENOSPC ? WatchEvent::Kind::LimitReached : WatchEvent::Kind::Unwatchable,
                 folder, error});
            return false;
        }
        auto [it, fresh] = m_folders.try_emplace(wd);
        Folder& watched = it->second;
        if (!fresh && watched.path != folder && follow) {
            return true;  // a folder given again under another spelling keeps its first
        }
        if (!fresh && watched.path != folder) {
            // The same folder under a new name: it was moved within the watch
            // before its own move event came.
            moved(watched.path, folder, events);
            watched.moved_within = true;
        }
        watched.path = folder;
        watched.recursive = watched.recursive || recursive;
        if (!recursive) {
            return true;
        }
        std::error_code error;
        for (auto entry = std::filesystem::directory_iterator(filesystem_path(folder), error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            std::error_code kind_error;
            if (entry->is_directory(kind_error) && !entry->is_symlink(kind_error)) {
                watch_tree(name_of_filesystem_path(entry->path()), true, false, events);
            }
        }
        return true;
    }

    // The folders at from and below now stand at to.
    void moved(const std::u16string& from, const std::u16string& to,
               std::vector<WatchEvent>& events) {
        events.push_back({WatchEvent::Kind::FolderGone, from, {}});
        for (auto& [wd, folder] : m_folders) {
            if (is_under(folder.path, from)) {
                folder.path = to + folder.path.substr(from.size());
            }
        }
    }

    // A folder gone: it and every folder below it are forgotten, the last
    // with no event of their own (a deletion reports each in turn anyway).
    void gone(int wd, std::vector<WatchEvent>& events) {
        const auto it = m_folders.find(wd);
        if (it == m_folders.end()) {
            return;
        }
        const std::u16string path = it->second.path;
        events.push_back({WatchEvent::Kind::FolderGone, path, {}});
        m_folders.erase(it);
        inotify_rm_watch(m_fd, wd);
        for (auto below = m_folders.begin(); below != m_folders.end();) {
            if (is_under(below->second.path, path)) {
                inotify_rm_watch(m_fd, below->first);
                below = m_folders.erase(below);
            } else {
                ++below;
            }
        }
    }

    void handle(const inotify_event& event, std::string_view name,
                std::vector<WatchEvent>& events) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            events.push_back({WatchEvent::Kind::Overflow, {}, {}});
            return;
        }
        const auto it = m_folders.find(event.wd);
        if (it == m_folders.end()) {
            return;  // a folder already forgotten
        }
        if ((event.mask & IN_MOVE_SELF) != 0 && it->second.moved_within) {
            it->second.moved_within = false;
            return;
        }
        if ((event.mask & (kSelfEvents | IN_IGNORED | IN_UNMOUNT)) != 0) {
            gone(event.wd, events);
            return;
        }
        // The name ends at its first zero; inotify pads it with more.
        const std::string_view bytes = name.substr(0, name.find('\0'));
        if (bytes.empty()) {
            return;
        }
        const std::u16string path = it->second.path + u'/' + utf16_from_system_bytes(bytes);
        if ((event.mask & IN_ISDIR) != 0) {
            if (!it->second.recursive || (event.mask & (IN_CREATE | IN_MOVED_TO)) == 0) {
                return;
            }
            std::vector<WatchEvent> refused;
            const bool added = watch_tree(path, true, false, refused);
            for (WatchEvent& refusal : refused) {
                // A folder that went on before we came is no failure: its own
                // events follow.
                if (refusal.error.code != ENOENT && refusal.error.code != ENOTDIR) {
                    events.push_back(std::move(refusal));
                }
            }
            if (added) {
                events.push_back({WatchEvent::Kind::FolderAdded, path, {}});
            }
            return;
        }
        if ((event.mask & kFileEvents) != 0) {
            events.push_back({WatchEvent::Kind::FileWritten, path, {}});
        }
    }

    int m_fd;
    std::map<int, Folder> m_folders;
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::create(SystemError* error) {
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) {
        if (error != nullptr) {
            error->code = static_cast<std::uint32_t>(errno);
        }
        return nullptr;
    }
    return std::make_unique<InotifyWatch>(fd);
}

bool file_held_for_writing(std::u16string_view) {
    return false;
}

}  // namespace tessarin
