// A stand-in transcoder for cases the real one cannot produce on demand.
// Runs its arguments as a script of steps:
//   out TEXT     write TEXT to stdout ("\r", "\n" and "\\" are unescaped)
//   err TEXT     the same to stderr
//   bytes N C    write N copies of the character C to stdout
//   lines N      write N progress lines as fast as possible
//   sleep MS     sleep for MS milliseconds
//   hang         sleep until killed
//   grandchild   fork a child that keeps the output open and sleeps
//   detach PATH  the same, but the child leaves our process group and session
//                and writes its pid to PATH
//   close        close stdout and stderr
//   signal N     raise signal N
//   pidfile PATH write our pid to PATH
//   exit CODE    exit with CODE
//   exitif TEXT CODE  exit with CODE when an argument of the command line contains TEXT
//   count DIR    mark this process running in DIR (DIR/running.PID) and record
//                how many are running there now (DIR/seen.PID)
//   await DIR N  wait until N processes have been counted in DIR, running or not
//                (10 s at most, then exit 4)
//   uncount DIR  remove this process's mark from DIR
// When FAKE_TRANSCODER_STEPS is set, its steps, separated by '|', replace the
// arguments, so the fake can stand in for ffmpeg behind a fixed command line.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string unescape(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\\' && p[1] != '\0') {
            ++p;
            out += *p == 'r' ? '\r' : *p == 'n' ? '\n' : *p;
        } else {
            out += *p;
        }
    }
    return out;
}

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::string> split_steps(const char* text) {
    std::vector<std::string> steps;
    std::string current;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '|') {
            steps.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    steps.push_back(current);
    return steps;
}

void write_pid(const char* path) {
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%d\n", static_cast<int>(getpid()));
        std::fclose(file);
    }
}

std::string own_mark(const std::string& dir) {
    return dir + "/running." + std::to_string(getpid());
}

// The entries in dir whose names start with prefix.
int entries_in(const std::string& dir, const char* prefix) {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        found += entry.path().filename().string().rfind(prefix, 0) == 0;
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    const std::vector<std::string> command_line = arguments;
    if (const char* steps = std::getenv("FAKE_TRANSCODER_STEPS")) {
        arguments = split_steps(steps);
        arguments.insert(arguments.begin(), argv[0]);
    }
    std::vector<char*> pointers;
    for (auto& argument : arguments)
        pointers.push_back(argument.data());
    argc = static_cast<int>(pointers.size());
    argv = pointers.data();
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (step == "out" || step == "err") {
            write_all(step == "out" ? 1 : 2, unescape(value));
            ++i;
        } else if (step == "bytes") {
            write_all(1, std::string(std::strtoul(value, nullptr, 10), argv[i + 2][0]));
            i += 2;
        } else if (step == "lines") {
            const long count = std::strtol(value, nullptr, 10);
            std::string block;
            for (long n = 0; n < count; ++n) {
                block += "frame=  " + std::to_string(n) +
                         " fps= 48 q=-1.0 size=    2048kB time=00:00:10.00 bitrate=1677.7kbits/s\r";
                if (block.size() > 60000) {
                    write_all(1, block);
                    block.clear();
                }
            }
            write_all(1, block);
            ++i;
        } else if (step == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(value)));
            ++i;
        } else if (step == "hang") {
            for (;;) {
                pause();
            }
        } else if (step == "grandchild") {
            if (fork() == 0) {
                for (;;) {
                    pause();
                }
            }
        } else if (step == "detach") {
            if (fork() == 0) {
                setsid();
                write_pid(value);
                for (;;) {
                    pause();
                }
            }
            ++i;
        } else if (step == "close") {
            close(1);
            close(2);
        } else if (step == "signal") {
            // Sanitizers catch some signals; the default action is what we want.
            std::signal(std::atoi(value), SIG_DFL);
            raise(std::atoi(value));
            ++i;
        } else if (step == "pidfile") {
            write_pid(value);
            ++i;
        } else if (step == "exit") {
            return std::atoi(value);
        } else if (step == "exitif") {
            for (const std::string& argument : command_line) {
                if (argument.find(value) != std::string::npos) {
                    return std::atoi(argv[i + 2]);
                }
            }
            i += 2;
        } else if (step == "count") {
            std::FILE* mark = std::fopen(own_mark(value).c_str(), "w");
            if (mark != nullptr) {
                std::fclose(mark);
            }
            const std::string seen = std::string(value) + "/seen." + std::to_string(getpid());
            if (std::FILE* file = std::fopen(seen.c_str(), "w")) {
                std::fprintf(file, "%d\n", entries_in(value, "running."));
                std::fclose(file);
            }
            ++i;
        } else if (step == "await") {
            const int wanted = std::atoi(argv[i + 2]);
            for (int tries = 0; entries_in(value, "seen.") < wanted; ++tries) {
                if (tries == 1000) {
                    return 4;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            i += 2;
        } else if (step == "uncount") {
            std::remove(own_mark(value).c_str());
            ++i;
        }
    }
    return 0;
}
