// Engine: the record of one transcoder run and the functions on it.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "child_process.h"

namespace tessarin {

struct TranscodeJob;

// The most of an error line a job keeps, in bytes.
inline constexpr std::size_t kErrorLineLimit = 512;

// Runs on the worker thread after every output line; the result is ignored.
using JobCallback = int (*)(TranscodeJob* job);

// Takes a captured output piece by piece, as it comes.
using OutputSink = void (*)(void* context, std::string_view piece);

// What a job does when its program cannot be started.
enum class LaunchFailure {
    FailJob,  // the job fails, with launch_failed and launch_error set
    Fatal,    // the program ends through fail_transcoder_launch (the main window)
};

// One run of the transcoder over one command line.
struct TranscodeJob {
    std::optional<std::u16string> main_command;
    ChildProcess child;
    pthread_t worker_thread{};
    std::int64_t phase_start_us = 0;
    double duration = 0;
    double* percent = nullptr;
    double* fps = nullptr;
    JobCallback callback = nullptr;
    void* callback_context = nullptr;
    std::uint32_t exit_code = 0;
    // The transcoder's last line that was no progress line, as it wrote it,
    // without its line end and at most kErrorLineLimit bytes; read it once
    // the job is joined. Under "-v error" FFmpeg writes only errors besides
    // its progress.
    std::string error_line;
    bool worker_started = false;
    // Set before the start: the transcoder's standard output is read whole
    // into captured_output and its standard error discarded, so no warning
    // can break what it writes; no lines, no callback.
    bool capture_output = false;
    std::string captured_output;
    // With capture_output: the output goes to output_sink as it comes
    // instead, so that a long listing is never held whole.
    OutputSink output_sink = nullptr;
    void* sink_context = nullptr;

    // Set before the start.
    LaunchFailure on_launch_failure = LaunchFailure::FailJob;
    // Read once joined: the program could not be started, and the system's
    // cause (errno, GetLastError(); 0 when unknown).
    bool launch_failed = false;
    std::uint32_t launch_error = 0;
    // Read once joined: the worker met an exception, which failed the job;
    // its what().
    std::string worker_error;
};

TranscodeJob* transcode_job_create(std::optional<std::u16string_view> command, JobCallback callback,
                                   void* callback_context);
void transcode_job_start(TranscodeJob* job);
void transcode_job_join(TranscodeJob* job);
void transcode_job_terminate(TranscodeJob* job);
void transcode_job_free(TranscodeJob* job);

}  // namespace tessarin
