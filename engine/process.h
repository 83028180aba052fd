#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessarin {

struct TranscodeJob;

// Wide enough for a file descriptor or a HANDLE, a pid or a process HANDLE.
using PipeHandle = std::intptr_t;
using ProcessHandle = std::intptr_t;
inline constexpr PipeHandle kNoPipe = -1;
inline constexpr ProcessHandle kNoProcess = 0;

// Both ends close-on-exec; the write end reaches the child only as its
// standard output and standard error.
bool create_output_pipe(PipeHandle& read_end, PipeHandle& write_end);
void close_pipe(PipeHandle& handle);

// Called once at start-up, before any thread exists: undoes what an
// inherited signal disposition would do to our children.
void prepare_for_child_processes();

// Starts the transcoder of job->main_command and returns the pipe's read end.
// Does not return when the transcoder cannot be started.
PipeHandle launch_transcoder(TranscodeJob* job);

// Reads one byte per call until a line end, the limit - 1 bytes or the end
// of the output; stores a terminating zero and returns the count. When given,
// ended is a handle that becomes readable once the transcoder has ended: its
// output then ends with what it wrote, even if another process still holds
// the pipe open.
int read_output_line(PipeHandle handle, char* buffer, int limit, PipeHandle ended = kNoPipe);

// Waits until the transcoder has ended, reaps it and returns its exit code.
std::uint32_t process_exit_code(TranscodeJob* job);

// Kills the transcoder's process group unless it is already reaped.
void terminate_process(TranscodeJob* job);

}  // namespace tessarin
