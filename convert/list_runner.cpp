// Conversion: reading and converting a list of files, several at once.
#include "list_runner.h"

#include <algorithm>

#include "build_command_line.h"
#include "clock.h"
#include "exit_code.h"
#include "file_ops.h"
#include "output_check_text.h"
#include "output_name.h"
#include "transcoder_path.h"

namespace tessarin {
namespace {

// Attempts at a free partial name before the file fails.
constexpr int kPartialAttempts = 100;

// The run's exit code, kStoppedExitCode when a stop reached it.
std::uint32_t exit_code_of(const JobRun& run) {
    if (!run.created) {
        return kJobFailedExitCode;
    }
    return run.stopped ? kStoppedExitCode : run.exit_code;
}

// Creates a partial name for output that no one else holds; empty when none.
std::u16string create_partial_output(const std::u16string& output) {
    for (int attempt = 1; attempt <= kPartialAttempts; ++attempt) {
        std::u16string partial = partial_output_path(output, attempt);
        if (create_new_file(partial)) {
            return partial;
        }
        if (!path_entry_exists(partial)) {
            break;  // the folder refuses it, not a name taken
        }
    }
    return {};
}

}  // namespace

int default_files_at_once() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int most_files_at_once() {
    return 2 * default_files_at_once();
}

// One convert(): its files, shared by its workers.
struct ListRunner::Conversion {
    std::vector<PlannedFile> plan;
    std::vector<bool> sameOutput;  // an earlier file writes the same output
    std::atomic<std::size_t> next{0};
    std::atomic<int> workersLeft{0};
};

// What a conversion's progress callback needs to say whose progress it is.
struct ListRunner::ProgressContext {
    ListRunner* runner;
    int index;
};

// Keeps each running job where a stop reaches it.
class ListRunner::Registration : public JobWatch {
public:
    // cancellable: a conversion, which stopList() stops.
    Registration(ListRunner& runner, bool cancellable)
        : m_runner(runner), m_cancellable(cancellable) {}

    void jobStarting(TranscodeJob* job) override {
        std::lock_guard lock(m_runner.m_mutex);
        m_runner.m_jobs.insert(job);
        if (m_cancellable) {
            m_runner.m_conversions.insert(job);
        }
        // A stop may come between the file's start and its job's.
        if (m_runner.m_ended || (m_cancellable && m_runner.m_stopList)) {
            transcode_job_terminate(job);
        }
    }

