// Conversion: one run of the transcoder or the prober to its end.
#include "job_run.h"

#include "file_ops.h"
#include "utf16.h"

namespace tessarin {
namespace {

// Runs job, made and set up by the caller, to its end and frees it.
JobRun run_job(TranscodeJob* job, JobWatch* watch) {
    JobRun run;
    run.created = true;
    // The watch gets the job before it starts, so that a stop can reach it from the first moment,
    // and is told of its end before a caller frees it.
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

// The job knows its sink only as a function and an untyped pointer; listing_job points it at a
// PacketListReader, which therefore has to outlive the job.
void feed_reader(void* context, std::string_view piece) {
    static_cast<PacketListReader*>(context)->feed(piece);
}

// A reader for the packets of the file info describes.
PacketListReader reader_for(const MediaInfo& info) {
    std::vector<bool> continuous;
    for (const StreamInfo& stream : info.streams) {
        // Bounds the table at 65536 slots. An index of 3 in an empty table makes four slots, and 0
        // to 2 stay false until their own streams fill them.
        if (stream.index < 0 || stream.index > 65535) {
            continue;
        }
        const auto slot = static_cast<std::size_t>(stream.index);
        if (continuous.size() <= slot) {
            continuous.resize(slot + 1);
        }
        continuous[slot] = stream.type == StreamType::Audio || stream.type == StreamType::Video;
    }
    return PacketListReader(std::move(continuous), format_closes_jumps(info.format));
}

// A job that lists path's packets into reader; null when none can be made.
TranscodeJob* listing_job(std::u16string_view prober, std::u16string_view path,
                          PacketListReader& reader) {
    TranscodeJob* job =
        transcode_job_create(packet_list_command_line(prober, path), nullptr, nullptr);
    if (job != nullptr) {
        job->capture_output = true;
        job->output_sink = feed_reader;
        job->sink_context = &reader;
    }
    return job;
}

// Runs first and second at once to their ends and frees them. watch sees
// one at a time, as it follows one job; a stop that reaches the first
// reaches the second.
void run_together(TranscodeJob* first, TranscodeJob* second, JobWatch* watch, JobRun& first_run,
                  JobRun& second_run) {
    if (watch != nullptr) {
        watch->jobStarting(first);
    }
    // Both run from here on, so joining them one after the other takes only as long as the slower.
    transcode_job_start(first);
    transcode_job_start(second);
    transcode_job_join(first);
    if (watch != nullptr) {
        watch->jobEnded(first);
    }
    // Read after jobEnded, when the watch is done with the first job. It has not been given the
    // second by then, so the request has to be passed on here.
    const bool stopped = first->child.terminateRequested();
    if (stopped) {
        transcode_job_terminate(second);
    } else if (watch != nullptr) {
        // The second job is already running, and may even have ended, when the watch first sees
        // it.
        watch->jobStarting(second);
    }
    transcode_job_join(second);
    if (!stopped && watch != nullptr) {
        watch->jobEnded(second);
    }
    for (auto [job, run] : {std::pair{first, &first_run}, std::pair{second, &second_run}}) {
        run->created = true;
        run->exit_code = job->exit_code;
        run->stopped = job->child.terminateRequested();
        transcode_job_free(job);
    }
}

// Without a stamp there is nothing to compare and the input counts as unchanged; an input that can
// no longer be stamped counts as changed.
bool changed_since_read(const MediaInfo& input) {
    return input.stamp.has_value() && file_stamp(input.path) != input.stamp;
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
    // run_job has copied the results out but leaves the job allocated, so its callers free it.
    transcode_job_free(job);
    return run;
}

ProbeRun probe_file(std::u16string_view prober, std::u16string_view path, JobWatch* watch) {
    ProbeRun probe;
    // Before the read: a file that grows while it is read differs at the check.
    const std::optional<FileStamp> stamp = file_stamp(path);
    TranscodeJob* job = transcode_job_create(probe_command_line(prober, path), nullptr, nullptr);
    if (job == nullptr) {
        return probe;
    }
    job->capture_output = true;
    probe.run = run_job(job, watch);
    // Output of a failed or stopped run is not parsed, as it may be cut short; info then keeps its
    // defaults.
    if (probe.run.exit_code == 0 && !probe.run.stopped) {
        probe.info = parse_probe_output(job->captured_output);
    }
    transcode_job_free(job);
    // Set after the parse, whose result replaces info whole.
    probe.info.path = path;
    probe.info.stamp = stamp;
    if (!probe.info.opened) {
        return probe;
    }
    // Only a doubtful length costs a reading of every packet.
    if (declared_duration_doubtful(probe.info)) {
        const ListedLengths lengths = read_stream_lengths(prober, probe.info, path, watch);
        // A stop in either reading marks the probe as stopped, while the exit code stays the first
        // reading's. If the packets could not be read, the declared duration stays.
        probe.run.stopped = probe.run.stopped || lengths.stopped;
        if (lengths.lengths.read) {
            probe.info.duration = lengths.lengths.content();
        }
    }
    return probe;
}

std::string prober_version(std::u16string_view prober) {
    TranscodeJob* job = transcode_job_create(prober_version_command_line(prober), nullptr, nullptr);
    if (job == nullptr) {
        return {};
    }
    job->capture_output = true;
    const JobRun run = run_job(job, nullptr);
    std::string version;
    // LibraryMemory recalls and stores nothing under an empty version, so output counts only from
    // a prober that launched, had no worker error and exited with 0.
    if (run.exit_code == 0 && job->worker_error.empty() && !job->launch_failed) {
        version = parse_prober_version(job->captured_output);
    }
    transcode_job_free(job);
    return version;
}

ListedLengths read_stream_lengths(std::u16string_view prober, const MediaInfo& info,
                                  std::u16string_view path, JobWatch* watch) {
    ListedLengths listed;
    PacketListReader reader = reader_for(info);
    TranscodeJob* job = listing_job(prober, path, reader);
    if (job == nullptr) {
        return listed;
    }
    const JobRun run = run_job(job, watch);
    transcode_job_free(job);
    listed.ran = true;
    listed.stopped = run.stopped;
    listed.lengths = reader.finish(run.exit_code == 0 && !run.stopped);
    return listed;
}

OutputCheck check_output(std::u16string_view prober, const MediaInfo& input, const FilePlan& plan,
                         std::u16string_view output, JobWatch* watch) {
    OutputCheck check;
    // Looked at first, as an output cannot be judged against an input that has changed; ran is set
    // although no job ran, so that the verdict counts.
    if (changed_since_read(input)) {
        check.ran = true;
        check.judgement = {OutputVerdict::InputChanged, {}};
        return check;
    }
    const ProbeRun probe = probe_file(prober, output, watch);
    check.ran = probe.run.created;
    check.stopped = probe.run.stopped;
    // Made even when the probe did not run or was stopped, so ran and stopped have to be looked at
    // before the judgement.
    check.judgement = judge_output(input, plan, probe.info, output);
    // An input given without its path (a test's) has no packets to compare.
    if (!check.ran || check.stopped || check.judgement.verdict != OutputVerdict::Complete ||
        input.path.empty()) {
        return check;
    }

    // Both files' packets at once: two readings, each mostly one core's.
    PacketListReader output_reader = reader_for(probe.info);
    PacketListReader input_reader = reader_for(input);
    TranscodeJob* output_job = listing_job(prober, output, output_reader);
    TranscodeJob* input_job = listing_job(prober, input.path, input_reader);
    // One listing alone gives nothing to compare. The judgement still says Complete from the
    // stream check, so ran set to false is what tells the caller that the check was not finished.
    if (output_job == nullptr || input_job == nullptr) {
        transcode_job_free(output_job);
        transcode_job_free(input_job);
        check.ran = false;
        return check;
    }
    JobRun output_run;
    JobRun input_run;
    run_together(output_job, input_job, watch, output_run, input_run);
    if (output_run.stopped || input_run.stopped) {
        check.stopped = true;
        return check;
    }
    const StreamLengths output_lengths = output_reader.finish(output_run.exit_code == 0);
    const StreamLengths input_lengths = input_reader.finish(input_run.exit_code == 0);
    // Asked again because the input may have changed during the readings, and before the other
    // verdicts because a change could also be why a listing failed. If both listings fail, the
    // output's failure is the one reported.
    if (changed_since_read(input)) {
        check.judgement = {OutputVerdict::InputChanged, {}};
    } else if (!output_lengths.read) {
        check.judgement = {OutputVerdict::Unreadable, {}};
    } else if (!input_lengths.read) {
        check.judgement = {OutputVerdict::InputUnreadable, {}};
    } else {
        check.judgement = judge_lengths(input, plan, probe.info, input_lengths, output_lengths);
    }
    return check;
}

}  // namespace tessarin
