#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transcode_job.h"

namespace tessarin::testing {

// One callback's view of the job's cells.
struct Sample {
    double percent;
    double fps;
};

struct JobRecord {
    std::vector<Sample> samples;
};

// Joins the arguments into one command line by our quoting rule.
std::u16string command_of(const std::vector<std::string>& arguments);

// The platform's fake transcoder, and the arguments that run it with steps.
std::string fake_transcoder_program();
std::vector<std::string> fake_transcoder(const std::vector<std::string>& steps);

// Waits until the worker has started the transcoder.
void wait_until_launched(TranscodeJob* job);

// A job whose callback records every sample into *record.
TranscodeJob* create_recording_job(const std::vector<std::string>& arguments, JobRecord* record);

// Creates, starts and joins a job, frees it and returns its exit code;
// record, when given, gets every sample, the percent counted against duration.
std::uint32_t run_to_exit_code(const std::u16string& command, JobRecord* record = nullptr,
                               double duration = 0);
std::uint32_t run_to_exit_code(const std::vector<std::string>& arguments,
                               JobRecord* record = nullptr, double duration = 0);

// How a job that was told what to do when its program cannot start ended.
struct LaunchOutcome {
    std::uint32_t exit_code = 0;
    bool launch_failed = false;
    std::uint32_t launch_error = 0;
};
LaunchOutcome run_with_launch_failure(const std::u16string& command, LaunchFailure policy);

}  // namespace tessarin::testing
