#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_code.h"
#include "fatal_launch.h"
#include "process.h"
#include "transcode_job.h"
#include "utf16.h"

extern char** environ;

namespace tessarin {
namespace {

int fd_of(PipeHandle handle) { return static_cast<int>(handle); }
pid_t pid_of(ProcessHandle process) { return static_cast<pid_t>(process); }

// Owns the spawn attributes so every exit path releases them.
class SpawnSetup {
public:
    explicit SpawnSetup(int output_fd) {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        m_ok = posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               posix_spawn_file_actions_adddup2(&m_actions, output_fd, 1) == 0 &&
               posix_spawn_file_actions_adddup2(&m_actions, output_fd, 2) == 0;
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        m_ok = m_ok && posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 &&
               posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
               posix_spawnattr_setpgroup(&m_attributes, 0) == 0 &&
               posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP |
                                                           POSIX_SPAWN_SETSIGDEF |
                                                           POSIX_SPAWN_SETSIGMASK) == 0;
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0 when nothing could be started.
    pid_t spawn(const std::vector<std::string>& arguments) {
        if (!m_ok || arguments.empty()) {
            return 0;
        }
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &m_actions, &m_attributes, argv.data(), environ) != 0) {
            return 0;
        }
        return pid;
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    bool m_ok = false;
};

std::vector<std::string> argument_vector(const std::u16string& command) {
    std::vector<std::string> arguments;
    for (const std::u16string& argument : split_command_line(command)) {
        arguments.push_back(utf8_from_utf16(argument));
    }
    return arguments;
}

// Kills the whole group so a wrapper's children die too. An unreaped leader
// keeps its pid and group id from being reused.
void kill_group_locked(TranscodeJob* job) {
    const pid_t pid = pid_of(job->process);
    siginfo_t info{};
    const bool still_running =
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == 0;
    if (still_running) {
        job->terminated_by_request = true;
    }
    kill(-pid, SIGKILL);
}

}  // namespace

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
    pid_t pid = 0;
    {
        SpawnSetup setup(fd_of(job->pipe_write));
        pid = setup.spawn(argument_vector(job->main_command.value_or(std::u16string())));
    }
    if (pid == 0) {
        fail_transcoder_launch();
    }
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

int read_output_line(PipeHandle handle, char* buffer, int limit) {
    int count = 0;
    while (count < limit - 1) {
        char byte = 0;
        ssize_t got = 0;
        do {
            got = read(fd_of(handle), &byte, 1);
        } while (got < 0 && errno == EINTR);
        if (got != 1) {
            break;
        }
        buffer[count++] = byte;
        if (byte == '\r' || byte == '\n') {
            break;
        }
    }
    buffer[count] = '\0';
    return count;
}

std::uint32_t process_exit_code(TranscodeJob* job) {
    const pid_t pid = pid_of(job->process);
    // Wait without reaping, so terminate can still tell the pid is ours.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard lock(job->process_lock);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    job->process_reaped = true;
    const bool exited = WIFEXITED(status);
    return exit_code_of(ChildEnd{exited, exited ? WEXITSTATUS(status) : WTERMSIG(status),
                                 job->terminated_by_request});
}

void terminate_process(TranscodeJob* job) {
    std::lock_guard lock(job->process_lock);
    job->terminate_requested = true;
    if (job->process != kNoProcess && !job->process_reaped) {
        kill_group_locked(job);
    }
}

}  // namespace tessarin