    void jobEnded(TranscodeJob* job) override {
        std::lock_guard lock(m_runner.m_mutex);
        m_runner.m_jobs.erase(job);
        m_runner.m_conversions.erase(job);
    }

private:
    ListRunner& m_runner;
    bool m_cancellable;
};

ListRunner::ListRunner(ListObserver& observer)
    : m_observer(observer), m_filesAtOnce(default_files_at_once()) {}

void ListRunner::setFilesAtOnce(int files) {
    m_filesAtOnce = std::max(1, files);
}

ListRunner::~ListRunner() {
    end();
    wait();
}

bool ListRunner::startThread(std::function<void()> body) {
    {
        std::lock_guard lock(m_mutex);
        ++m_threads;
    }
    try {
        std::thread([this, body = std::move(body)] {
            body();
            std::lock_guard lock(m_mutex);
            --m_threads;
            m_threadsDone.notify_all();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        std::lock_guard lock(m_mutex);
        --m_threads;
        return false;
    }
}

std::uint64_t ListRunner::read(const std::vector<std::u16string>& inputs) {
    const std::uint64_t reading = ++m_reading;
    // Reading a file costs FFprobe's start-up mostly, one core's work.
    const auto readers = static_cast<std::size_t>(m_filesAtOnce.load());
    std::vector<std::vector<std::pair<int, std::u16string>>> shares(readers);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        shares[i % readers].emplace_back(static_cast<int>(i), inputs[i]);
    }
    std::erase_if(shares, [](const auto& share) { return share.empty(); });
    // Counted before any reader starts, so that only the last one ends the reading.
    auto readersLeft = std::make_shared<std::atomic<int>>(static_cast<int>(shares.size()));
    for (const auto& share : shares) {
        if (startThread(
                [this, reading, share, readersLeft] { readFiles(reading, share, readersLeft); })) {
            continue;
        }
        for (const auto& [index, path] : share) {
            m_observer.fileRead(reading, index, MediaInfo{});
        }
        if (--*readersLeft == 0) {
            m_observer.readingEnded(reading);
        }
    }
    return reading;
}

void ListRunner::stopReading() {
    ++m_reading;
}

void ListRunner::readFiles(std::uint64_t reading,
                           const std::vector<std::pair<int, std::u16string>>& files,
                           const std::shared_ptr<std::atomic<int>>& readersLeft) {
    const std::u16string prober = get_prober_path();
    Registration registration(*this, false);
    for (const auto& [index, path] : files) {
        if (m_reading != reading) {
            break;
        }
        m_observer.fileRead(reading, index, probe_file(prober, path, &registration).info);
    }
    if (--*readersLeft == 0) {
        m_observer.readingEnded(reading);
    }
}

void ListRunner::convert(std::vector<PlannedFile> plan) {
    m_stopList = false;
    auto conversion = std::make_shared<Conversion>();
    std::set<std::u16string> outputs;
    for (const PlannedFile& planned : plan) {
        conversion->sameOutput.push_back(!outputs.insert(planned.output).second);
    }
    conversion->plan = std::move(plan);
    // An empty plan still gets its one worker, which ends the list.
    const int workers =
        std::clamp(static_cast<int>(conversion->plan.size()), 1, m_filesAtOnce.load());
    conversion->workersLeft = workers;
    bool anyStarted = false;
    for (int i = 0; i < workers; ++i) {
        if (startThread([this, conversion] { convertFiles(conversion); })) {
            anyStarted = true;
            continue;
        }
        if (--conversion->workersLeft > 0) {
            continue;
        }
        if (!anyStarted) {
            for (const PlannedFile& planned : conversion->plan) {
                m_observer.fileEnded(planned.index, FileOutcome::Failed,
                                     std::u16string(kJobFailedReason));
            }
        }
        m_observer.listEnded();
    }
}

int ListRunner::sendProgress(TranscodeJob* job) {
    const auto* context = static_cast<ProgressContext*>(job->callback_context);
    FileProgress progress;
    progress.percent = *job->percent;
    progress.fps = *job->fps;
    progress.elapsed_us = now_microseconds() - job->phase_start_us;
    context->runner->m_observer.fileProgress(context->index, progress);
    return 0;
}

// Each worker checks its output while it converts its next file: describing
// a file costs FFmpeg's start-up, about as long as converting a short clip.
void ListRunner::convertFiles(const std::shared_ptr<Conversion>& conversion) {
    std::jthread checking;  // the previous output's check; joined before the next one
    for (;;) {
        const std::size_t next = conversion->next++;
        if (next >= conversion->plan.size()) {
            break;
        }
        const PlannedFile& planned = conversion->plan[next];
        if (m_stopList) {
            m_observer.fileEnded(planned.index, FileOutcome::Skipped, {});
        } else if (conversion->sameOutput[next]) {
            m_observer.fileStarted(planned.index);
            m_observer.fileEnded(planned.index, FileOutcome::Failed,
                                 std::u16string(kSameOutputReason));
        } else {
            if (checking.joinable()) {
                checking.join();
            }
            convertFile(planned, checking);
        }
    }
    if (checking.joinable()) {
        checking.join();
    }
    if (--conversion->workersLeft == 0) {
        m_observer.listEnded();
    }
}

void ListRunner::convertFile(const PlannedFile& planned, std::jthread& checking) {
    m_observer.fileStarted(planned.index);
    const std::u16string partial = create_partial_output(planned.output);
    if (partial.empty()) {
        m_observer.fileEnded(planned.index, FileOutcome::Failed,
                             std::u16string(kCannotCreateReason));
        return;
    }
    const auto command = build_command_line(planned.input, partial, planned.media, planned.plan);
    Registration registration(*this, true);
    ProgressContext context{this, planned.index};
    const JobRun run = command ? run_transcoder(*command, sendProgress, &context,
                                                planned.media.duration, &registration)
                               : JobRun{};
    const std::uint32_t exit_code = exit_code_of(run);
    if (exit_code == 0) {
        m_observer.fileChecking(planned.index);
        auto check = [this, planned, partial] { checkOutput(planned, partial); };
        try {
            checking = std::jthread(check);
        } catch (const std::system_error&) {
            check();
        }
        return;
    }
    delete_file(partial);
    if (exit_code == kStoppedExitCode) {
        m_observer.fileEnded(planned.index, FileOutcome::Stopped, {});
    } else {
        m_observer.fileEnded(planned.index, FileOutcome::Failed, std::u16string(kJobFailedReason));
    }
}

void ListRunner::checkOutput(const PlannedFile& planned, const std::u16string& partial) {
    Registration registration(*this, false);
    const OutputCheck check =
        check_output(get_prober_path(), planned.media, planned.plan, partial, &registration);
    FileOutcome outcome = FileOutcome::Converted;
    std::u16string reason;
    if (check.stopped) {  // end() reached it
        outcome = FileOutcome::Stopped;
    } else if (check.judgement.verdict != OutputVerdict::Complete) {
        outcome = FileOutcome::Failed;
        reason = output_check_reason(check.judgement, planned.plan.codec);
    } else if (!rename_file(partial, planned.output, planned.overwrite)) {
        outcome = FileOutcome::Failed;
        reason = kCannotNameReason;
    }
    if (outcome != FileOutcome::Converted) {
        delete_file(partial);
    }
    m_observer.fileEnded(planned.index, outcome, reason);
}

void ListRunner::stopList() {
    m_stopList = true;
    std::lock_guard lock(m_mutex);
    for (TranscodeJob* job : m_conversions) {
        transcode_job_terminate(job);
    }
}

void ListRunner::end() {
    ++m_reading;
    m_stopList = true;
    std::lock_guard lock(m_mutex);
    m_ended = true;
    for (TranscodeJob* job : m_jobs) {
        transcode_job_terminate(job);
    }
}

void ListRunner::wait() {
    std::unique_lock lock(m_mutex);
    m_threadsDone.wait(lock, [this] { return m_threads == 0; });
}

}  // namespace tessarin
