// Conversion: one run of the transcoder or the prober to its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exit_code.h"
#include "media_info.h"
#include "output_check.h"
#include "stream_lengths.h"
#include "transcode_job.h"

namespace tessarin {

// Sees a run's job before it starts and once it has ended, so that a stop
// can reach it in between; called on the thread that runs it.
class JobWatch {
public:
    virtual ~JobWatch() = default;
    virtual void jobStarting(TranscodeJob* job) = 0;
    virtual void jobEnded(TranscodeJob* job) = 0;
};

struct JobRun {
    bool created = false;                          // false: no job could be made, nothing ran
    std::uint32_t exit_code = kJobFailedExitCode;  // as the job reports it
    bool stopped = false;                          // a terminate request reached the job
    std::u16string error_line;  // the transcoder's last, as TranscodeJob keeps it
};

// Runs command on this thread until the transcoder has ended; progress and
// context as transcode_job_create takes them, the percent counted against
// duration, the input's length in seconds. watch may be null.
JobRun run_transcoder(std::u16string_view command, JobCallback progress, void* context,
                      double duration, JobWatch* watch);

struct ProbeRun {
    JobRun run;
    MediaInfo info;  // not opened unless the prober read the file
};

// Lets the prober read what path holds, and notes its path and stamp in the
// info, read or not. A file whose declared length is doubtful has its packets read too,
// and its duration is then what they span.
ProbeRun probe_file(std::u16string_view prober, std::u16string_view path, JobWatch* watch);

// The prober's own version, as it tells it; empty when it cannot be run.
std::string prober_version(std::u16string_view prober);

struct ListedLengths {
    bool ran = false;      // false: no job could be made
    bool stopped = false;  // a terminate request reached the prober
    StreamLengths lengths;
};

// Lets the prober list the packets of path, which info describes.
ListedLengths read_stream_lengths(std::u16string_view prober, const MediaInfo& info,
                                  std::u16string_view path, JobWatch* watch);

struct OutputCheck {
    bool ran = false;      // false: no job could be made to read the output
    bool stopped = false;  // a terminate request reached the prober
    OutputJudgement judgement{OutputVerdict::Unreadable, {}};
};

// After a run's exit 0: lets the prober read output and judges it against
// input, the probe of the run's input, and plan, which the run followed:
// first whether the input changed since it was read, then the streams, then
// each stream's length from both files' packets.
OutputCheck check_output(std::u16string_view prober, const MediaInfo& input, const FilePlan& plan,
                         std::u16string_view output, JobWatch* watch);

}  // namespace tessarin
