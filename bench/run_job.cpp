// Runs one command through the engine's job, as the window does, so its cost
// can be compared with running the same command directly.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "command_line.h"
#include "process.h"
#include "transcode_job.h"
#include "utf16.h"

namespace {

int count_line(tessarin::TranscodeJob* job) {
    ++*static_cast<std::uint64_t*>(job->callback_context);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    tessarin::prepare_for_child_processes();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    std::u16string command;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            command += u' ';
        }
        command += tessarin::quote_argument(tessarin::utf16_from_utf8(argv[i]));
    }

    std::uint64_t lines = 0;
    tessarin::TranscodeJob* job = tessarin::transcode_job_create(command, count_line, &lines);
    if (job == nullptr) {
        std::fprintf(stderr, "cannot create the job\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    tessarin::transcode_job_start(job);
    tessarin::transcode_job_join(job);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const std::uint32_t exit_code = job->exit_code;
    tessarin::transcode_job_free(job);

    std::printf("lines: %llu\n", static_cast<unsigned long long>(lines));
    std::printf("exit code: %u\n", static_cast<unsigned>(exit_code));
    std::printf("wall time: %.3f s\n", elapsed.count());
    return static_cast<int>(exit_code);
}
