// Conversion: reading and converting a list of files, several at once.
#include "list_runner.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>

#include "ascii_case.h"
#include "clock.h"
#include "conversion_run.h"
#include "exit_code.h"
#include "file_ops.h"
#include "held_file.h"
#include "output_check_text.h"
#include "output_name.h"
#include "partial_cleanup.h"
#include "path_helpers.h"
#include "transcoder_path.h"
#include "utf16.h"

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

// A partial output, held from its creation until it is renamed or deleted,
// so that no other run's clean-up removes it meanwhile.
struct Partial {
    std::u16string path;
    HeldFile hold;
};

// Creates a partial name for output that no one else holds; empty when
// none, with the system's cause in error when the folder refused it.
Partial create_partial_output(const std::u16string& output, SystemError& error) {
    for (int attempt = 1; attempt <= kPartialAttempts; ++attempt) {
        Partial partial{partial_output_path(output, attempt), {}};
        error = {};
        partial.hold = HeldFile::create(partial.path, &error);
        if (partial.hold.held()) {
            return partial;
        }
        if (!path_entry_exists(partial.path)) {
            break;  // the folder refuses it, not a name taken
        }
    }
    return {};
}

// Why a file failed when Tessarin itself could not go on with it: an
// exception on one of the runner's threads.
std::u16string exception_reason(std::exception_ptr caught) {
    std::u16string reason(kTessarinFailedReason);
    try {
        std::rethrow_exception(caught);
    } catch (const std::bad_alloc&) {
        reason += u": out of memory";
    } catch (const std::exception& error) {
        reason += u": " + utf16_from_utf8(error.what());
    } catch (...) {
    }
    return reason;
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
    std::shared_ptr<LibraryMemory> memory;
    std::atomic<std::size_t> next{0};
    std::atomic<int> readersLeft{0};
};

// One convert(): its files, shared by its workers.
struct ListRunner::Conversion {
    std::vector<PlannedFile> plan;
    std::vector<std::u16string> folders;  // where its outputs go, each once
    std::once_flag cleaned;               // what killed runs left there is removed
    std::vector<bool> sameOutput;         // an earlier file writes the same output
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
        if (job->launch_failed) {
            m_trouble = std::u16string(kCannotStartReason) + u": " +
                        system_error_text(SystemError{job->launch_error});
        } else if (!job->worker_error.empty()) {
            m_trouble =
                std::u16string(kTessarinFailedReason) + u": " + utf16_from_utf8(job->worker_error);
        }
        std::lock_guard lock(m_runner.m_mutex);
        m_runner.m_jobs.erase(job);
        m_runner.m_conversions.erase(job);
    }

    // Why the last failed job failed when it was Tessarin's side: its
    // program could not be started, or its worker met an exception. Empty
    // when neither.
    const std::u16string& trouble() const { return m_trouble; }

private:
    ListRunner& m_runner;
    bool m_cancellable;
    std::u16string m_trouble;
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
            try {
                body();
            } catch (...) {
                // Each file's trouble is its own; what is left must not end the program.
            }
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
    files->memory = m_memory;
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

void ListRunner::setLibraryMemory(std::shared_ptr<LibraryMemory> memory) {
    m_memory = std::move(memory);
}

void ListRunner::stopReading() {
    ++m_reading;
}

void ListRunner::readFiles(std::uint64_t reading, const std::shared_ptr<Reading>& files) {
    const std::u16string prober = get_prober_path();
    for (;;) {
        const std::size_t next = files->next++;
        if (next >= files->inputs.size() || m_reading != reading) {
            break;
        }
        const std::u16string& input = files->inputs[next];
        MediaInfo info;
        try {
            std::optional<MediaInfo> known;
            if (files->memory) {
                known = files->memory->recall(input);
            }
            if (known) {
                info = std::move(*known);
            } else {
                info = readFile(prober, input, files->memory.get());
            }
        } catch (...) {
            info = MediaInfo{};  // one file's trouble: it could not be read
        }
        m_observer.fileRead(reading, static_cast<int>(next), info);
    }
    if (--files->readersLeft == 0) {
        m_observer.readingEnded(reading);
    }
}

