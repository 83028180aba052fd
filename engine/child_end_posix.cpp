// Engine, POSIX: the one mapping from how a child ended to an exit code.
#include "child_end_posix.h"

#include "exit_code.h"

namespace tessarin {

std::uint32_t exit_code_of(ChildEnd end) {
    if (end.kind == ChildEnd::Kind::Exited) {
        return static_cast<std::uint32_t>(end.status);
    }
    if (end.terminated) {
        return kStoppedExitCode;
    }
    if (end.kind == ChildEnd::Kind::Unknown) {
        return kJobFailedExitCode;
    }
    return 128 + static_cast<std::uint32_t>(end.status);
}

}  // namespace tessarin
