#pragma once

#include <cstdint>

namespace tessarin {

// The transcoder's status when the user stopped it.
inline constexpr std::uint32_t kStoppedExitCode = 3;
// The job failed on our side, or the transcoder reported a failure but
// exited with 0.
inline constexpr std::uint32_t kJobFailedExitCode = 1;

struct ChildEnd {
    bool exited;      // else killed by a signal
    int status;       // exit status or signal number
    bool terminated;  // we killed it on request
};

// The one mapping from how a child ended to the job's exit code.
std::uint32_t exit_code_of(ChildEnd end);

}  // namespace tessarin
