// Linux program: start-up on Qt, the main window and the desktop reports.
#include "front_end_qt.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "batch_window_qt.h"
#include "child_process.h"
#include "command_line_options_qt.h"
#include "controls_qt.h"
#include "given_file_qt.h"
#include "job_reports_qt.h"
#include "launch_failure_route.h"
#include "library_memory.h"
#include "main_window_qt.h"
#include "prompts_qt.h"
#include "quit_signals_qt.h"
#include "resource_ids.h"
#include "tessarin_app.h"
#include "transcoder_location.h"
#include "utf16.h"

namespace tessarin {
namespace {

void print_launch_failure(std::u16string_view message) {
    std::fprintf(stderr, "%s\n", to_qstring(message).toUtf8().constData());
}

// A termination signal is an accepted close: open boxes and dialogs give way
// and the window ends, which ends a running job with it.
void end_on_signal(QDialog& window) {
    // Rejects the other visible dialogs first; the given window is left out here and ended last,
    // with IDCANCEL. Top-level widgets that are no dialogs fail the cast and are skipped.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog != &window && dialog->isVisible()) {
            dialog->reject();
        }
    }
    window.done(IDCANCEL);
}

class QtStartUp : public StartUpPlatform {
public:
    // Keeps a reference to options, not a copy, so the caller's object has to outlive this one;
    // the one passed to run_front_end does.
    QtStartUp(const FrontEndOptions& options, std::optional<QString> file, QStringList list)
        : m_options(options), m_file(std::move(file)), m_list(std::move(list)) {}

    std::u16string executablePath() override { return executable_path(); }

    void fatalMessage(std::u16string_view text) override {
        if (m_options.prompts != nullptr) {
            m_options.prompts->messageBox(text, MessageBoxKind::Ok);
        } else {
            show_message_box(nullptr, text, MessageBoxKind::Ok);
        }
    }

    // _Exit ends the process without unwinding the stack or running atexit handlers and static
    // destructors, so the QApplication living in run_front_end is not destroyed on this path.
    [[noreturn]] void exitProcess(int status) override { std::_Exit(status); }

    int runMainWindow() override {
        // The parser fills either the list or the file, never both, so this test alone picks the
        // window.
        if (!m_list.isEmpty()) {
            return runListWindow();
        }
        // Declared before the objects that refer to it: locals are destroyed in reverse, so the
        // signal and launch-failure hooks go before the window does.
        MainWindowQt window(m_options.prompts);
        DesktopJobReports reports;
        reports.attach(window);
        LaunchFailureWindow launchFailures(window.queue(), [&window](std::u16string_view message) {
            window.prompts().messageBox(message, MessageBoxKind::Ok);
        });
        QuitSignals quit([&window] { end_on_signal(window); });
        // A zero timer waits for the event loop, which starts inside DoModal, so the file is
        // opened in a running window. The name is copied into the lambda, and the call is dropped
        // should the window be destroyed first.
        if (m_file) {
            QTimer::singleShot(0, &window, [&window, file = *m_file] {
                window.logic().OpenGivenPaths({from_qstring(file)});
            });
        }
        if (m_options.onShown) {
            QTimer::singleShot(0, &window, [&window, this] { m_options.onShown(window); });
        }
        return window.DoModal();
    }

private:
    int runListWindow() {
        BatchWindowQt window;
        window.logic().useLibraryMemory(open_library_memory());
        LaunchFailureWindow launchFailures(window.queue(), [&window](std::u16string_view message) {
            window.ask(message, {u"OK"});
        });
        QuitSignals quit([&window] { end_on_signal(window); });
        if (m_options.onListShown) {
            QTimer::singleShot(0, &window, [&window, this] { m_options.onListShown(window); });
        }
        std::vector<std::u16string> paths;
        for (const QString& path : absolute_paths(m_list)) {
            paths.push_back(from_qstring(path));
        }
        return window.run(paths);
    }

    const FrontEndOptions& m_options;
    std::optional<QString> m_file;
    QStringList m_list;
};

}  // namespace

// Copies the arguments before QApplication is built, since its constructor may take its own
// options out of argc and argv.
int run_front_end(int argc, char** argv, const FrontEndOptions& options) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // As bytes: a name that is no UTF-8 keeps them, as escapes.
        arguments.append(to_qstring(utf16_from_system_bytes(argv[i])));
    }
    const CommandLineOptions commandLine = parse_command_line_options(arguments);
    // Only one of the two texts is filled; printing the empty one writes nothing.
    if (!commandLine.start) {
        std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
        return commandLine.exitStatus;
    }
    // Before QApplication starts any thread.
    prepare_for_child_processes();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TESSARIN_VERSION));
    // Docks and Wayland compositors find the desktop entry, and its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tessarin.Tessarin"));
    route_launch_failures(print_launch_failure);
    QtStartUp platform(options, commandLine.file, commandLine.list);
    CTessarinApp app;
    app.InitInstance(platform);
    // Reached once the window has closed, whatever its run returned; a missing transcoder ends the
    // process with status 1 inside InitInstance.
    return 0;
}

}  // namespace tessarin
