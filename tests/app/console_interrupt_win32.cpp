// Test helper, Windows: a user's Ctrl+C in the console, sent once a console
// program's output shows it is busy.
//   console_interrupt.exe TEXT PROGRAM [ARGS...]
// Runs PROGRAM on this console with its output (both streams) copied to this
// one's standard output; once a line holds TEXT, prints "on the console: NAME"
// for each other process attached to the console and sends it a Ctrl+C, which
// reaches every one of them, as the key does. Then prints "left running: N"
// (the ffmpeg.exe and ffprobe.exe processes still there once PROGRAM has
// ended) and exits with PROGRAM's status.
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

// The Ctrl+C is meant for the program; this one only sends it.
BOOL WINAPI let_it_pass(DWORD event) {
    return event == CTRL_C_EVENT ? TRUE : FALSE;
}

void write_out(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

// The names of the other processes attached to this console, sorted, one a line.
std::string others_on_the_console() {
    std::vector<DWORD> ids(64);
    const DWORD count = GetConsoleProcessList(ids.data(), static_cast<DWORD>(ids.size()));
    ids.resize(std::min<std::size_t>(count, ids.size()));
    std::vector<std::string> names;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more != 0;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != GetCurrentProcessId() &&
            std::find(ids.begin(), ids.end(), entry.th32ProcessID) != ids.end()) {
            const std::wstring name(entry.szExeFile);
            names.emplace_back(name.begin(), name.end());
        }
    }
    CloseHandle(snapshot);
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        text += "on the console: " + name + "\n";
    }
    return text;
}

int transcoders_running() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    int count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more != 0;
         more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, L"ffmpeg.exe") == 0 ||
            lstrcmpiW(entry.szExeFile, L"ffprobe.exe") == 0) {
            ++count;
        }
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: console_interrupt.exe TEXT PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    // A console of its own for the Ctrl+C to travel through: Wine gives a
    // program started from a shell without a terminal a stand-in that takes
    // no control events. Its output stays where it was.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    if (AllocConsole() == 0) {
        std::fprintf(stderr, "console_interrupt: no console (%lu)\n", GetLastError());
        return 3;
    }
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, error);
    SetConsoleCtrlHandler(let_it_pass, TRUE);

    const std::wstring wanted_wide(argv[1]);
    const std::string wanted(wanted_wide.begin(), wanted_wide.end());  // ASCII
    std::vector<std::u16string> arguments;
    for (int i = 2; i < argc; ++i) {
        arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    }
    std::u16string command = tessarin::join_command_line(arguments);
    std::vector<wchar_t> command_copy(command.begin(), command.end());
    command_copy.push_back(L'\0');

    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (CreatePipe(&read_end, &write_end, &inheritable, 0) == 0) {
        return 3;
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION information{};
    if (CreateProcessW(nullptr, command_copy.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &information) == 0) {
        std::fprintf(stderr, "console_interrupt: cannot start the program (%lu)\n", GetLastError());
        return 3;
    }
    CloseHandle(write_end);
    CloseHandle(information.hThread);

    std::string line;
    bool sent = false;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
        write_out(std::string(buffer, got));
        for (DWORD i = 0; i < got && !sent; ++i) {
            if (buffer[i] == '\n') {
                line.clear();
                continue;
            }
            line += buffer[i];
            if (line.find(wanted) != std::string::npos) {
                sent = true;
                write_out(others_on_the_console());
                if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == 0) {
                    std::fprintf(stderr, "console_interrupt: no Ctrl+C sent (%lu)\n",
                                 GetLastError());
                }
            }
        }
    }
    CloseHandle(read_end);
    WaitForSingleObject(information.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(information.hProcess, &status);
    CloseHandle(information.hProcess);
    write_out("left running: " + std::to_string(transcoders_running()) + "\n");
    if (!sent) {
        std::fputs("console_interrupt: the text never came\n", stderr);
    }
    return static_cast<int>(status);
}
