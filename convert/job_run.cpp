// Conversion: one transcoder run to its end, reading what it says of its input.
#include "job_run.h"

#include "container_table.h"

namespace tessarin {
namespace {

void read_description_line(void* context, const char* line) {
    read_media_line(*static_cast<MediaInfo*>(context), line);
}

}  // namespace

JobRun run_transcoder(std::u16string_view command, JobCallback progress, void* context,
                      JobWatch* watch) {
    JobRun run;
    TranscodeJob* job = transcode_job_create(command, progress, context);
    if (job == nullptr) {
        return run;
    }
    run.created = true;
    // Written on the job's worker thread, read here once it is joined.
    job->line_hook = read_description_line;
    job->line_hook_context = &run.input;
    if (watch != nullptr) {
        watch->jobStarting(job);
    }
    transcode_job_start(job);
    transcode_job_join(job);
    if (watch != nullptr) {
        watch->jobEnded(job);
    }
    run.exit_code = job->exit_code;
    run.stopped = job->child.terminateRequested();
    transcode_job_free(job);
    return run;
}

JobRun describe_file(std::u16string_view transcoder, std::u16string_view path, JobWatch* watch) {
    return run_transcoder(describe_command_line(transcoder, path), nullptr, nullptr, watch);
}

OutputCheck check_output(std::u16string_view transcoder, const MediaInfo& input,
                         std::u16string_view output, std::u16string_view codec_name,
                         JobWatch* watch) {
    const JobRun description = describe_file(transcoder, output, watch);
    OutputCheck check;
    check.ran = description.created;
    check.stopped = description.stopped;
    check.verdict = judge_output(input, description.input, stream_codec_for(codec_name));
    return check;
}

}  // namespace tessarin
