// Engine, POSIX: starting a child process from an argument list.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tessarin {

// Starts arguments[0] (looked up in PATH when it has no slash) with stdin
// from /dev/null, output_fd as stdout, and as stderr too unless
// discard_errors sends that to /dev/null; in a process group of its own, with
// default signal dispositions and an empty signal mask. The child is killed
// when the calling thread ends, so it cannot outlive its reader. Returns the
// pid, or 0 when nothing could be started, with the errno of what failed in
// *error when error is given.
pid_t spawn_child(const std::vector<std::string>& arguments, int output_fd,
                  bool discard_errors = false, int* error = nullptr);

}  // namespace tessarin
