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

// Starts command with output's write end as its standard output and standard
// error; read_end is the end this process reads, for the platform to ready
// for reading together with the end watch.
bool spawn_child_process(const std::u16string& command, PipeHandle read_end, PipeHandle write_end,
                         SpawnedChild& child);

// Ends a child that has not been reaped. True when it was still running, so
// that its end is the kill's doing.
bool kill_child(const SpawnedChild& child);

// Blocks until the child has ended, without reaping it.
void wait_for_child(const SpawnedChild& child);

// Reaps an ended child, releases its handles and returns its exit code;
// killed tells that kill_child ended it.
std::uint32_t reap_child(SpawnedChild& child, bool killed);

// Reads one byte of the child's output; false at its end. Once the child has
// ended (child_ended is set then), the bytes already in the pipe are read
// and the output ends.
bool read_child_output_byte(PipeHandle output, const SpawnedChild& child, bool& child_ended,
                            char& byte);

}  // namespace tessarin
