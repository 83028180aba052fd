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
#include "command_line.h"
#include "fatal_launch.h"
#include "line_assembly.h"
#include "process.h"
#include "spawn_posix.h"
#include "transcode_job.h"
#include "utf16.h"

namespace tessarin {
namespace {

int fd_of(PipeHandle handle) {
    return static_cast<int>(handle);
}
pid_t pid_of(ProcessHandle process) {
    return static_cast<pid_t>(process);
}

std::vector<std::string> argument_vector(const std::u16string& command) {
    std::vector<std::string> arguments;
    for (const std::u16string& argument : split_command_line(command)) {
        arguments.push_back(utf8_from_utf16(argument));
    }
    return arguments;
}

// Kills the whole group so a wrapper's children die too, but only while the
// leader is still our unreaped child: then its pid and group id cannot have
// been reused.
void kill_group_locked(TranscodeJob* job) {
    const pid_t pid = pid_of(job->process);
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return;
    }
    if (info.si_pid == 0) {
        job->terminated_by_request = true;
    }
    kill(-pid, SIGKILL);
}

// Where no pidfd can be had, the reader falls back to waiting for the pipe's end.
PipeHandle watch_for_end(pid_t pid, int output_fd) {
    // Through syscall(): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
    const int watch = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (watch < 0) {
        return kNoPipe;
    }
    fcntl(watch, F_SETFD, FD_CLOEXEC);
    if (fcntl(output_fd, F_SETFL, fcntl(output_fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(watch);
        return kNoPipe;
    }
    return watch;
}

// Waits until the output has bytes or its end, or the transcoder has ended.
// False once only the transcoder's end remains to be seen.
bool wait_for_output(int fd, int ended_fd) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {ended_fd, POLLIN, 0}};
    while (poll(watched, 2, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return watched[0].revents != 0 || watched[1].revents == 0;
}

}  // namespace

void prepare_for_child_processes() {
    // Ignored SIGCHLD, inherited across exec, makes the kernel reap our
    // children, so their exit status would be lost.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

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
        close(fd_of(handle));
        handle = kNoPipe;
    }
}

PipeHandle launch_transcoder(TranscodeJob* job) {
    const pid_t pid = spawn_child(argument_vector(job->main_command.value_or(std::u16string())),
                                  fd_of(job->pipe_write));
    if (pid == 0) {
        fail_transcoder_launch();
    }
    job->process_ended = watch_for_end(pid, fd_of(job->pipe_read));
    {
        std::lock_guard lock(job->process_lock);
        job->process = pid;
        if (job->terminate_requested) {
            kill_group_locked(job);
        }
    }
    close_pipe(job->pipe_write);
    return job->pipe_read;
}

int read_output_line(PipeHandle handle, char* buffer, int limit, PipeHandle ended) {
    bool transcoder_ended = false;
    return assemble_line(buffer, limit, [&](char& byte) {
        for (;;) {
            const ssize_t got = read(fd_of(handle), &byte, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && errno == EAGAIN && ended != kNoPipe && !transcoder_ended) {
                // Its bytes are all in the pipe by the time it has ended; read
                // them, then stop even if someone else still holds the pipe.
                transcoder_ended = !wait_for_output(fd_of(handle), fd_of(ended));
                continue;
            }
            return got == 1;
        }
    });
}

std::uint32_t process_exit_code(TranscodeJob* job) {
    const pid_t pid = pid_of(job->process);
    // Wait without reaping, so terminate can still tell the pid is ours.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard lock(job->process_lock);
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    job->process_reaped = true;
    ChildEnd end{ChildEnd::Kind::Unknown, 0, job->terminated_by_request};
    if (waited == pid && WIFEXITED(status)) {
        end.kind = ChildEnd::Kind::Exited;
        end.status = WEXITSTATUS(status);
    } else if (waited == pid && WIFSIGNALED(status)) {
        end.kind = ChildEnd::Kind::Signalled;
        end.status = WTERMSIG(status);
    }
    return exit_code_of(end);
}

void terminate_process(TranscodeJob* job) {
    std::lock_guard lock(job->process_lock);
    job->terminate_requested = true;
    if (job->process != kNoProcess && !job->process_reaped) {
        kill_group_locked(job);
    }
}

}  // namespace tessarin
