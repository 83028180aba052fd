// Engine: the record of one transcoder run and the functions on it.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "child_process.h"

namespace tessarin {

struct TranscodeJob;

// Runs on the worker thread after every output line; the result is ignored.
using JobCallback = int (*)(TranscodeJob* job);

// Sees every trimmed output line on the worker thread, before the callback:
// how a caller reads what the transcoder says beyond the progress.
using LineHook = void (*)(void* context, const char* line);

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
    bool worker_started = false;
    LineHook line_hook = nullptr;
    void* line_hook_context = nullptr;
};

TranscodeJob* transcode_job_create(std::optional<std::u16string_view> command, JobCallback callback,
                                   void* callback_context);
void transcode_job_start(TranscodeJob* job);
void transcode_job_join(TranscodeJob* job);
void transcode_job_terminate(TranscodeJob* job);
void transcode_job_free(TranscodeJob* job);

}  // namespace tessarin
