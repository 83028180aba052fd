// Conversion: why a conversion failed, in the user's words.
#pragma once

#include <string>
#include <string_view>

#include "file_ops.h"
#include "job_run.h"

namespace tessarin {

// Why a file failed, as a list shows it after "failed: "; a cause the system
// or the transcoder gives follows some of them after ": ".
inline constexpr std::u16string_view kCannotCreateReason = u"cannot create the output file";
inline constexpr std::u16string_view kJobFailedReason = u"FFmpeg could not convert it";
inline constexpr std::u16string_view kDiskFullReason = u"the disk is full";

// Why output could not be created, from the system's error: the disk is full,
// or kCannotCreateReason with the system's words when it gave any.
std::u16string create_failure_reason(SystemError error);

// Why run, which wrote output and ended neither well nor stopped, failed:
// the disk is full when the file system of output's folder says it has no
// room left, else kJobFailedReason with the transcoder's last error line,
// shown as display text, when it wrote one. Asks before output is deleted.
std::u16string run_failure_reason(const JobRun& run, std::u16string_view output);

}  // namespace tessarin
