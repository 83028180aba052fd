// Engine, POSIX: starting a child without a shell, as the process backend needs it.
#include "spawn_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace tessarin {
namespace {

// Resolved before fork: between fork and exec only async-signal-safe calls.
std::string program_path(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return program;
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string::npos) {
            return program;
        }
        start = end + 1;
    }
}

// Keeps fd clear of 0, 1 and 2, which the child is about to overwrite.
int above_standard_fds(int fd) {
    return fd > 2 ? fd : fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

[[noreturn]] void write_errno_and_exit(int report_fd) {
    const int error = errno;
    while (write(report_fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
}

[[noreturn]] void exec_child(const char* path, char* const* argv, int output_fd,
                             bool discard_errors, int report_fd, pid_t parent) {
    output_fd = above_standard_fds(output_fd);
    report_fd = above_standard_fds(report_fd);
    if (output_fd < 0 || report_fd < 0 || setpgid(0, 0) != 0 ||
        prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        write_errno_and_exit(report_fd);
    }
    // The parent may have died before the death signal was armed.
    if (getppid() != parent) {
        _exit(127);
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        sigaction(signal_number, &default_action, nullptr);
    }
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(output_fd, 1) < 0 ||
        dup2(discard_errors ? null_fd : output_fd, 2) < 0) {
        write_errno_and_exit(report_fd);
    }
    if (null_fd > 2) {
        close(null_fd);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, argv, environ);
    write_errno_and_exit(report_fd);
}

// Blocks every signal on this thread while in scope, so no handler of ours
// runs in the child before its dispositions are reset.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &m_previous);
    }
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t m_previous;
};

}  // namespace

pid_t spawn_child(const std::vector<std::string>& arguments, int output_fd, bool discard_errors,
                  int* error) {
    int ignored = 0;
    int& cause = error != nullptr ? *error : ignored;
    cause = 0;
    if (arguments.empty()) {
        cause = ENOENT;
        return 0;
    }
    const std::string path = program_path(arguments[0]);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        cause = errno;
        return 0;
    }
    const pid_t parent = getpid();
    pid_t pid = -1;
    {
        AllSignalsBlocked blocked;
        pid = fork();
        cause = pid < 0 ? errno : 0;
        if (pid == 0) {
            close(report[0]);
            exec_child(path.c_str(), argv.data(), output_fd, discard_errors, report[1], parent);
        }
    }
    close(report[1]);
    int child_error = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &child_error, sizeof child_error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (pid < 0) {
        return 0;
    }
    if (got != 0) {
        cause = got == static_cast<ssize_t>(sizeof child_error) ? child_error : EIO;
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return 0;
    }
    return pid;
}

}  // namespace tessarin
