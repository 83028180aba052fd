// Engine: the child-process protocol, the same on every platform.
#include "child_process.h"

#include "line_assembly.h"

namespace tessarin {

void prepare_for_child_processes() {
    prepare_platform_for_children();
}

ChildProcess::~ChildProcess() {
    close_pipe(m_output);
    close_pipe(m_outputWriteEnd);
}

bool ChildProcess::openOutput() {
    return create_output_pipe(m_output, m_outputWriteEnd);
}

bool ChildProcess::launch(const std::u16string& command, ErrorOutput error) {
    SpawnedChild child;
    const bool started =
        spawn_child_process(command, m_output, m_outputWriteEnd, error, child, m_launchError);
    // The child holds its own copy; ours would keep the output open forever.
    close_pipe(m_outputWriteEnd);
    if (!started) {
        return false;
    }
    std::lock_guard lock(m_lock);
    m_child = child;
    // A terminate that came before the child was stored found no process and could only leave its
    // request; it is carried out here, under the same lock, so none is lost in between.
    if (m_terminateRequested) {
        m_killedByRequest = kill_child(m_child);
    }
    return true;
}

int ChildProcess::readLine(char* buffer, int limit) {
    // A byte at a time: nothing past the line is taken from the pipe.
    return assemble_line(buffer, limit, [this](char& byte) {
        // A count of 0, the output's end, makes this false: no byte came.
        return read_child_output(m_output, m_child, m_childHasEnded, &byte, 1) == 1;
    });
}

std::string ChildProcess::readAll() {
    std::string output;
    char buffer[16384];
    while (const std::size_t got =
               read_child_output(m_output, m_child, m_childHasEnded, buffer, sizeof buffer)) {
        output.append(buffer, got);
    }
    return output;
}

std::size_t ChildProcess::readSome(char* buffer, std::size_t size) {
    return read_child_output(m_output, m_child, m_childHasEnded, buffer, size);
}

std::uint32_t ChildProcess::wait() {
    // Waits without the lock, so that terminate can still get in and kill a running child. Nothing
    // is reaped yet, so the process handle stays valid for that kill.
    wait_for_child(m_child);
    std::lock_guard lock(m_lock);
    // Set under the lock that also covers the reap, so a later terminate sends nothing to a
    // process that is gone.
    m_reaped = true;
    return reap_child(m_child, m_killedByRequest);
}

void ChildProcess::terminate() {
    std::lock_guard lock(m_lock);
    m_terminateRequested = true;
    // Before the launch there is no process, so only the request is kept. A second call that finds
    // the child already ended does not undo what the first one recorded.
    if (m_child.process != kNoProcess && !m_reaped && kill_child(m_child)) {
        m_killedByRequest = true;
    }
}

bool ChildProcess::terminateRequested() const {
    std::lock_guard lock(m_lock);
    return m_terminateRequested;
}

bool ChildProcess::hasLaunched() const {
    std::lock_guard lock(m_lock);
    return m_child.process != kNoProcess;
}

ProcessHandle ChildProcess::process() const {
    std::lock_guard lock(m_lock);
    return m_child.process;
}

}  // namespace tessarin
