// Command-line program: the run, on the list runner, with no window and no questions.
#include "cli_run.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

#include "console.h"
#include "display_text.h"
#include "file_ops.h"
#include "folder_scan.h"
#include "path_helpers.h"
#include "system_names.h"

namespace tessarin {
namespace {

// How often the waiting thread looks whether an interruption came.
constexpr auto kInterruptionPoll = std::chrono::milliseconds(50);

// Hears the runner on its threads and hands each event to the report, one at a time.
class CliRun : public ListObserver {
public:
    explicit CliRun(CliReport& report) : m_report(report) {}

    // Once read and planned: the files the conversion's events name, and the
    // counts their ends add to.
    void setFiles(const std::vector<CliFile>* files, ListSummary* counts) {
        m_files = files;
        m_counts = counts;
    }

    void fileRead(std::uint64_t, int index, const MediaInfo& info) override {
        std::lock_guard lock(m_mutex);
        m_read[static_cast<std::size_t>(index)] = info;
    }
    void readingEnded(std::uint64_t) override { finish(); }
    void fileStarted(int index) override {
        std::lock_guard lock(m_mutex);
        m_report.started(file(index));
    }
    void fileProgress(int index, const FileProgress& progress) override {
        std::lock_guard lock(m_mutex);
        m_report.progress(file(index), progress);
    }
    void fileChecking(int) override {}
    void fileEnded(int index, FileOutcome outcome, const std::u16string& reason) override {
        std::lock_guard lock(m_mutex);
        m_counts->countEnded(outcome);
        m_report.ended(file(index), outcome, reason);
    }
    void listEnded() override { finish(); }

    void expectReading(std::size_t files) { m_read.assign(files, MediaInfo{}); }

    // Until a reading or a conversion has ended; calls onInterruption once
    // when the user interrupts meanwhile.
    void waitForEnd(const std::function<void()>& onInterruption) {
        std::unique_lock lock(m_mutex);
        bool told = false;
        while (m_ends == 0) {
            m_ended.wait_for(lock, kInterruptionPoll);
            if (!told && interrupted()) {
                told = true;
                lock.unlock();
                onInterruption();
                lock.lock();
            }
        }
        --m_ends;
    }

    std::vector<MediaInfo> takeRead() { return std::move(m_read); }
    void report(const std::function<void(CliReport&)>& tell) {
        std::lock_guard lock(m_mutex);
        tell(m_report);
    }

private:
    const CliFile& file(int index) const { return (*m_files)[static_cast<std::size_t>(index)]; }

    void finish() {
        std::lock_guard lock(m_mutex);
        ++m_ends;
        m_ended.notify_all();
    }

    CliReport& m_report;
    const std::vector<CliFile>* m_files = nullptr;
    ListSummary* m_counts = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_ends = 0;
    std::vector<MediaInfo> m_read;
};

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

}  // namespace

int run_cli(const CliOptions& options, CliReport& report) {
    bool missing = false;
    const std::vector<CliInput> inputs = find_inputs(options, missing);

    CliRun run(report);
    ListRunner runner(run);
    runner.setFilesAtOnce(options.jobs);
    std::vector<std::u16string> paths;
    for (const CliInput& input : inputs) {
        paths.push_back(input.path);
    }
    run.expectReading(paths.size());
    if (!paths.empty()) {
        runner.read(paths);
        run.waitForEnd([&runner] { runner.stopReading(); });
    }
    const std::vector<CliFile> files = plan_cli_files(options, inputs, run.takeRead());
    CliSummary summary;
    ListSummary& counts = summary.counts;
    counts.dryRun = options.dryRun;
    run.setFiles(&files, &counts);

    std::vector<PlannedFile> plan;
    for (const CliFile& file : files) {
        run.report([&](CliReport& r) { r.planned(file, options.dryRun); });
        counts.countDecided(file.action());
        if (file.action() == FileAction::Convert) {
            plan.push_back({file.index, file.input, file.media, file.output, file.decision.plan,
                            file.overwrite()});
        }
    }

    bool stopped = interrupted();
    if (!options.dryRun && !plan.empty() && !stopped) {
        for (const PlannedFile& planned : plan) {
            // --output-dir with subfolders: the mirror's folders are made as needed.
            std::error_code ignored;
            std::filesystem::create_directories(filesystem_path(dir_of_path(planned.output)),
                                                ignored);
        }
        runner.convert(std::move(plan));
        run.waitForEnd([&runner, &stopped] {
            stopped = true;
            runner.stopList();
        });
        runner.wait();
    }
    if (output_closed()) {
        summary.status = kCliOutputClosedStatus;
    } else if (stopped || interrupted()) {
        summary.status = kCliInterruptedStatus;
    } else if (missing) {
        summary.status = kCliUsageStatus;
    } else if (counts.failed > 0 || counts.unreadable > 0) {
        summary.status = kCliFailedStatus;
    }
    run.report([&](CliReport& r) { r.summary(summary); });
    return summary.status;
}

}  // namespace tessarin
