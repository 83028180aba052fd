/*
 * WinMain registers the launch-failure handler, then lets InitInstance drive start-up through
 * Win32StartUp, whose last step builds the window and runs its modal loop. While that loop runs,
 * g_window points at the window, so a failure reported from another thread can be handed to the
 * window's queue. Without a window, or when the queue does not take the call, the box appears with
 * no owner.
 */
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <atomic>

#include "fatal_launch.h"
#include "main_window_win32.h"
#include "prompts_win32.h"
#include "tessarin_app.h"
#include "transcoder_location.h"

namespace tessarin {
namespace {

std::atomic<TessarinWindow*> g_window{nullptr};

// Runs on the engine's worker thread: the box belongs to the window's thread,
// which keeps serving the queue while it shows.
void show_launch_failure(std::u16string_view message) {
    // One load into a local, so the null test and the lambda use the same pointer even if g_window
    // changes in between.
    TessarinWindow* window = g_window;
    const bool shown = window != nullptr && window->queue().send([window, message] {
        show_message_box(window->window(), message, MessageBoxKind::Ok);
    });
    if (!shown) {
        show_message_box(nullptr, message, MessageBoxKind::Ok);
    }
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
        TessarinWindow window;
        // Cleared again once DoModal returns, before the window is destroyed.
        g_window = &window;
        const INT_PTR result = window.DoModal();
        g_window = nullptr;
        return static_cast<int>(result);
    }
};

}  // namespace
}  // namespace tessarin

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    tessarin::set_fatal_launch_handler(tessarin::show_launch_failure);
    tessarin::Win32StartUp platform;
    tessarin::CTessarinApp app;
    app.InitInstance(platform);
    return 0;
}
