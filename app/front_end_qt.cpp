/*
 * Starts the windowed program and answers its start-up code with Qt. run_front_end() reads the
 * arguments and either prints a text and returns, or hands a QtStartUp to CTessarinApp, through
 * which the main window is run. While that window runs, g_window points to it, so a launch failure
 * met on a worker thread can be queued to the window's own thread. Before and after, such a
 * failure goes to standard error.
 */
#include "front_end_qt.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "fatal_launch.h"
#include "given_file_qt.h"
#include "job_reports_qt.h"
#include "main_window_qt.h"
#include "process.h"
#include "program_arguments_qt.h"
#include "qt_controls.h"
#include "qt_prompts.h"
#include "quit_signals_qt.h"
#include "resource_ids.h"
#include "tessarin_app.h"
#include "transcoder_location.h"

namespace tessarin {
namespace {

// Atomic because the worker thread reads it while the window's thread sets and clears it.
std::atomic<TessarinWindow*> g_window{nullptr};

// Runs on the engine's worker thread: the box belongs on the window's thread.
void show_launch_failure(std::u16string_view message) {
    // Read once, so that the test and the call below use the same pointer.
    TessarinWindow* window = g_window;
    const bool shown = window != nullptr && window->queue().send([window, message] {
        window->prompts().messageBox(message, MessageBoxKind::Ok);
    });
    if (!shown) {
        std::fprintf(stderr, "%s\n", to_qstring(message).toUtf8().constData());
    }
}

// A termination signal is an accepted close: open boxes and dialogs give way
// and the window ends, which ends a running job with it.
void end_on_signal(TessarinWindow& window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        // The main window is passed over here, as it is ended last, with IDCANCEL.
        if (dialog != nullptr && dialog != &window && dialog->isVisible()) {
            dialog->reject();
        }
    }
    window.endDialog(IDCANCEL);
}

class QtStartUp : public StartUpPlatform {
public:
    QtStartUp(const FrontEndOptions& options, std::optional<QString> file)
        : m_options(options), m_file(std::move(file)) {}

    std::u16string executablePath() override { return executable_path(); }

    void fatalMessage(std::u16string_view text) override {
        // Prompts given by the caller take the place of the real box.
        if (m_options.prompts != nullptr) {
            m_options.prompts->messageBox(text, MessageBoxKind::Ok);
        } else {
            show_message_box(nullptr, text, MessageBoxKind::Ok);
        }
    }

    // Ends at once, with no destructors or atexit handlers run.
    [[noreturn]] void exitProcess(int status) override { std::_Exit(status); }

    int runMainWindow() override {
        TessarinWindow window(m_options.prompts);
        DesktopJobReports reports;
        reports.attach(window);
        g_window = &window;
        // Declared after the window it refers to, so it is destroyed first.
        QuitSignals quit([&window] { end_on_signal(window); });
        if (m_file) {
            // A zero timer fires once events are handled, which DoModal() below sees to, so the
            // file is opened in a running window. The name is copied into the call.
            QTimer::singleShot(0, &window, [&window, file = *m_file] {
                open_given_file(window.logic(), window.prompts(), file);
            });
        }
        if (m_options.onShown) {
            QTimer::singleShot(0, &window, [&window, this] { m_options.onShown(window); });
        }
        const int result = window.DoModal();
        // Cleared while the window still exists, so no later failure is sent to a destroyed one.
        g_window = nullptr;
        return result;
    }

private:
    // Only a reference: the options must outlive this object, as run_front_end()'s parameter does.
    const FrontEndOptions& m_options;
    std::optional<QString> m_file;
};

}  // namespace

int run_front_end(int argc, char** argv, const FrontEndOptions& options) {
    // Before QApplication starts any thread.
    prepare_for_child_processes();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TESSARIN_VERSION));
    // Needs the QApplication above, which holds the argument list.
    const ProgramArguments arguments = parse_program_arguments(QApplication::arguments());
    if (!arguments.start) {
        std::fputs(arguments.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(arguments.standardError.toLocal8Bit().constData(), stderr);
        return arguments.exitStatus;
    }
    set_fatal_launch_handler(show_launch_failure);
    QtStartUp platform(options, arguments.file);
    CTessarinApp app;
    app.InitInstance(platform);
    return 0;
}

}  // namespace tessarin
