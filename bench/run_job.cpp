// Runs one command through the engine's job, as the window does, so its cost
// can be compared with running the same command directly.
//   run_job PROGRAM [ARGS...]              the arguments, quoted, as the command
//   run_job --codec NAME INPUT OUTPUT      the window's command line for the
//                                          transcoder beside run_job (bin/)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "build_command_line.h"
#include "child_process.h"
#include "command_line.h"
#include "path_helpers.h"
#include "transcode_job.h"
#include "transcoder_location.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "utf16_arguments.h"

namespace {

int count_line(tessarin::TranscodeJob* job) {
    ++*static_cast<std::uint64_t*>(job->callback_context);
    return 0;
}

std::optional<std::u16string> command_of(const std::vector<std::u16string>& arguments) {
    if (arguments.size() == 5 && arguments[1] == u"--codec") {
        tessarin::set_transcoder_path(tessarin::dir_of_path(tessarin::executable_path()) +
                                      std::u16string(tessarin::transcoder_relative_path()));
        return tessarin::build_command_line(arguments[3], arguments[4], arguments[2]);
    }
    return tessarin::join_command_line({arguments.begin() + 1, arguments.end()});
}

}  // namespace

int main(int argc, char** argv) {
    tessarin::prepare_for_child_processes();
    const std::vector<std::u16string> arguments = tessarin::utf16_arguments(argc, argv);
    if (arguments.size() < 2) {
        std::fprintf(stderr,
                     "usage: %s PROGRAM [ARGS...]\n"
                     "       %s --codec NAME INPUT OUTPUT\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::optional<std::u16string> command = command_of(arguments);

    std::uint64_t lines = 0;
    tessarin::TranscodeJob* job =
        command ? tessarin::transcode_job_create(*command, count_line, &lines) : nullptr;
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
