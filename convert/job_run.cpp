// Conversion: one run of the transcoder or the prober to its end.
#include "job_run.h"

#include "utf16.h"

namespace tessarin {
namespace {

// Runs job, made and set up by the caller, to its end and frees it.
JobRun run_job(TranscodeJob* job, JobWatch* watch) {
    JobRun run;
    run.created = true;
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
    run.error_line = utf16_from_utf8(job->error_line);
    return run;
}

}  // namespace

JobRun run_transcoder(std::u16string_view command, JobCallback progress, void* context,
                      double duration, JobWatch* watch) {
    TranscodeJob* job = transcode_job_create(command, progress, context);
    if (job == nullptr) {
        return {};
    }
    job->duration = duration;
    const JobRun run = run_job(job, watch);
    transcode_job_free(job);
    return run;
}

ProbeRun probe_file(std::u16string_view prober, std::u16string_view path, JobWatch* watch) {
    ProbeRun probe;
    TranscodeJob* job = transcode_job_create(probe_command_line(prober, path), nullptr, nullptr);
    if (job == nullptr) {
        return probe;
    }
    job->capture_output = true;
    probe.run = run_job(job, watch);
    if (probe.run.exit_code == 0 && !probe.run.stopped) {
        probe.info = parse_probe_output(job->captured_output);
    }
    transcode_job_free(job);
    return probe;
}

OutputCheck check_output(std::u16string_view prober, const MediaInfo& input, const FilePlan& plan,
                         std::u16string_view output, JobWatch* watch) {
    const ProbeRun probe = probe_file(prober, output, watch);
    OutputCheck check;
    check.ran = probe.run.created;
    check.stopped = probe.run.stopped;
    check.judgement = judge_output(input, plan, probe.info, output);
    return check;
}

}  // namespace tessarin
