// Command-line program, Windows: the console (UTF-16 to a console, UTF-8 when
// redirected) and its control events.
#include <windows.h>

#include <atomic>

#include "console.h"
#include "utf16.h"

namespace tessarin {
namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_output_closed{false};
HANDLE g_handled = nullptr;  // set once the program has finished after an interruption

BOOL WINAPI note_interruption(DWORD event) {
    g_interrupted = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: give the program the few
        // seconds Windows allows to stop its conversions.
        if (g_handled != nullptr) {
            WaitForSingleObject(g_handled, 4000);
        }
    }
    return TRUE;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void write_to(DWORD which, std::string_view text) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) {
        return;
    }
    if (is_console(handle)) {
        const std::u16string wide = utf16_from_utf8(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ==
            0) {
            // The reader of a pipe has gone: heard as an interruption. Wine
            // says ERROR_PIPE_NOT_CONNECTED where Windows says ERROR_NO_DATA.
            const DWORD error = GetLastError();
            if (which == STD_OUTPUT_HANDLE &&
                (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
                 error == ERROR_PIPE_NOT_CONNECTED)) {
                g_output_closed = true;
            }
            return;
        }
        if (written == 0) {
            return;
        }
        text.remove_prefix(written);
    }
}

}  // namespace

bool output_is_live_terminal() {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) {
        return false;
    }
    // The display moves the cursor with escape sequences, which a console
    // follows once asked to.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

int output_width() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0) {
        return info.srWindow.Right - info.srWindow.Left + 1;
    }
    return 80;
}

void write_output(std::string_view text) {
    write_to(STD_OUTPUT_HANDLE, text);
}

void write_error(std::string_view text) {
    write_to(STD_ERROR_HANDLE, text);
}

void catch_interruptions() {
    g_handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(note_interruption, TRUE);
}

bool interrupted() {
    return g_interrupted || g_output_closed;
}

bool output_closed() {
    return g_output_closed;
}

void interruption_handled() {
    if (g_handled != nullptr) {
        SetEvent(g_handled);
    }
}

}  // namespace tessarin
