// The fake transcoder for Windows: the same script of steps as
// fake_transcoder.cpp, on the Win32 calls, plus:
//   cmdline PATH  write our whole command line (GetCommandLineW) to PATH as UTF-8
//   pid PATH      write our process id to PATH
//   spawn PATH    start a hanging child of ours, without our handles, that
//                 writes its process id to PATH
// Steps that need POSIX signals do not exist here.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "utf16.h"

namespace {

// A backslash takes the next character with it: r and n become CR and LF, any other character
// stands for itself, and a lone backslash at the very end is kept.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'r' ? '\r' : text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// WriteFile may take only part of the text, so the loop goes on from what is done. A failed or
// empty write drops the rest silently, and the script moves on to its next step.
void write_all(DWORD which, const std::string& text) {
    const HANDLE handle = GetStdHandle(which);
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                       nullptr) ||
            written == 0) {
            return;
        }
        done += written;
    }
}

// The file exists before its text is in it, so whoever polls for the name must still leave time
// for the write. A path that cannot be created is skipped silently.
void write_file(const std::string& path, const std::string& text) {
    const std::u16string name = tessarin::utf16_from_utf8(path);
    const HANDLE file = CreateFileW(std::wstring(name.begin(), name.end()).c_str(), GENERIC_WRITE,
                                    0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Empty pieces are kept, since a step's value may be empty: "out||exit|0" gives "out", "", "exit",
// "0".
std::vector<std::string> split_steps(const std::string& text) {
    std::vector<std::string> steps;
    std::string current;
    for (char c : text) {
        if (c == '|') {
            steps.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    steps.push_back(current);
    return steps;
}

// A child of ours that runs the given steps after our own program name.
void start_child(const std::u16string& steps, bool inherit_handles) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program is quoted here because its path may hold spaces; the steps go in as they are, so
    // the caller quotes them.
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" " + std::wstring(steps.begin(), steps.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information{};
    // CreateProcessW may write into the command line, hence the mutable buffer. With inherited
    // handles the child can hold our output open after we end.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, inherit_handles, 0, nullptr,
                       nullptr, &startup, &information)) {
        // Closing these handles only gives up our hold on the child, which runs on.
        CloseHandle(information.hThread);
        CloseHandle(information.hProcess);
    }
}

}  // namespace

int main() {
    const wchar_t* whole = GetCommandLineW();
    // Kept apart from the arguments, so that cmdline writes the real command line even when
    // FAKE_TRANSCODER_STEPS replaces the steps.
    const std::u16string command_line(whole, whole + wcslen(whole));
    std::vector<std::string> arguments;
    for (const std::u16string& argument : tessarin::split_command_line(command_line)) {
        arguments.push_back(tessarin::utf8_from_utf16(argument));
    }
    if (const char* steps = std::getenv("FAKE_TRANSCODER_STEPS")) {
        const std::string program = arguments.empty() ? std::string() : arguments[0];
        arguments = split_steps(steps);
        // The loop below starts at 1, so the steps from the environment need a program name before
        // them too.
        arguments.insert(arguments.begin(), program);
    }
    const std::size_t count = arguments.size();
    // A value missing at the end reads as empty, so a final "exit" without a code exits with 0.
    auto value = [&](std::size_t i) { return i < count ? arguments[i] : std::string(); };
    for (std::size_t i = 1; i < count; ++i) {
        // Each step skips its own values, so that they are not run as steps. Words that match no
        // step are passed over one by one, which lets cmdline be followed by arbitrary arguments.
        const std::string& step = arguments[i];
        if (step == "out" || step == "err") {
            write_all(step == "out" ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, unescape(value(i + 1)));
            ++i;
        } else if (step == "bytes") {
            const std::string character = value(i + 2);
            write_all(STD_OUTPUT_HANDLE,
                      std::string(std::strtoul(value(i + 1).c_str(), nullptr, 10),
                                  character.empty() ? 'x' : character[0]));
            i += 2;
        } else if (step == "lines") {
            const long lines = std::strtol(value(i + 1).c_str(), nullptr, 10);
            std::string block;
            for (long n = 0; n < lines; ++n) {
                block += "frame=  " + std::to_string(n) +
                         " fps= 48 q=-1.0 size=    2048kB time=00:00:10.00 bitrate=1677.7kbits/s\r";
            }
            write_all(STD_OUTPUT_HANDLE, block);
            ++i;
        } else if (step == "sleep") {
            Sleep(static_cast<DWORD>(std::strtoul(value(i + 1).c_str(), nullptr, 10)));
            ++i;
        } else if (step == "hang") {
            for (;;) {
                Sleep(INFINITE);
            }
        } else if (step == "grandchild") {
            start_child(u"hang", true);
        } else if (step == "spawn") {
            // The child gets "pid PATH hang": it records its own id, then waits to be killed.
            // Quoting keeps a path with spaces one argument.
            start_child(u"pid " +
                            tessarin::quote_argument(tessarin::utf16_from_utf8(value(i + 1))) +
                            u" hang",
                        false);
            ++i;
        } else if (step == "close") {
            // Lets a reader meet the end of the output while this process still runs, as in "close
            // sleep 300 exit 4".
            CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
            CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
        } else if (step == "cmdline") {
            write_file(value(i + 1), tessarin::utf8_from_utf16(command_line));
            ++i;
        } else if (step == "pid" || step == "pidfile") {
            write_file(value(i + 1), std::to_string(GetCurrentProcessId()) + "\n");
            ++i;
        } else if (step == "exit") {
            // strtoul covers all 32 bits: "4294967295" leaves as 0xFFFFFFFF. Steps after this one
            // do not run.
            ExitProcess(static_cast<UINT>(std::strtoul(value(i + 1).c_str(), nullptr, 10)));
        }
    }
    return 0;
}
