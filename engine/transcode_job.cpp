// Engine: one run of the transcoder, followed line by line on a worker thread.
#include "transcode_job.h"

#include <cstring>
#include <new>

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

void* transcode_worker(void* argument) {
    auto* job = static_cast<TranscodeJob*>(argument);
    job->percent = new (std::nothrow) double(0);
    job->fps = new (std::nothrow) double(0);
    if (job->percent == nullptr || job->fps == nullptr) {
        job->exit_code = kJobFailedExitCode;
        return nullptr;
    }
    if (job->child.terminateRequested()) {
        job->exit_code = kStoppedExitCode;
        return nullptr;
    }
    double percent = 0;
    double fps = 0;
    bool output_write_failed = false;
    if (!job->child.launch(*job->main_command, job->capture_output ? ErrorOutput::Discarded
                                                                   : ErrorOutput::WithOutput)) {
        fail_transcoder_launch();
    }
    if (job->capture_output && job->output_sink != nullptr) {
        char piece[16384];
        while (const std::size_t got = job->child.readSome(piece, sizeof piece)) {
            job->output_sink(job->sink_context, std::string_view(piece, got));
        }
        job->exit_code = job->child.wait();
        return nullptr;
    }
    if (job->capture_output) {
        job->captured_output = job->child.readAll();
        job->exit_code = job->child.wait();
        return nullptr;
    }
    char line[kLineBufferSize];
    while (job->child.readLine(line, kLineBufferSize) != 0) {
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
    job->exit_code = job->child.wait();
    if (job->exit_code == 0 && output_write_failed) {
        job->exit_code = kJobFailedExitCode;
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
