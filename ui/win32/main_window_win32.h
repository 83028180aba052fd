// Win32 front end: the main window, supplying the window seam on Win32.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog_win32.h"
#include "given_file_win32.h"
#include "job_reports_win32.h"
#include "prompts_win32.h"
#include "settings_win32.h"
#include "taskbar_win32.h"
#include "tessarin_dlg.h"
#include "window_queue.h"
#include "window_seam.h"

namespace tessarin {

// The main window on Win32: the dialog template IDD_MAIN, its child windows
// as the window logic's controls, and its message queue served on the
// dialog's thread.
class MainWindowWin32 : public DialogFrame, public DialogWin32 {
public:
    // Posted once the dialog is up, to open the file given at start.
    static constexpr UINT kOpenGivenFileMessage = WM_APP + 2;

    // prompts: nullptr for the system's boxes and dialogs; taskbar: nullptr
    // for the shell's taskbar button.
    explicit MainWindowWin32(Prompts* prompts = nullptr, TaskbarButton* taskbar = nullptr);
    ~MainWindowWin32() override;
    MainWindowWin32(const MainWindowWin32&) = delete;
    MainWindowWin32& operator=(const MainWindowWin32&) = delete;

    // Runs the dialog modally; returns its result once it has closed and no
    // job thread can reach it any more.
    INT_PTR DoModal();
    // Creates the dialog modeless, for tests that drive it themselves.
    HWND Create();

    Control* control(int id) override;
    void endDialog(int result) override;
    void openList(const std::vector<std::u16string>& paths) override;

    // The file from the command line, opened as soon as the window is shown.
    void openWhenShown(std::u16string path) { m_givenFile = std::move(path); }
    // What a dropped or chosen list opens; by default the list window, modally.
    void setListOpener(std::function<void(const std::vector<std::u16string>&)> opener) {
        m_openList = std::move(opener);
    }
    // Sees every message of the window logic, after the taskbar's reports.
    void setMessageObserver(std::function<void(unsigned)> observer) {
        m_messageObserver = std::move(observer);
    }

    CTessarinDlg& logic() { return *m_dlg; }
    WindowQueue& queue() { return m_queue; }

private:
    void OnInitDialog(HWND dialog) override;
    INT_PTR HandleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void windowEnded() override { m_dlg->OnWindowEnded(); }
    bool OnCommand(WPARAM wParam);
    void OnDropFiles(HDROP drop);
    void OnPaint();

    std::unique_ptr<Win32Prompts> m_ownPrompts;
    Prompts* m_prompts;
    std::unique_ptr<ShellTaskbarButton> m_ownTaskbar;
    std::map<int, std::unique_ptr<Control>> m_controls;
    std::optional<std::u16string> m_givenFile;
    std::function<void(const std::vector<std::u16string>&)> m_openList;
    std::function<void(unsigned)> m_messageObserver;
    JobReportsWin32 m_reports;
    ReportedPrompts m_reportedPrompts;
    WindowQueue m_queue;
    RegistrySettingsStore m_settings;
    Win32PathQuestions m_paths;
    std::unique_ptr<CTessarinDlg> m_dlg;
};

}  // namespace tessarin
