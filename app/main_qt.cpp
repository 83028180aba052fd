/*
 * Starts the windowed program with Qt, without reading arguments of its own. main() sets the
 * handler for launch failures and passes a QtStartUp to CTessarinApp, which runs the main window
 * through it. g_window is set just while that window runs; a failure reported from the worker
 * thread is queued to it, or printed to standard error when there is no window to take it.
 */
#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "fatal_launch.h"
#include "main_window_qt.h"
#include "process.h"
#include "qt_controls.h"
#include "qt_prompts.h"
#include "tessarin_app.h"
#include "transcoder_location.h"
#include "transcoder_path.h"

namespace tessarin {
namespace {

std::atomic<TessarinWindow*> g_window{nullptr};

// Runs on the engine's worker thread: the box belongs on the window's thread.
void show_launch_failure(std::u16string_view message) {
    TessarinWindow* window = g_window;
    const bool shown = window != nullptr && window->queue().send([window, message] {
        show_message_box(window, message, MessageBoxKind::Ok);
    });
    if (!shown) {
        std::fprintf(stderr, "%s\n", to_qstring(message).toUtf8().constData());
    }
}

class QtStartUp : public StartUpPlatform {
public:
    std::u16string executablePath() override { return executable_path(); }

    void fatalMessage(std::u16string_view text) override {
        show_message_box(nullptr, text, MessageBoxKind::Ok);
    }

    // Skips destructors and atexit handlers.
    [[noreturn]] void exitProcess(int status) override { std::_Exit(status); }

    int runMainWindow() override {
        TessarinWindow window;
        g_window = &window;
        // Being set is enough, even to an empty value.
        if (qEnvironmentVariableIsSet("TESSARIN_EXIT_AFTER_SHOW")) {
            // Proves an unattended start got as far as the window.
            QTimer::singleShot(0, &window, [&window] {
                std::printf("window shown, transcoder %s\n",
                            to_qstring(get_transcoder_path()).toUtf8().constData());
                // Output to a pipe is buffered, and an exit through std::_Exit() might not write
                // it out.
                std::fflush(stdout);
                window.endDialog(0);
            });
        }
        const int result = window.DoModal();
        // Cleared before the window is destroyed on return.
        g_window = nullptr;
        return result;
    }
};

}  // namespace
}  // namespace tessarin

int main(int argc, char** argv) {
    // Before QApplication starts any thread.
    tessarin::prepare_for_child_processes();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TESSARIN_VERSION));
    tessarin::set_fatal_launch_handler(tessarin::show_launch_failure);
    tessarin::QtStartUp platform;
    tessarin::CTessarinApp app;
    app.InitInstance(platform);
    return 0;
}
