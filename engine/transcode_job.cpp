// Engine: one run of the transcoder, followed line by line on a worker thread.
#include "transcode_job.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "clock.h"
#include "exit_code.h"
#include "fatal_launch.h"
#include "progress_parser.h"

namespace tessarin {
namespace {

constexpr int kLineBufferSize = 2048;

// FFmpeg 5.1 exits with 0 when the disk fills while it writes the output,
// after saying so in one of these lines.
bool reports_output_failure(const char* line) {
    return std::strncmp(line, "Error writing trailer", 21) == 0 ||
           std::strncmp(line, "Error closing file", 18) == 0;
}

// Keeps the last error line among the pieces the line reader hands over; a
// line longer than its buffer comes in several.
class ErrorLineKeeper {
public:
    void add(const char* piece) {
        std::string_view text(piece);
        const bool ended = !text.empty() && (text.back() == '\r' || text.back() == '\n');
        if (ended) {
            text.remove_suffix(1);
        }
        if (m_current.size() < kErrorLineLimit) {
            m_current.append(text.substr(0, kErrorLineLimit - m_current.size()));
        }
        if (ended) {
            endLine();
        }
    }

    // The line so far is whole: the reader met its end or the output's.
    void endLine() {
        trim_char(m_current.data(), ' ');
        m_current.resize(std::strlen(m_current.c_str()));
        // FFmpeg's closing "Conversion failed!" says nothing of the cause;
        // the line before it does.
        if (!m_current.empty() && !is_progress_line(m_current.c_str()) &&
            m_current != "Conversion failed!") {
            m_last = m_current;
        }
        m_current.clear();
    }

    std::string take() {
        endLine();
        // A cut in the middle of a UTF-8 character would read as U+FFFD.
        std::size_t end = m_last.size();
        std::size_t lead = end;
        while (lead > 0 && (static_cast<unsigned char>(m_last[lead - 1]) & 0xC0) == 0x80) {
            --lead;
        }
        if (end >= kErrorLineLimit && lead > 0) {
            const auto first = static_cast<unsigned char>(m_last[lead - 1]);
            const std::size_t length = first >= 0xF0   ? 4
                                       : first >= 0xE0 ? 3
                                       : first >= 0xC0 ? 2
                                                       : 1;
            if (end - (lead - 1) < length) {
                end = lead - 1;
            }
        }
        m_last.resize(end);
        return std::move(m_last);
    }

private:
    std::string m_current;
    std::string m_last;
};

void follow_job(TranscodeJob* job) {
    job->percent = new (std::nothrow) double(0);
    job->fps = new (std::nothrow) double(0);
    if (job->percent == nullptr || job->fps == nullptr) {
        job->exit_code = kJobFailedExitCode;
        return;
    }
    if (job->child.terminateRequested()) {
        job->exit_code = kStoppedExitCode;
        return;
    }
    double percent = 0;
    double fps = 0;
    bool output_write_failed = false;
    if (!job->child.launch(*job->main_command, job->capture_output ? ErrorOutput::Discarded
                                                                   : ErrorOutput::WithOutput)) {
        if (job->on_launch_failure == LaunchFailure::Fatal) {
            fail_transcoder_launch();
        }
        job->launch_failed = true;
        job->launch_error = job->child.launchError();
        job->exit_code = kJobFailedExitCode;
        return;
    }
    if (job->capture_output && job->output_sink != nullptr) {
        char piece[16384];
        while (const std::size_t got = job->child.readSome(piece, sizeof piece)) {
            job->output_sink(job->sink_context, std::string_view(piece, got));
        }
        job->exit_code = job->child.wait();
        return;
    }
    if (job->capture_output) {
        job->captured_output = job->child.readAll();
        job->exit_code = job->child.wait();
        return;
    }
    char line[kLineBufferSize];
    ErrorLineKeeper error_line;
    while (job->child.readLine(line, kLineBufferSize) != 0) {
        error_line.add(line);
        trim_char(line, ' ');
        if (reports_output_failure(line)) {
            output_write_failed = true;
        }
        apply_progress_line(job, line, percent, fps);
        *job->percent = percent;
        *job->fps = fps;
        if (job->callback != nullptr) {
            job->callback(job);
        }
    }
    job->error_line = error_line.take();
    job->exit_code = job->child.wait();
    if (job->exit_code == 0 && output_write_failed) {
        job->exit_code = kJobFailedExitCode;
    }
}

// An exception (from the callback, or memory running out) fails the job
// alone: its child is ended and reaped, and the caller learns why.
void* transcode_worker(void* argument) {
    auto* job = static_cast<TranscodeJob*>(argument);
    try {
        follow_job(job);
    } catch (...) {
        job->child.terminate();
        if (job->child.hasLaunched()) {
            job->child.wait();
        }
        job->exit_code = kJobFailedExitCode;
        try {
            try {
                throw;
            } catch (const std::exception& error) {
                job->worker_error = error.what();
            }
        } catch (...) {
            job->worker_error = "unknown error";
        }
    }
    return nullptr;
}

}  // namespace

TranscodeJob* transcode_job_create(std::optional<std::u16string_view> command, JobCallback callback,
                                   void* callback_context) {
    auto* job = new (std::nothrow) TranscodeJob{};
    if (job == nullptr) {
        return nullptr;
    }
    try {
        if (command.has_value() && !command->empty()) {
            job->main_command.emplace(*command);
        }
    } catch (const std::bad_alloc&) {
        delete job;
        return nullptr;
    }
    job->callback = callback;
    job->callback_context = callback_context;
    if (!job->child.openOutput()) {
        delete job;
        return nullptr;
    }
    return job;
}

void transcode_job_start(TranscodeJob* job) {
    if (!job->main_command.has_value()) {
        return;
    }
    job->phase_start_us = now_microseconds();
    job->worker_started = pthread_create(&job->worker_thread, nullptr, transcode_worker, job) == 0;
    if (!job->worker_started) {
        job->exit_code = kJobFailedExitCode;
    }
}

void transcode_job_join(TranscodeJob* job) {
    if (job->main_command.has_value() && job->worker_started) {
        pthread_join(job->worker_thread, nullptr);
    }
}

void transcode_job_terminate(TranscodeJob* job) {
    job->child.terminate();
}

void transcode_job_free(TranscodeJob* job) {
    if (job == nullptr) {
        return;
    }
    delete job->percent;
    delete job->fps;
    delete job;
}

}  // namespace tessarin
