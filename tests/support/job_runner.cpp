/*
 * Takes a TranscodeJob through its whole life for the tests: UTF-8 arguments become one UTF-16
 * command line, the job is created, started and joined, and its results are copied out before it
 * is freed. A JobRecord goes in as the job's callback context, so it has to outlive the job.
 * create_recording_job() stops after the first step and leaves starting, joining and freeing to
 * its caller.
 */
#include "job_runner.h"

#include <gtest/gtest.h>

#include <thread>

#include "command_line.h"
#include "exit_code.h"
#include "utf16.h"

namespace tessarin::testing {
namespace {

// Copies the two values out of the job's cells, so each sample keeps the numbers as they stood at
// that callback.
int record_sample(TranscodeJob* job) {
    auto* record = static_cast<JobRecord*>(job->callback_context);
    record->samples.push_back({*job->percent, *job->fps});
    return 0;
}

}  // namespace

std::u16string command_of(const std::vector<std::string>& arguments) {
    std::vector<std::u16string> wide;
    for (const auto& argument : arguments) {
        wide.push_back(utf16_from_utf8(argument));
    }
    return join_command_line(wide);
}

std::vector<std::string> fake_transcoder(const std::vector<std::string>& steps) {
    std::vector<std::string> arguments{fake_transcoder_program()};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    return arguments;
}

void wait_until_launched(TranscodeJob* job) {
    // The job must have been started and its program must launch, or this loop does not end.
    while (!job->child.hasLaunched()) {
        std::this_thread::yield();
    }
}

TranscodeJob* create_recording_job(const std::vector<std::string>& arguments, JobRecord* record) {
    return transcode_job_create(command_of(arguments), record_sample, record);
}

std::uint32_t run_to_exit_code(const std::u16string& command, JobRecord* record, double duration) {
    TranscodeJob* job =
        transcode_job_create(command, record != nullptr ? record_sample : nullptr, record);
    EXPECT_NE(job, nullptr);
    if (job == nullptr)
        return kJobFailedExitCode;
    job->duration = duration;
    transcode_job_start(job);
    transcode_job_join(job);
    // Read after the join, when the worker is done, and before the job is freed.
    const std::uint32_t exit_code = job->exit_code;
    transcode_job_free(job);
    return exit_code;
}

std::uint32_t run_to_exit_code(const std::vector<std::string>& arguments, JobRecord* record,
                               double duration) {
    return run_to_exit_code(command_of(arguments), record, duration);
}

LaunchOutcome run_with_launch_failure(const std::u16string& command, LaunchFailure policy) {
    TranscodeJob* job = transcode_job_create(command, nullptr, nullptr);
    EXPECT_NE(job, nullptr);
    if (job == nullptr)
        return {kJobFailedExitCode, false, 0};
    // Set before the start, so the worker finds the policy when it launches the program.
    job->on_launch_failure = policy;
    transcode_job_start(job);
    transcode_job_join(job);
    const LaunchOutcome outcome{job->exit_code, job->launch_failed, job->launch_error};
    transcode_job_free(job);
    return outcome;
}

}  // namespace tessarin::testing
