// Engine: the pipe that carries a child's output, and reading it by lines.
// Implemented once per platform (output_pipe_posix.cpp, output_pipe_win32.cpp).
#pragma once

#include <cstdint>

namespace tessarin {

// Wide enough for a file descriptor or a HANDLE.
using PipeHandle = std::intptr_t;
inline constexpr PipeHandle kNoPipe = -1;

// Neither end is inherited by a child except as its standard output and
// standard error.
bool create_output_pipe(PipeHandle& read_end, PipeHandle& write_end);
void close_pipe(PipeHandle& handle);

// Reads one byte; false at the end of the output.
bool read_output_byte(PipeHandle handle, char& byte);

// Reads one byte per call until a line end, the limit - 1 bytes or the end
// of the output; stores a terminating zero and returns the count.
int read_output_line(PipeHandle handle, char* buffer, int limit);

}  // namespace tessarin
