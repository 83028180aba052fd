// Windows program: WinMain, start-up and the main window on Win32.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "launch_failure_route.h"
#include "main_window_win32.h"
#include "prompts_win32.h"
#include "tessarin_app.h"
#include "transcoder_location.h"

namespace tessarin {
namespace {

void show_launch_failure_without_window(std::u16string_view message) {
    show_message_box(nullptr, message, MessageBoxKind::Ok);
}

class Win32StartUp : public StartUpPlatform {
public:
    std::u16string executablePath() override { return executable_path(); }

    void fatalMessage(std::u16string_view text) override {
        show_message_box(nullptr, text, MessageBoxKind::Ok);
    }

    [[noreturn]] void exitProcess(int status) override { ExitProcess(static_cast<UINT>(status)); }

    int runMainWindow() override {
        CoInitialize(nullptr);
        INITCOMMONCONTROLSEX classes{};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_WIN95_CLASSES;
        InitCommonControlsEx(&classes);
        MainWindowWin32 window;
        LaunchFailureWindow launchFailures(window.queue(), [&window](std::u16string_view message) {
            show_message_box(window.window(), message, MessageBoxKind::Ok);
        });
        return static_cast<int>(window.DoModal());
    }
};

}  // namespace
}  // namespace tessarin

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    tessarin::route_launch_failures(tessarin::show_launch_failure_without_window);
    tessarin::Win32StartUp platform;
    tessarin::CTessarinApp app;
    app.InitInstance(platform);
    return 0;
}
