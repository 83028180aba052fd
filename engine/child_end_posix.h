// Engine, POSIX: how a child ended, and the exit code that stands for it.
#pragma once

#include <cstdint>

namespace tessarin {

// How a POSIX child ended, as waitpid tells it.
struct ChildEnd {
    enum class Kind { Exited, Signalled, Unknown };
    Kind kind;
    int status;       // exit status or signal number
    bool terminated;  // we killed it on request
};

// The one mapping from how a child ended to the job's exit code. An end
// that could not be learned is a failure, never success.
std::uint32_t exit_code_of(ChildEnd end);

}  // namespace tessarin
