// The program as the tests drive it without a user: every box is printed to
// stderr and answered with OK or No, file dialogs are cancelled, and once the
// window runs its state is printed to stdout and it closes. Never installed.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "batch_window_qt.h"
#include "controls_qt.h"
#include "front_end_qt.h"
#include "main_window_qt.h"
#include "resource_ids.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace {

using namespace tessarin;

std::string utf8(std::u16string_view text) {
    return to_qstring(text).toUtf8().toStdString();
}

class PrintingPrompts : public Prompts {
public:
    int messageBox(std::u16string_view text, MessageBoxKind kind) override {
        std::fprintf(stderr, "%s\n", utf8(text).c_str());
        return kind == MessageBoxKind::YesNo ? IDNO : IDOK;
    }
    void withdrawMessageBox(std::u16string_view) override {}
    std::optional<std::u16string> fileDialog(FileDialogKind, std::u16string_view) override {
        return std::nullopt;
    }
    std::vector<std::u16string> openFilesDialog(std::u16string_view) override { return {}; }
    void showInFolder(std::u16string_view) override {}
    void runAboutBox() override {}
};

// Once the folders' scan is in, the list's title and rows; then closes it.
void print_list(BatchWindowQt& window) {
    if (window.logic().isScanning()) {
        // A timer, not a nested loop: the scan's result is posted behind this call.
        QTimer::singleShot(10, &window, [&window] { print_list(window); });
        return;
    }
    std::printf("list shown: %s\n", window.windowTitle().toUtf8().constData());
    for (const BatchRow& row : window.logic().rows()) {
        // The name's own bytes, so that the test can compare them.
        std::printf("row: %s\n", system_bytes_from_utf16(row.input).c_str());
    }
    std::fflush(stdout);
    window.endDialog(0);
}

}  // namespace

int main(int argc, char** argv) {
    PrintingPrompts prompts;
    FrontEndOptions options;
    options.prompts = &prompts;
    options.onShown = [](MainWindowQt& window) {
        auto text = [&window](int id) { return utf8(window.control(id)->text()); };
        std::printf("window shown, transcoder %s\n", utf8(get_transcoder_path()).c_str());
        std::printf("input: %s\noutput: %s\ncodec: %s\ntranscode enabled: %d\n",
                    text(IDC_INPUT_VIDEO).c_str(), text(IDC_OUTPUT_VIDEO).c_str(),
                    text(IDC_AUDIO_CODEC).c_str(),
                    window.control(IDC_TRANSCODE)->isEnabled() ? 1 : 0);
        std::fflush(stdout);
        window.endDialog(0);
    };
    options.onListShown = print_list;
    return tessarin::run_front_end(argc, argv, options);
}
