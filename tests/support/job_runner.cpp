#include "job_runner.h"

#include "command_line.h"
#include "utf16.h"

namespace tessarin::testing {
namespace {

int record_sample(TranscodeJob* job) {
    auto* record = static_cast<JobRecord*>(job->callback_context);
    record->samples.push_back({*job->percent, *job->fps});
    return 0;
}

}  // namespace

std::u16string command_of(const std::vector<std::string>& arguments) {
    std::u16string line;
    for (const auto& argument : arguments) {
        if (!line.empty())
            line += u' ';
        line += quote_argument(utf16_from_utf8(argument));
    }
    return line;
}

TranscodeJob* create_recording_job(const std::vector<std::string>& arguments, JobRecord* record) {
    return transcode_job_create(command_of(arguments), record_sample, record);
}

}  // namespace tessarin::testing
