// Engine, POSIX: the primitives of child_process_platform.h. The child runs
// in a process group of its own, which a kill ends as a whole.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "child_end_posix.h"
#include "child_process_platform.h"
#include "command_line.h"
#include "spawn_posix.h"
#include "utf16.h"

namespace tessarin {
namespace {

pid_t pid_of(ProcessHandle process) {
    return static_cast<pid_t>(process);
}

std::vector<std::string> argument_vector(const std::u16string& command) {
    std::vector<std::string> arguments;
    for (const std::u16string& argument : split_command_line(command)) {
        arguments.push_back(system_bytes_from_utf16(argument));
    }
    return arguments;
}

// Where no pidfd can be had, the reader falls back to waiting for the pipe's end.
int watch_for_end(pid_t pid, int read_fd) {
    // Through syscall(): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
    const int watch = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (watch < 0) {
        return -1;
    }
    fcntl(watch, F_SETFD, FD_CLOEXEC);
    if (fcntl(read_fd, F_SETFL, fcntl(read_fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(watch);
        return -1;
    }
    return watch;
}

// Waits until the output has bytes or its end, or the child has ended.
// False once only the child's end remains to be seen.
bool wait_for_output(int fd, int watch_fd) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {watch_fd, POLLIN, 0}};
    while (poll(watched, 2, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return watched[0].revents != 0 || watched[1].revents == 0;
}

}  // namespace

void prepare_platform_for_children() {
    // Ignored SIGCHLD, inherited across exec, makes the kernel reap our
    // children, so their exit status would be lost.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

bool spawn_child_process(const std::u16string& command, PipeHandle read_end, PipeHandle write_end,
                         ErrorOutput error, SpawnedChild& child, std::uint32_t& cause) {
    int spawn_error = 0;
    const pid_t pid = spawn_child(argument_vector(command), static_cast<int>(write_end),
                                  error == ErrorOutput::Discarded, &spawn_error);
    if (pid == 0) {
        cause = static_cast<std::uint32_t>(spawn_error);
        return false;
    }
    child.process = pid;
    child.end_watch = watch_for_end(pid, static_cast<int>(read_end));
    return true;
}

// Kills the whole group so a wrapper's children die too, but only while the
// leader is still our unreaped child: then its pid and group id cannot have
// been reused.
bool kill_child(const SpawnedChild& child) {
    const pid_t pid = pid_of(child.process);
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return false;
    }
    kill(-pid, SIGKILL);
    return info.si_pid == 0;
}

void wait_for_child(const SpawnedChild& child) {
    // Without reaping, so that a kill can still tell the pid is ours.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_of(child.process)), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
}

std::uint32_t reap_child(SpawnedChild& child, bool killed) {
    const pid_t pid = pid_of(child.process);
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (child.end_watch >= 0) {
        close(static_cast<int>(child.end_watch));
        child.end_watch = -1;
    }
    ChildEnd end{ChildEnd::Kind::Unknown, 0, killed};
    if (waited == pid && WIFEXITED(status)) {
        end.kind = ChildEnd::Kind::Exited;
        end.status = WEXITSTATUS(status);
    } else if (waited == pid && WIFSIGNALED(status)) {
        end.kind = ChildEnd::Kind::Signalled;
        end.status = WTERMSIG(status);
    }
    return exit_code_of(end);
}

std::size_t read_child_output(PipeHandle output, const SpawnedChild& child, bool& child_ended,
                              char* buffer, std::size_t size) {
    const int fd = static_cast<int>(output);
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == EAGAIN && child.end_watch >= 0 && !child_ended) {
            // Its bytes are all in the pipe by the time it has ended; read
            // them, then stop even if someone else still holds the pipe.
            child_ended = !wait_for_output(fd, static_cast<int>(child.end_watch));
            continue;
        }
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

}  // namespace tessarin
