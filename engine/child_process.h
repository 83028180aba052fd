// Engine: one child process whose standard output and error arrive, joined,
// through one pipe, or its standard output alone. The protocol is written
// once here; each platform supplies the primitives of child_process_platform.h.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "child_process_platform.h"
#include "output_pipe.h"

namespace tessarin {

// Called once at start-up, before any thread exists, so that the exit status
// of every child can be read.
void prepare_for_child_processes();

class ChildProcess {
public:
    ChildProcess() = default;
    // Closes what is still open; a launched child must have been waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Creates the output pipe; false when the system gives none.
    bool openOutput();
    // Starts command, one command line by our quoting rule, hidden, with the
    // pipe as its output. False when nothing could be started, with the
    // system's cause in launchError(). A terminate that came first ends the
    // child at once.
    bool launch(const std::u16string& command, ErrorOutput error = ErrorOutput::WithOutput);
    // Why the last launch failed: errno or GetLastError(); 0 when unknown.
    std::uint32_t launchError() const { return m_launchError; }
    // One line of the child's output, as read_output_line; 0 at its end.
    // Where the platform can watch for the child's end, the output ends then,
    // even if a process the child started still holds the pipe.
    int readLine(char* buffer, int limit);
    // The rest of the child's output, as it comes, up to its end.
    std::string readAll();
    // Up to size bytes of the child's output, as many as have come; 0 at its end.
    std::size_t readSome(char* buffer, std::size_t size);
    // Waits until the child has ended, reaps it and returns its exit code.
    std::uint32_t wait();

    // From any thread, at any time: ends the child unless it has been reaped.
    void terminate();
    bool terminateRequested() const;

    // For tests that look at the child from outside.
    bool hasLaunched() const;
    ProcessHandle process() const;

private:
    // Serialises terminate with the launch and the reap, so that nothing is
    // ever sent to a reaped child or a reused id.
    mutable std::mutex m_lock;
    SpawnedChild m_child;
    bool m_terminateRequested = false;
    bool m_killedByRequest = false;
    bool m_reaped = false;

    PipeHandle m_output = kNoPipe;
    PipeHandle m_outputWriteEnd = kNoPipe;
    bool m_childHasEnded = false;
    std::uint32_t m_launchError = 0;
};

}  // namespace tessarin
