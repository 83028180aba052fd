// Win32 front end: what the taskbar is told about runs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "taskbar_win32.h"
#include "tessarin_dlg.h"
#include "window_seam.h"

namespace tessarin {

// Tells the taskbar how runs go: the progress on the window's button while a
// run goes on, the error state while a failed run's message is open, and a
// flashing button when a run ends behind other windows. The window logic
// knows nothing of it: its messages and its progress bar show a run start,
// move and end with an exit code.
class JobReportsWin32 {
public:
    explicit JobReportsWin32(TaskbarButton& button) : m_button(button) {}

    // Before the window logic's first message: the dialog and its logic.
    void attach(HWND window, const CTessarinDlg& logic) {
        m_window = window;
        m_logic = &logic;
    }
    // The shell's TaskbarButtonCreated: what a run shows so far is sent now.
    void onButtonCreated();
    // A message of the window logic, before its handler runs.
    void onMessage(unsigned message);
    // The progress bar's new position, of 0 to 100.
    void onProgress(int position);
    // One of the window's message boxes has been closed.
    void onBoxClosed();
    // The window is closing.
    void onWindowEnded();

private:
    enum class State { Idle, Running, Failed };

    void show();
    bool inForeground() const;

    TaskbarButton& m_button;
    const CTessarinDlg* m_logic = nullptr;
    HWND m_window = nullptr;
    bool m_buttonReady = false;
    State m_state = State::Idle;
    int m_position = 0;
};

// The window's prompts, passed through, telling the reports when a message
// box has been closed.
class ReportedPrompts : public Prompts {
public:
    ReportedPrompts(Prompts& prompts, JobReportsWin32& reports)
        : m_prompts(prompts), m_reports(reports) {}

    int messageBox(std::u16string_view text, MessageBoxKind kind) override {
        const int answer = m_prompts.messageBox(text, kind);
        m_reports.onBoxClosed();
        return answer;
    }
    std::optional<std::u16string> fileDialog(FileDialogKind kind,
                                             std::u16string_view filter) override {
        return m_prompts.fileDialog(kind, filter);
    }
    std::vector<std::u16string> openFilesDialog(std::u16string_view filter) override {
        return m_prompts.openFilesDialog(filter);
    }
    void showInFolder(std::u16string_view path) override { m_prompts.showInFolder(path); }
    void runAboutBox() override { m_prompts.runAboutBox(); }
    void withdrawMessageBox(std::u16string_view text) override {
        m_prompts.withdrawMessageBox(text);
    }

private:
    Prompts& m_prompts;
    JobReportsWin32& m_reports;
};

}  // namespace tessarin