MediaInfo ListRunner::readFile(const std::u16string& prober, const std::u16string& input,
                               LibraryMemory* memory) {
    Registration registration(*this, false);
    const ProbeRun probe = probe_file(prober, input, &registration);
    MediaInfo info = probe.info;
    // A prober that could not start says so, not that the file is unreadable.
    info.unread_reason = registration.trouble();
    // What the prober could not read is kept only when the cause is the
    // file's content, not access to it.
    if (memory != nullptr && probe.run.created && !probe.run.stopped &&
        info.unread_reason.empty() && (info.opened || file_can_be_read(input))) {
        memory->remember(info);
    }
    return info;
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
    std::set<std::u16string> folders;
    for (const PlannedFile& planned : plan) {
        if (folders.insert(dir_of_path(planned.output)).second) {
            conversion->folders.push_back(dir_of_path(planned.output));
        }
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
    // Once, before any of this list's files is written; the others wait.
    std::call_once(conversion->cleaned, [&conversion] {
        for (const std::u16string& folder : conversion->folders) {
            try {
                remove_left_partials(folder);
            } catch (...) {
                // What is left stays for the next run; this one goes on.
            }
        }
    });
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
            try {
                convertFile(planned, checking);
            } catch (...) {
                m_observer.fileEnded(planned.index, FileOutcome::Failed,
                                     exception_reason(std::current_exception()));
            }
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
    auto partial = std::make_shared<Partial>(create_partial_output(planned.output, create_error));
    if (!partial->hold.held()) {
        m_observer.fileEnded(planned.index, FileOutcome::Failed,
                             create_failure_reason(create_error));
        return;
    }
    Registration registration(*this, true);
    ProgressContext context{this, planned.index};
    JobRun run;
    std::u16string trouble;
    try {
        run = run_conversion(planned.input, partial->path, planned.media, planned.plan,
                             sendProgress, &context, &registration);
        trouble = registration.trouble();
    } catch (...) {
        trouble = exception_reason(std::current_exception());
    }
    const std::uint32_t exit_code = trouble.empty() ? exit_code_of(run) : kJobFailedExitCode;
    if (exit_code == 0) {
        m_observer.fileChecking(planned.index);
        auto check = [this, planned, partial] {
            checkOutput(planned, partial->path, partial->hold);
        };
        try {
            checking = std::jthread(check);
        } catch (const std::system_error&) {
            check();
        }
        return;
    }
    // Asked while the partial output still holds the disk it filled.
    std::u16string reason;
    if (exit_code != kStoppedExitCode) {
        reason = !trouble.empty() ? trouble : run_failure_reason(run, partial->path);
    }
    delete_file(partial->path);
    partial->hold.release();
    if (exit_code == kStoppedExitCode) {
        m_observer.fileEnded(planned.index, FileOutcome::Stopped, {});
    } else {
        m_observer.fileEnded(planned.index, FileOutcome::Failed, reason);
    }
}

void ListRunner::checkOutput(const PlannedFile& planned, const std::u16string& partial,
                             HeldFile& hold) {
    FileOutcome outcome = FileOutcome::Converted;
    std::u16string reason;
    try {
        Registration registration(*this, false);
        const OutputCheck check =
            check_output(get_prober_path(), planned.media, planned.plan, partial, &registration);
        if (check.stopped) {  // end() reached it
            outcome = FileOutcome::Stopped;
        } else if (!registration.trouble().empty()) {
            outcome = FileOutcome::Failed;
            reason = registration.trouble();
        } else if (check.judgement.verdict != OutputVerdict::Complete) {
            outcome = FileOutcome::Failed;
            reason = output_check_reason(check.judgement, planned.plan.codec);
        } else if (!rename_file(partial, planned.output, planned.overwrite)) {
            outcome = FileOutcome::Failed;
            reason = kCannotNameReason;
        }
    } catch (...) {
        outcome = FileOutcome::Failed;
        reason = exception_reason(std::current_exception());
    }
    if (outcome != FileOutcome::Converted) {
        delete_file(partial);
    }
    // Renamed or deleted while held, so no clean-up came in between.
    hold.release();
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
