/*
 * Maps how a child ended to an exit code; its own status comes before a requested stop.
 */
#include "exit_code.h"

namespace tessarin {

std::uint32_t exit_code_of(ChildEnd end) {
    if (end.exited) {
        return static_cast<std::uint32_t>(end.status);
    }
    if (end.terminated) {
        return kStoppedExitCode;
    }
    return 128 + static_cast<std::uint32_t>(end.status);
}

}  // namespace tessarin
