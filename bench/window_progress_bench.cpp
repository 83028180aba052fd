// Cost per output line of the window's progress path: the worker's send, the
// handler on the window's thread and its three control updates, with Qt's
// offscreen platform and a fake transcoder printing progress lines flat out.
// Usage: window_progress_bench FAKE_TRANSCODER [LINES]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "main_window_qt.h"
#include "resource_ids.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace {

// Answers nothing and asks nothing, so only the progress path is measured.
class SilentPrompts : public tessarin::Prompts {
public:
    int messageBox(std::u16string_view, tessarin::MessageBoxKind) override { return IDNO; }
    void withdrawMessageBox(std::u16string_view) override {}
    std::optional<std::u16string> fileDialog(tessarin::FileDialogKind,
                                             std::u16string_view) override {
        // Every kind of file dialog gets the same answer, whatever m_next holds when it is asked.
        return m_next;
    }
    std::vector<std::u16string> openFilesDialog(std::u16string_view) override { return {}; }
    void showInFolder(std::u16string_view) override {}
    void runAboutBox() override {}
    std::optional<std::u16string> m_next;
};

}  // namespace

int main(int argc, char** argv) {
    tessarin::prepare_for_child_processes();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FAKE_TRANSCODER [LINES]\n", argv[0]);
        return 2;
    }
    // Set before QApplication is constructed, as Qt picks its platform then. The last argument 0
    // keeps a platform already chosen in the environment, while the 1 below replaces any earlier
    // steps.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const long lines = argc > 2 ? std::atol(argv[2]) : 100000;
    setenv("FAKE_TRANSCODER_STEPS", ("lines|" + std::to_string(lines)).c_str(), 1);
    QApplication application(argc, argv);
    tessarin::set_transcoder_path(tessarin::utf16_from_system_bytes(argv[1]));

    SilentPrompts prompts;
    tessarin::MainWindowQt window(&prompts);
    window.queue().bindToCurrentThread();
    long progress_messages = 0;
    bool finished = false;
    // Set before the job starts, so that no message is missed; finished is what ends the event
    // loop below.
    window.logic().setMessageObserver([&](unsigned message) {
        progress_messages += message == WM_JOB_PROGRESS;
        finished = finished || message == WM_JOB_FINISHED;
    });
    window.logic().OnInitDialog();
    window.show();
    const QString folder = QDir::tempPath();
    // The name has to be in place before OnBrowseInput() asks for it. Nothing here creates the
    // file itself.
    prompts.m_next = (folder + QStringLiteral("/window_progress_bench.mkv")).toStdU16String();
    window.logic().OnBrowseInput();
    // An output left by an earlier run is removed first, so each run starts without one; the
    // prompts would answer any question with IDNO.
    QFile::remove(folder + QStringLiteral("/[Mirelo]window_progress_bench.mkv"));

    QElapsedTimer timer;
    timer.start();
    window.logic().OnTranscode();
    while (!finished) {
        // Sleeps until events arrive instead of spinning, then handles them and looks at finished
        // again.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("progress messages: %ld\n", progress_messages);
    // Divides by the messages that arrived, not by the lines asked for: 100000 messages in 2 s
    // give 20.00 us per line and 50000 lines/s. The time includes starting the transcoder.
    std::printf("total: %.3f s, per line: %.2f us, lines/s: %.0f\n", seconds,
                seconds * 1e6 / static_cast<double>(progress_messages),
                static_cast<double>(progress_messages) / seconds);
    QFile::remove(folder + QStringLiteral("/[Mirelo]window_progress_bench.mkv"));
    return 0;
}
