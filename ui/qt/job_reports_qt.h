// Qt front end: what the desktop is told about runs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace tessarin {

class MainWindowQt;

// Tells the desktop how runs go: the progress on the launcher icon, and a
// notification when a run ends while none of Tessarin's windows is active.
// The window logic knows nothing of it: its messages and its progress bar
// show a run start, move and end with an exit code.
class DesktopJobReports : public QObject {
public:
    // alsoObserve: another observer of the window's messages, called first.
    explicit DesktopJobReports(std::function<void(unsigned)> alsoObserve = {});
    ~DesktopJobReports() override;

    void attach(MainWindowQt& window);

    // Launcher updates are sent at most this often while a run moves.
    static constexpr int kProgressIntervalMs = 250;

private:
    void onMessage(unsigned message);
    void onProgress(int position);
    void sendProgress();
    void notifyOutcome();

    std::function<void(unsigned)> m_alsoObserve;
    MainWindowQt* m_window = nullptr;
    bool m_running = false;
    double m_progress = 0;
    QElapsedTimer m_sinceLastUpdate;
    QTimer m_pendingUpdate;
};

}  // namespace tessarin
