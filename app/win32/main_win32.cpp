// Windows program: WinMain, start-up and the main window on Win32.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <optional>
#include <string>
#include <vector>

#include "batch_window_win32.h"
#include "command_line_options_win32.h"
#include "launch_failure_route.h"
#include "library_memory.h"
#include "main_window_win32.h"
#include "prompts_win32.h"
#include "tessarin_app.h"
#include "text_win32.h"
#include "transcoder_location.h"

namespace tessarin {
namespace {

void show_launch_failure_without_window(std::u16string_view message) {
    show_message_box(nullptr, message, MessageBoxKind::Ok);
}

// A GUI program has no console to print to: the help and the command line's
// faults come in a box.
int show_command_line_message(const CommandLineOptions& options) {
    const std::u16string caption = application_name();
    // Help and version carry status 0 and get the information icon; an unknown option carries 2
    // and gets the exclamation mark.
    const UINT icon = options.exitStatus == 0 ? MB_ICONINFORMATION : MB_ICONEXCLAMATION;
    MessageBoxW(nullptr, as_wide(options.message), as_wide(caption), MB_OK | icon);
    return options.exitStatus;
}

class Win32StartUp : public StartUpPlatform {
public:
    Win32StartUp(std::optional<std::u16string> file, std::vector<std::u16string> list)
        : m_file(std::move(file)), m_list(std::move(list)) {}

    std::u16string executablePath() override { return executable_path(); }

    void fatalMessage(std::u16string_view text) override {
        show_message_box(nullptr, text, MessageBoxKind::Ok);
    }

    [[noreturn]] void exitProcess(int status) override { ExitProcess(static_cast<UINT>(status)); }

    int runMainWindow() override {
        // COM and the common control classes are set up before either window is created, on the
        // thread that will run it. InitCommonControlsEx reads dwSize to tell which structure it
        // was given, so it must be filled in.
        CoInitialize(nullptr);
        INITCOMMONCONTROLSEX classes{};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_WIN95_CLASSES;
        InitCommonControlsEx(&classes);
        if (!m_list.empty()) {
            return runListWindow();
        }
        MainWindowWin32 window;
        // Handed over before DoModal, which does not return until the window has closed.
        if (m_file) {
            window.openWhenShown(*m_file);
        }
        // Declared after the window, so it is destroyed before the window that its lambda refers
        // to.
        LaunchFailureWindow launchFailures(window.queue(), [&window](std::u16string_view message) {
            show_message_box(window.window(), message, MessageBoxKind::Ok);
        });
        return static_cast<int>(window.DoModal());
    }

private:
    // Reached with a non-empty list, whose paths the parser has already made absolute.
    int runListWindow() {
        BatchWindowWin32 window;
        window.logic().useLibraryMemory(open_library_memory());
        LaunchFailureWindow launchFailures(window.queue(), [&window](std::u16string_view message) {
            window.ask(message, {u"OK"});
        });
        return static_cast<int>(window.DoModal(m_list));
    }

    std::optional<std::u16string> m_file;
    std::vector<std::u16string> m_list;
};

}  // namespace
}  // namespace tessarin

// Takes the line from GetCommandLineW because WinMain's own argument is narrow text without the
// program's name, and the parser skips the first argument as that name.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const tessarin::CommandLineOptions options =
        tessarin::parse_command_line_options(GetCommandLineW());
    if (!options.start) {
        return tessarin::show_command_line_message(options);
    }
    tessarin::route_launch_failures(tessarin::show_launch_failure_without_window);
    tessarin::Win32StartUp platform(options.file, options.list);
    tessarin::CTessarinApp app;
    app.InitInstance(platform);
    // A run that gets past start-up ends with 0, since InitInstance does not pass on the window's
    // result.
    return 0;
}
