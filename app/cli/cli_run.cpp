// Command-line program: the run, from the scan to the summary, once or watching.
#include "cli_run.h"

#include <filesystem>
#include <set>

#include "cli_pass.h"
#include "cli_watch.h"
#include "console.h"
#include "display_text.h"
#include "file_ops.h"
#include "folder_scan.h"
#include "path_helpers.h"
#include "system_names.h"
#include "utf16.h"

namespace tessarin {
namespace {

// The movie files under each path, each once, with the folder it was found in.
std::vector<CliInput> find_inputs(const CliOptions& options, bool& missing) {
    std::vector<CliInput> inputs;
    std::set<std::u16string> seen;
    for (const std::u16string& path : options.paths) {
        if (!path_entry_exists(path)) {
            write_error("tessarin-cli: " + display_utf8(path) + ": no such file or folder\n");
            missing = true;
            continue;
        }
        std::error_code ignored;
        const bool folder = std::filesystem::is_directory(filesystem_path(path), ignored);
        for (std::u16string& file : movie_files({path}, options.recursive)) {
            if (seen.insert(file).second) {
                inputs.push_back({std::move(file), folder ? path : std::u16string()});
            }
        }
    }
    return inputs;
}

// The library memory options ask for, or none; what went wrong with it is
// said, and the run goes on.
std::shared_ptr<LibraryMemory> library_memory_of(const CliOptions& options) {
    if (options.noLibrary) {
        return nullptr;
    }
    LibraryMemory::Opened opened = open_library_memory(options.library);
    if (!opened.notice.empty()) {
        write_error("tessarin-cli: " + utf8_from_utf16(opened.notice) + "\n");
    }
    return std::move(opened.memory);
}

}  // namespace

int run_cli(const CliOptions& options, CliReport& report) {
    bool missing = false;
    const std::vector<CliInput> inputs = find_inputs(options, missing);
    CliPasses passes(options, report, library_memory_of(options));
    bool stopped = !passes.run(inputs);
    bool watchFailed = false;
    if (options.watch && !stopped && !output_closed()) {
        watchFailed = !watch_folders(options, passes, inputs);
        stopped = true;  // a watch ends only when interrupted, or has nothing left
    }
    CliSummary summary;
    summary.counts = passes.counts();
    const ListSummary& counts = summary.counts;
    if (output_closed()) {
        summary.status = kCliOutputClosedStatus;
    } else if (watchFailed) {
        summary.status = kCliFailedStatus;
    } else if (stopped || interrupted()) {
        summary.status = kCliInterruptedStatus;
    } else if (missing) {
        summary.status = kCliUsageStatus;
    } else if (counts.failed > 0 || counts.unreadable > 0) {
        summary.status = kCliFailedStatus;
    }
    passes.report().summary(summary);
    return summary.status;
}

}  // namespace tessarin
