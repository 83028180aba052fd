// Command-line program: the watch loop, over the platform's folder watch and
// the settle rule of arrivals.
#include "cli_watch.h"

#include <filesystem>
#include <map>

#include "arrival_settle.h"
#include "clock.h"
#include "console.h"
#include "display_text.h"
#include "file_ops.h"
#include "folder_scan.h"
#include "folder_watch.h"
#include "output_name.h"
#include "path_helpers.h"
#include "system_names.h"
#include "utf16.h"

namespace tessarin {
namespace {

// How long a file that arrived must keep its size and time before it is
// converted: longer than the pauses of a copy that closes and reopens, short
// enough that a finished copy starts within seconds.
constexpr std::int64_t kSettleUs = 3'000'000;
// How often the loop looks at interruptions and settled files.
constexpr auto kLookInterval = std::chrono::milliseconds(250);

// A file the watch may convert: a movie by its type, not one of Tessarin's
// outputs; partials and cover copies are no movie types.
bool worth_converting(std::u16string_view path) {
    return is_movie_file(path) && !file_name_of_path(path).starts_with(kOutputPrefix);
}

class Watch {
public:
    Watch(const CliOptions& options, CliPasses& passes, std::vector<std::u16string> roots,
          std::unique_ptr<FolderWatch> watch)
        : m_options(options),
          m_passes(passes),
          m_roots(std::move(roots)),
          m_watch(std::move(watch)),
          m_settle(kSettleUs) {}

    bool run() {
        for (const std::u16string& root : m_roots) {
            take(m_watch->add(root, m_options.recursive));
        }
        if (m_watch->folders() == 0) {
            write_error("tessarin-cli: no folder could be watched\n");
            return false;
        }
        m_passes.report().watching(m_roots, m_options.quiet || m_options.json);
        while (!interrupted()) {
            if (!take(m_watch->wait(kLookInterval))) {
                return false;
            }
            const std::vector<std::u16string> due = m_settle.due(
                now_microseconds(), [](std::u16string_view path) { return file_stamp(path); },
                [](std::u16string_view path) { return file_held_for_writing(path); });
            if (!due.empty() && !convert(due)) {
                break;  // interrupted
            }
        }
        return true;
    }

    // path was taken on as it is now.
    void taken(const std::u16string& path) {
        if (const std::optional<FileStamp> stamp = file_stamp(path)) {
            m_taken[path] = *stamp;
        }
    }

private:
    // Handles what the watch saw; false when nothing is left to watch.
    bool take(const std::vector<WatchEvent>& events) {
        const std::int64_t now = now_microseconds();
        for (const WatchEvent& event : events) {
            switch (event.kind) {
                case WatchEvent::Kind::FileWritten:
                    if (worth_converting(event.path)) {
                        m_settle.note(event.path, now);
                    }
                    break;
                case WatchEvent::Kind::FolderAdded:
                    // Files moved in with a folder bring no events of their own.
                    noteAll({event.path}, now);
                    break;
                case WatchEvent::Kind::FolderGone:
                    m_settle.forget_under(event.path);
                    m_passes.report().folderGone(event.path);
                    if (m_watch->folders() == 0) {
                        write_error("tessarin-cli: no watched folder is left\n");
                        return false;
                    }
                    break;
                case WatchEvent::Kind::LimitReached:
                    write_error("tessarin-cli: cannot watch " + display_utf8(event.path) +
                                ": the system's limit of watched folders is reached; raise it "
                                "with: sysctl fs.inotify.max_user_watches=524288\n");
                    break;
                case WatchEvent::Kind::Unwatchable:
                    write_error("tessarin-cli: cannot watch " + display_utf8(event.path) + ": " +
                                utf8_from_utf16(system_error_text(event.error)) + "\n");
                    break;
                case WatchEvent::Kind::Overflow:
                    // Events were lost: what changed is found by looking again.
                    noteAll(m_roots, now);
                    break;
            }
        }
        return true;
    }

    // Each movie under folders, unless it is as it was when last taken on.
    void noteAll(const std::vector<std::u16string>& folders, std::int64_t now) {
        for (const std::u16string& file : movie_files(folders, m_options.recursive)) {
            const auto taken = m_taken.find(file);
            if (taken == m_taken.end() || file_stamp(file) != taken->second) {
                m_settle.note(file, now);
            }
        }
    }

    // The root a file arrived under, for --output-dir's mirror: the longest.
    std::u16string rootOf(const std::u16string& file) const {
        std::u16string best;
        for (const std::u16string& root : m_roots) {
            if (file.size() > root.size() && file.compare(0, root.size(), root) == 0 &&
                root.size() > best.size()) {
                best = root;
            }
        }
        return best;
    }

    // Converts the files that settled, as one pass; false when interrupted.
    bool convert(const std::vector<std::u16string>& files) {
        std::vector<CliInput> inputs;
        for (const std::u16string& file : files) {
            const std::optional<FileStamp> stamp = file_stamp(file);
            const auto taken = m_taken.find(file);
            // An event for a file as it was when taken on (its own output's
            // rename, a touch that changed nothing) is no arrival.
            if (!stamp || (taken != m_taken.end() && taken->second == *stamp)) {
                continue;
            }
            m_taken[file] = *stamp;
            inputs.push_back({file, rootOf(file)});
        }
        return inputs.empty() || m_passes.run(inputs);
    }

    const CliOptions& m_options;
    CliPasses& m_passes;
    std::vector<std::u16string> m_roots;
    std::unique_ptr<FolderWatch> m_watch;
    ArrivalSettle m_settle;
    // Each file taken on, with its stamp then: converted once per content.
    std::map<std::u16string, FileStamp> m_taken;
};

}  // namespace

bool watch_folders(const CliOptions& options, CliPasses& passes,
                   const std::vector<CliInput>& initial) {
    std::vector<std::u16string> roots;
    for (const std::u16string& path : options.paths) {
        std::error_code ignored;
        if (std::filesystem::is_directory(filesystem_path(path), ignored)) {
            roots.push_back(path);
        }
    }
    if (roots.empty()) {
        write_error("tessarin-cli: --watch needs a folder among the paths\n");
        return false;
    }
    std::unique_ptr<FolderWatch> watch = FolderWatch::create();
    if (!watch) {
        write_error("tessarin-cli: the system cannot watch folders\n");
        return false;
    }
    Watch watching(options, passes, std::move(roots), std::move(watch));
    for (const CliInput& input : initial) {
        watching.taken(input.path);
    }
    return watching.run();
}

}  // namespace tessarin
