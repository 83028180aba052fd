// Command-line program: a pass over files on the list runner, with no window and no questions.
#include "cli_pass.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "console.h"
#include "path_helpers.h"
#include "system_names.h"

namespace tessarin {

// How often the waiting thread looks whether an interruption came.
constexpr auto kInterruptionPoll = std::chrono::milliseconds(50);

// Hears the runner on its threads and hands each event to the report, one at a time.
class CliRun : public ListObserver {
public:
    explicit CliRun(CliReport& report) : m_report(report) {}

    // Once read and planned: the files the conversion's events name, and the
    // counts their ends add to.
    void setFiles(const std::vector<CliFile>* files, ListSummary* counts) {
        std::lock_guard lock(m_mutex);
        m_files = files;
        m_counts = counts;
        m_first = files->empty() ? 0 : files->front().index;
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
    const CliFile& file(int index) const {
        return (*m_files)[static_cast<std::size_t>(index - m_first)];
    }

    void finish() {
        std::lock_guard lock(m_mutex);
        ++m_ends;
        m_ended.notify_all();
    }

    CliReport& m_report;
    const std::vector<CliFile>* m_files = nullptr;
    ListSummary* m_counts = nullptr;
    int m_first = 0;  // the number of the pass's first file
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_ends = 0;
    std::vector<MediaInfo> m_read;
};

CliPasses::CliPasses(const CliOptions& options, CliReport& report,
                     std::shared_ptr<LibraryMemory> memory)
    : m_options(options),
      m_report(report),
      m_run(std::make_unique<CliRun>(report)),
      m_runner(std::make_unique<ListRunner>(*m_run)) {
    m_runner->setFilesAtOnce(options.jobs);
    m_runner->setLibraryMemory(std::move(memory));
    m_counts.dryRun = options.dryRun;
}

CliPasses::~CliPasses() {
    m_runner.reset();  // its threads end before the observer goes
}

bool CliPasses::run(const std::vector<CliInput>& inputs) {
    // What names alone decide is not read at all.
    std::vector<std::optional<FileDecision>> early;
    std::vector<std::u16string> paths;
    std::vector<std::size_t> read;  // which input each path is
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        early.push_back(decide_before_reading(
            inputs[i].path, cli_output_path(inputs[i], m_options.outputDir), m_options.choices));
        if (!early.back()) {
            paths.push_back(inputs[i].path);
            read.push_back(i);
        }
    }
    m_run->expectReading(paths.size());
    if (!paths.empty()) {
        m_runner->read(paths);
        m_run->waitForEnd([this] { m_runner->stopReading(); });
    }
    std::vector<MediaInfo> media(inputs.size());
    std::vector<MediaInfo> readings = m_run->takeRead();
    for (std::size_t i = 0; i < read.size(); ++i) {
        media[read[i]] = std::move(readings[i]);
    }
    const std::vector<CliFile> files = plan_cli_files(m_options, inputs, early, media, m_nextIndex);
    m_nextIndex += static_cast<int>(files.size());
    m_run->setFiles(&files, &m_counts);

    std::vector<PlannedFile> plan;
    for (const CliFile& file : files) {
        m_run->report([&](CliReport& r) { r.planned(file, m_options.dryRun); });
        m_counts.countDecided(file.action());
        if (file.media.remembered) {
            ++m_counts.remembered;
        }
        if (file.action() == FileAction::Convert) {
            plan.push_back({file.index, file.input, file.media, file.output, file.decision.plan,
                            file.overwrite()});
        }
    }

    bool stopped = interrupted();
    if (!m_options.dryRun && !plan.empty() && !stopped) {
        for (const PlannedFile& planned : plan) {
            // --output-dir with subfolders: the mirror's folders are made as needed.
            std::error_code ignored;
            std::filesystem::create_directories(filesystem_path(dir_of_path(planned.output)),
                                                ignored);
        }
        m_runner->convert(std::move(plan));
        m_run->waitForEnd([this, &stopped] {
            stopped = true;
            m_runner->stopList();
        });
        m_runner->wait();
    }
    return !stopped && !interrupted();
}

}  // namespace tessarin
