// Engine: the primitives each platform supplies to ChildProcess
// (child_process_posix.cpp, child_process_win32.cpp). Only ChildProcess calls
// them; it holds its lock around kill_child and reap_child.
#pragma once

#include <cstdint>
#include <string>

#include "output_pipe.h"

namespace tessarin {

// Wide enough for a pid or a process HANDLE.
using ProcessHandle = std::intptr_t;
inline constexpr ProcessHandle kNoProcess = 0;

struct SpawnedChild {
    ProcessHandle process = kNoProcess;
    // Becomes readable once the child has ended, where the platform has such
    // a handle (a pidfd on Linux); the output can then be ended without
    // waiting for every holder of the pipe.
    std::intptr_t end_watch = -1;
};

void prepare_platform_for_children();

// Where a child's standard error goes.
enum class ErrorOutput {
    WithOutput,  // into the output pipe, joined with its standard output
    Discarded,   // to the null device, so the output is its standard output alone
};

// Starts command with output's write end as its standard output (and
// standard error, as error says); read_end is the end this process reads,
// for the platform to ready for reading together with the end watch. When
// nothing could be started, cause is the system's error (errno,
// GetLastError()).
bool spawn_child_process(const std::u16string& command, PipeHandle read_end, PipeHandle write_end,
                         ErrorOutput error, SpawnedChild& child, std::uint32_t& cause);

// Ends a child that has not been reaped. True when it was still running, so
// that its end is the kill's doing.
bool kill_child(const SpawnedChild& child);

// Blocks until the child has ended, without reaping it.
void wait_for_child(const SpawnedChild& child);

// Reaps an ended child, releases its handles and returns its exit code;
// killed tells that kill_child ended it.
std::uint32_t reap_child(SpawnedChild& child, bool killed);

// Reads up to size bytes of the child's output, at least one; 0 at its end.
// Once the child has ended (child_ended is set then), the bytes already in
// the pipe are read and the output ends.
std::size_t read_child_output(PipeHandle output, const SpawnedChild& child, bool& child_ended,
                              char* buffer, std::size_t size);

}  // namespace tessarin
