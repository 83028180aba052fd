#pragma once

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

// A job whose callback records every sample into *record.
TranscodeJob* create_recording_job(const std::vector<std::string>& arguments, JobRecord* record);

}  // namespace tessarin::testing
