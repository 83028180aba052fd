/*
 * Reports a run's course to the desktop and sits between the window logic and its real prompts.
 * attach() hooks the logic's messages and the progress bar and must come before any prompt call,
 * since these go on through m_prompts. The start message opens a run, bar changes then send
 * throttled launcher updates, and the finish message hides the launcher bar and arms one
 * notification. The first message box opened while that finish is being handled supplies the
 * notification's text.
 */
#include "job_reports_qt.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>

#include "desktop_bus_qt.h"
#include "main_window_qt.h"
#include "qt_controls.h"
#include "resource_ids.h"

namespace tessarin {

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

void DesktopJobReports::attach(TessarinWindow& window, Prompts& prompts) {
    m_window = &window;
    m_prompts = &prompts;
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
        // Stopped before the bar is hidden: a delayed update firing afterwards would send it as
        // visible again.
        m_pendingUpdate.stop();
        // The bar is filled as the run ends, whatever the outcome.
        send_launcher_progress(1.0, false);
        m_finishing = true;
        m_finishedUnseen = QApplication::activeWindow() == nullptr;
        // The handler runs right after this; a box it opens comes before this timer.
        QTimer::singleShot(0, this, [this] { m_finishing = false; });
    }
}

void DesktopJobReports::onProgress(int position) {
    if (!m_running) {
        return;
    }
    m_progress = position / 100.0;
    // With 100 ms gone since the last send, a change waits another 150 ms. Changes during that
    // wait only overwrite m_progress, so the timer sends the newest value.
    const qint64 since =
        m_sinceLastUpdate.isValid() ? m_sinceLastUpdate.elapsed() : kProgressIntervalMs;
    if (since >= kProgressIntervalMs) {
        sendProgress();
    } else if (!m_pendingUpdate.isActive()) {
        m_pendingUpdate.start(static_cast<int>(kProgressIntervalMs - since));
    }
}

void DesktopJobReports::sendProgress() {
    m_pendingUpdate.stop();
    m_sinceLastUpdate.start();
    send_launcher_progress(m_progress, true);
}

int DesktopJobReports::messageBox(std::u16string_view text, MessageBoxKind kind) {
    // The exchange clears the flag at the first box, so a second box from the same ending sends no
    // notification.
    if (std::exchange(m_finishing, false) && m_finishedUnseen) {
        // The window asks its completion question after a success, and shows
        // its failure message otherwise.
        if (kind == MessageBoxKind::YesNo) {
            const QString output = to_qstring(m_window->control(IDC_OUTPUT_VIDEO)->text());
            send_desktop_notification(QStringLiteral("Transcoding complete"),
                                      QFileInfo(output).fileName());
        } else {
            // The first line becomes the title and the rest the body. Without a newline line_end
            // is -1: left(-1) returns the whole text and the body stays empty.
            const QString message = to_qstring(text);
            const qsizetype line_end = message.indexOf(QLatin1Char('\n'));
            send_desktop_notification(message.left(line_end).trimmed(),
                                      line_end < 0 ? QString() : message.mid(line_end + 1));
        }
    }
    return m_prompts->messageBox(text, kind);
}

std::optional<std::u16string> DesktopJobReports::fileDialog(FileDialogKind kind,
                                                            std::u16string_view filter) {
    return m_prompts->fileDialog(kind, filter);
}

void DesktopJobReports::showInFolder(std::u16string_view path) {
    m_prompts->showInFolder(path);
}

void DesktopJobReports::runAboutBox() {
    m_prompts->runAboutBox();
}

}  // namespace tessarin
