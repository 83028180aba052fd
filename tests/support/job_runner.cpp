#include "job_runner.h"

#include <thread>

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

std::vector<std::string> fake_transcoder(const std::vector<std::string>& steps) {
    std::vector<std::string> arguments{fake_transcoder_program()};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    return arguments;
}

void wait_until_launched(TranscodeJob* job) {
    for (;;) {
        {
            std::lock_guard lock(job->process_lock);
            if (job->process != kNoProcess)
                return;
        }
        std::this_thread::yield();
    }
}

TranscodeJob* create_recording_job(const std::vector<std::string>& arguments, JobRecord* record) {
    return transcode_job_create(command_of(arguments), record_sample, record);
}

}  // namespace tessarin::testing
