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
// When FAKE_TRANSCODER_STEPS is set, its steps, separated by '|', replace the
// arguments, so the fake can stand in for ffmpeg behind a fixed command line.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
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
        }
    }
    return 0;
}
