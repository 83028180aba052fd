// Win32 front end: taskbar progress and the flash at the end of a run.
#include "job_reports_win32.h"

#include "exit_code.h"
#include "resource_ids.h"

namespace tessarin {
namespace {

constexpr int kProgressTotal = 100;

}  // namespace

void JobReportsWin32::onButtonCreated() {
    m_buttonReady = true;
    m_button.buttonCreated(m_window);
    if (m_state != State::Idle) {
        show();
    }
}

void JobReportsWin32::onMessage(unsigned message) {
    if (message == WM_JOB_STARTED) {
        m_state = State::Running;
        m_position = 0;
        show();
    } else if (message == WM_JOB_FINISHED && m_state == State::Running && m_logic != nullptr) {
        const std::uint32_t exit_code = m_logic->lastExitCode();
        m_state = exit_code == 0 || exit_code == kStoppedExitCode ? State::Idle : State::Failed;
        show();
        // Before the window's own box opens, which may take the foreground.
        // A stopped run needs no word; the user stopped it.
        if (exit_code != kStoppedExitCode && !inForeground()) {
            m_button.flash(m_window);
        }
    }
}

void JobReportsWin32::onProgress(int position) {
    if (m_state == State::Running && position != m_position) {
        m_position = position;
        show();
    }
}

void JobReportsWin32::onBoxClosed() {
    // The failed run's message has been read.
    if (m_state == State::Failed) {
        m_state = State::Idle;
        show();
    }
}

void JobReportsWin32::onWindowEnded() {
    if (m_state != State::Idle) {
        m_state = State::Idle;
        show();
    }
}

void JobReportsWin32::show() {
    if (!m_buttonReady || m_window == nullptr) {
        return;
    }
    switch (m_state) {
        case State::Idle:
            m_button.clearProgress(m_window);
            break;
        case State::Running:
            m_button.showProgress(m_window, m_position, kProgressTotal);
            break;
        case State::Failed:
            m_button.showError(m_window);
            break;
    }
}

// The window, or a box or dialog it owns, is the one the user works in.
bool JobReportsWin32::inForeground() const {
    HWND foreground = GetForegroundWindow();
    return foreground != nullptr &&
           (foreground == m_window || GetAncestor(foreground, GA_ROOTOWNER) == m_window);
}

}  // namespace tessarin
