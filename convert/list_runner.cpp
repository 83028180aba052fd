// Conversion: reading and converting a list of files, several at once.
#include "list_runner.h"

#include <algorithm>

#include "ascii_case.h"
#include "clock.h"
#include "conversion_run.h"
#include "exit_code.h"
#include "file_ops.h"
#include "output_check_text.h"
#include "output_name.h"
#include "path_helpers.h"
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

// Creates a partial name for output that no one else holds; empty when
// none, with the system's cause in error when the folder refused it.
std::u16string create_partial_output(const std::u16string& output, SystemError& error) {
    for (int attempt = 1; attempt <= kPartialAttempts; ++attempt) {
        std::u16string partial = partial_output_path(output, attempt);
        error = {};
        if (create_new_file(partial, &error)) {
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

// One read(): its files, shared by its readers.
struct ListRunner::Reading {
    std::vector<std::u16string> inputs;
    std::atomic<std::size_t> next{0};
    std::atomic<int> readersLeft{0};
};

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
    if (inputs.empty()) {
        return reading;
    }
    auto files = std::make_shared<Reading>();
    files->inputs = inputs;
    // Reading a file costs FFprobe's start-up mostly, one core's work; each
    // reader takes the next file, so a slow one holds up no other.
    const int readers = std::min(m_filesAtOnce.load(), static_cast<int>(inputs.size()));
    files->readersLeft = readers;
    bool anyStarted = false;
    for (int i = 0; i < readers; ++i) {
        if (startThread([this, reading, files] { readFiles(reading, files); })) {
            anyStarted = true;
            continue;
        }
        if (--files->readersLeft > 0) {
            continue;
        }
        if (!anyStarted) {
            for (std::size_t index = 0; index < inputs.size(); ++index) {
                m_observer.fileRead(reading, static_cast<int>(index), MediaInfo{});
            }
        }
        m_observer.readingEnded(reading);
    }
    return reading;
}

void ListRunner::stopReading() {
    ++m_reading;
}

void ListRunner::readFiles(std::uint64_t reading, const std::shared_ptr<Reading>& files) {
    const std::u16string prober = get_prober_path();
    Registration registration(*this, false);
    for (;;) {
        const std::size_t next = files->next++;
        if (next >= files->inputs.size() || m_reading != reading) {
            break;
        }
        m_observer.fileRead(reading, static_cast<int>(next),
                            probe_file(prober, files->inputs[next], &registration).info);
    }
    if (--files->readersLeft == 0) {
        m_observer.readingEnded(reading);
    }
}

void ListRunner::convert(std::vector<PlannedFile> plan) {
    {
        std::lock_guard lock(m_mutex);
        m_stopList = m_ended;  // after end(), every file is skipped
    }
    auto conversion = std::make_shared<Conversion>();
    std::set<std::u16string> outputs;
    for (const PlannedFile& planned : plan) {
        // Windows names files without regard to case.
        const std::u16string key = kNativePathStyle == PathStyle::Windows
                                       ? ascii_lowercase(planned.output)
                                       : planned.output;
        conversion->sameOutput.push_back(!outputs.insert(key).second);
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
            // The previous check goes on beside this conversion; handing
            // this file's check to checking joins it first.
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
    SystemError create_error;
    const std::u16string partial = create_partial_output(planned.output, create_error);
    if (partial.empty()) {
        m_observer.fileEnded(planned.index, FileOutcome::Failed,
                             create_failure_reason(create_error));
        return;
    }
    Registration registration(*this, true);
    ProgressContext context{this, planned.index};
    const JobRun run = run_conversion(planned.input, partial, planned.media, planned.plan,
                                      sendProgress, &context, &registration);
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
    // Asked while the partial output still holds the disk it filled.
    const std::u16string reason =
        exit_code == kStoppedExitCode ? std::u16string() : run_failure_reason(run, partial);
    delete_file(partial);
    if (exit_code == kStoppedExitCode) {
        m_observer.fileEnded(planned.index, FileOutcome::Stopped, {});
    } else {
        m_observer.fileEnded(planned.index, FileOutcome::Failed, reason);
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
