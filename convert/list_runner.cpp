// Conversion: reading and converting a list of files, one conversion at a time.
#include "list_runner.h"

#include "build_command_line.h"
#include "exit_code.h"
#include "file_ops.h"
#include "output_check_text.h"
#include "transcoder_path.h"

namespace tessarin {
namespace {

// Reading a file costs FFprobe's start-up mostly; two at once halve a long list's wait.
constexpr std::size_t kReaders = 2;

// The run's exit code, kStoppedExitCode when a stop reached it.
std::uint32_t exit_code_of(const JobRun& run) {
    if (!run.created) {
        return kJobFailedExitCode;
    }
    return run.stopped ? kStoppedExitCode : run.exit_code;
}

}  // namespace

// Keeps each running job where a stop reaches it.
class ListRunner::Registration : public JobWatch {
public:
    // cancellable: the conversion, which stopFile() stops.
    Registration(ListRunner& runner, bool cancellable)
        : m_runner(runner), m_cancellable(cancellable) {}

    void jobStarting(TranscodeJob* job) override {
        std::lock_guard lock(m_runner.m_mutex);
        m_runner.m_jobs.insert(job);
        if (m_cancellable) {
            m_runner.m_conversion = job;
        }
        // A stop may come between the file's start and its job's.
        if (m_runner.m_ended ||
            (m_cancellable && (m_runner.m_stopList || m_runner.m_stopCurrent))) {
            transcode_job_terminate(job);
        }
    }

    void jobEnded(TranscodeJob* job) override {
        std::lock_guard lock(m_runner.m_mutex);
        m_runner.m_jobs.erase(job);
        if (m_runner.m_conversion == job) {
            m_runner.m_conversion = nullptr;
        }
    }

private:
    ListRunner& m_runner;
    bool m_cancellable;
};

ListRunner::ListRunner(ListObserver& observer) : m_observer(observer) {}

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
    std::vector<std::vector<std::pair<int, std::u16string>>> shares(kReaders);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        shares[i % kReaders].emplace_back(static_cast<int>(i), inputs[i]);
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
    {
        std::lock_guard lock(m_mutex);
        m_stopCurrent = false;
    }
    if (startThread([this, plan] { convertAll(plan); })) {
        return;
    }
    for (const PlannedFile& planned : plan) {
        m_observer.fileEnded(planned.index, FileOutcome::Failed, std::u16string(kJobFailedReason));
    }
    m_observer.listEnded();
}

int ListRunner::sendProgress(TranscodeJob* job) {
    auto* self = static_cast<ListRunner*>(job->callback_context);
    self->m_observer.fileProgress(self->m_converting, *job->percent);
    return 0;
}

// Each output is checked while the next file converts: describing a file
// costs FFmpeg's start-up, about as long as converting a short clip.
void ListRunner::convertAll(const std::vector<PlannedFile>& plan) {
    std::jthread checking;  // the previous output's check; joined before the next one
    for (const PlannedFile& planned : plan) {
        if (m_stopList) {
            m_observer.fileEnded(planned.index, FileOutcome::Skipped, {});
            continue;
        }
        convertFile(planned, checking);
    }
    if (checking.joinable()) {
        checking.join();
    }
    m_observer.listEnded();
}

void ListRunner::convertFile(const PlannedFile& planned, std::jthread& checking) {
    m_converting = planned.index;
    m_observer.fileStarted(planned.index);
    std::u16string reason;
    if (planned.overwrite && delete_file(planned.output) == DeleteResult::Failed) {
        reason = kCannotOverwriteReason;
    } else if (!create_new_file(planned.output)) {
        reason = kCannotCreateReason;
    } else {
        const auto command =
            build_command_line(planned.input, planned.output, planned.media, planned.plan);
        Registration registration(*this, true);
        const JobRun run = command ? run_transcoder(*command, sendProgress, this,
                                                    planned.media.duration, &registration)
                                   : JobRun{};
        const std::uint32_t exit_code = exit_code_of(run);
        if (exit_code == 0) {
            m_observer.fileChecking(planned.index);
            auto check = [this, planned] { checkOutput(planned); };
            try {
                checking = std::jthread(check);
            } catch (const std::system_error&) {
                check();
            }
            return;
        }
        if (exit_code == kStoppedExitCode) {
            m_observer.fileEnded(planned.index, FileOutcome::Stopped, {});
            if (!m_stopList && m_observer.stopListAfterStoppedFile()) {
                m_stopList = true;
            }
            std::lock_guard lock(m_mutex);
            m_stopCurrent = false;
            return;
        }
        reason = kJobFailedReason;
    }
    m_observer.fileEnded(planned.index, FileOutcome::Failed, reason);
}

void ListRunner::checkOutput(const PlannedFile& planned) {
    // Not the one stopFile() stops: that is the next file's conversion.
    Registration registration(*this, false);
    const OutputCheck check =
        check_output(get_prober_path(), planned.media, planned.plan, planned.output, &registration);
    if (check.stopped) {  // end() reached it
        m_observer.fileEnded(planned.index, FileOutcome::Stopped, {});
    } else if (check.judgement.verdict != OutputVerdict::Complete) {
        m_observer.fileEnded(planned.index, FileOutcome::Failed,
                             output_check_reason(check.judgement, planned.plan.codec));
    } else {
        m_observer.fileEnded(planned.index, FileOutcome::Converted, {});
    }
}

void ListRunner::stopFile() {
    std::lock_guard lock(m_mutex);
    m_stopCurrent = true;
    if (m_conversion != nullptr) {
        transcode_job_terminate(m_conversion);
    }
}

void ListRunner::stopList() {
    m_stopList = true;
    std::lock_guard lock(m_mutex);
    if (m_conversion != nullptr) {
        transcode_job_terminate(m_conversion);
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
