// Qt front end: launcher progress and the end-of-run notification.
#include "job_reports_qt.h"

#include <QApplication>
#include <QProgressBar>

#include "controls_qt.h"
#include "desktop_bus_qt.h"
#include "display_text.h"
#include "exit_code.h"
#include "main_window_qt.h"
#include "path_helpers.h"
#include "resource_ids.h"

namespace tessarin {

// Follows a run through the window's messages and progress bar, and passes it on to the desktop.
// attach() hooks up both sources; onMessage() then opens and closes a run with m_running, and
// onProgress() ignores positions outside one. Updates are thinned out: m_sinceLastUpdate dates the
// last one sent, and the single-shot m_pendingUpdate delivers the newest position that came too
// early.
DesktopJobReports::DesktopJobReports(std::function<void(unsigned)> alsoObserve)
    : m_alsoObserve(std::move(alsoObserve)) {
    m_pendingUpdate.setSingleShot(true);
    connect(&m_pendingUpdate, &QTimer::timeout, this, [this] { sendProgress(); });
}

DesktopJobReports::~DesktopJobReports() {
    if (m_running) {
        // The window ended during a run.
        send_launcher_progress(m_progress, false);
    }
}

void DesktopJobReports::attach(MainWindowQt& window) {
    m_window = &window;
    window.logic().setMessageObserver([this](unsigned message) { onMessage(message); });
    auto* bar = static_cast<QProgressBar*>(window.widget(IDC_PROGRESS));
    connect(bar, &QProgressBar::valueChanged, this, [this](int position) { onProgress(position); });
}

void DesktopJobReports::onMessage(unsigned message) {
    if (m_alsoObserve) {
        m_alsoObserve(message);
    }
    if (message == WM_JOB_STARTED) {
        m_running = true;
        m_progress = 0;
        sendProgress();
    } else if (message == WM_JOB_FINISHED && m_running) {
        m_running = false;
        // An update still held back would fire after the final one and make the progress visible
        // again.
        m_pendingUpdate.stop();
        // The bar is filled as the run ends, whatever the outcome.
        send_launcher_progress(1.0, false);
        if (QApplication::activeWindow() == nullptr) {
            notifyOutcome();
        }
    }
}

void DesktopJobReports::onProgress(int position) {
    if (!m_running) {
        return;
    }
    // Stored even when nothing is sent now, so the pending timer sends the newest value. Position
    // 45 becomes 0.45.
    m_progress = position / 100.0;
    // Before the first update the clock is not running; counting that as a full interval sends at
    // once.
    const qint64 since =
        m_sinceLastUpdate.isValid() ? m_sinceLastUpdate.elapsed() : kProgressIntervalMs;
    if (since >= kProgressIntervalMs) {
        sendProgress();
    } else if (!m_pendingUpdate.isActive()) {
        // Waits only for the rest of the interval: 100 ms after the last update, the timer runs
        // 150 ms.
        m_pendingUpdate.start(static_cast<int>(kProgressIntervalMs - since));
    }
}

void DesktopJobReports::sendProgress() {
    m_pendingUpdate.stop();
    m_sinceLastUpdate.start();
    send_launcher_progress(m_progress, true);
}

// A stopped run needs no word; the user stopped it.
void DesktopJobReports::notifyOutcome() {
    const std::uint32_t exit_code = m_window->logic().lastExitCode();
    if (exit_code == 0) {
        // The display form: the name may hold any bytes, and a newline.
        const std::u16string name = file_name_of_path(m_window->logic().lastOutputPath());
        send_desktop_notification(QStringLiteral("Transcoding complete"),
                                  to_qstring(display_text(name)));
    } else if (exit_code != kStoppedExitCode) {
        const QString message = to_qstring(kJobFailureMessage);
        // The first line becomes the title and what follows it the body.
        const qsizetype line_end = message.indexOf(QLatin1Char('\n'));
        send_desktop_notification(message.left(line_end).trimmed(), message.mid(line_end + 1));
    }
}

}  // namespace tessarin
