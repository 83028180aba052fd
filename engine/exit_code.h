// Engine: the exit codes that Tessarin itself gives a job.
#pragma once

#include <cstdint>

namespace tessarin {

// The transcoder's status when the user stopped it.
inline constexpr std::uint32_t kStoppedExitCode = 3;
// The job failed on our side, or the transcoder reported a failure but
// exited with 0.
inline constexpr std::uint32_t kJobFailedExitCode = 1;

}  // namespace tessarin
