// Engine, POSIX: the output pipe of output_pipe.h.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "line_assembly.h"
#include "output_pipe.h"

namespace tessarin {

// Backs the output pipe with plain file descriptors: both ends start close-on-exec, closing one
// resets the caller's handle to kNoPipe, and lines are built from one-byte reads.
bool create_output_pipe(PipeHandle& read_end, PipeHandle& write_end) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    read_end = fds[0];
    write_end = fds[1];
    return true;
}

void close_pipe(PipeHandle& handle) {
    if (handle != kNoPipe) {
        // Retrying close after EINTR could close a reused descriptor.
        close(static_cast<int>(handle));
        handle = kNoPipe;
    }
}

bool read_output_byte(PipeHandle handle, char& byte) {
    for (;;) {
        const ssize_t got = read(static_cast<int>(handle), &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // read returns 0 once every write end is closed and the pipe is empty, so the end of the
        // output and a failed read both give false.
        return got == 1;
    }
}

int read_output_line(PipeHandle handle, char* buffer, int limit) {
    return assemble_line(buffer, limit,
                         [handle](char& byte) { return read_output_byte(handle, byte); });
}

}  // namespace tessarin
