#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

#include "window_seam.h"

namespace tessarin {

class TessarinWindow;

// Tells the desktop how runs go: the progress on the launcher icon, and a
// notification when a run ends while none of Tessarin's windows is active.
// The window logic knows nothing of it: its messages and its progress bar
// show a run start, move and end, and the box it opens at the end, which
// passes through here on its way to the real prompts, shows the outcome.
class DesktopJobReports : public QObject, public Prompts {
public:
    // alsoObserve: another observer of the window's messages, called first.
    explicit DesktopJobReports(std::function<void(unsigned)> alsoObserve = {});
    ~DesktopJobReports() override;

    // Once the window exists; prompts are the ones that really ask the user.
    void attach(TessarinWindow& window, Prompts& prompts);

    int messageBox(std::u16string_view text, MessageBoxKind kind) override;
    std::optional<std::u16string> fileDialog(FileDialogKind kind,
                                             std::u16string_view filter) override;
    void showInFolder(std::u16string_view path) override;
    void runAboutBox() override;

    // Launcher updates are sent at most this often while a run moves.
    static constexpr int kProgressIntervalMs = 250;

private:
    void onMessage(unsigned message);
    void onProgress(int position);
    void sendProgress();

    std::function<void(unsigned)> m_alsoObserve;
    TessarinWindow* m_window = nullptr;
    Prompts* m_prompts = nullptr;
    bool m_running = false;
    double m_progress = 0;
    QElapsedTimer m_sinceLastUpdate;
    QTimer m_pendingUpdate;
    // Set while the window handles the end of a run.
    bool m_finishing = false;
    bool m_finishedUnseen = false;
};

}  // namespace tessarin
