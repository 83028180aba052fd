// Win32 front end: the window's taskbar button, behind a seam tests can watch.
#pragma once

#include <windows.h>

#include <shobjidl.h>

namespace tessarin {

// What the window shows on its taskbar button. The shell backs it; a test
// records the calls, since Wine's taskbar draws none of it.
class TaskbarButton {
public:
    virtual ~TaskbarButton() = default;
    // The shell has made the window's button (TaskbarButtonCreated): progress
    // may be shown from now on.
    virtual void buttonCreated(HWND window) = 0;
    // The normal, green progress at done of total.
    virtual void showProgress(HWND window, int done, int total) = 0;
    // The error state, red, at the last progress.
    virtual void showError(HWND window) = 0;
    virtual void clearProgress(HWND window) = 0;
    // Flashes the button until the window is activated, if it is not already.
    virtual void flash(HWND window) = 0;
};

// The shell's ITaskbarList3 and FlashWindowEx.
class ShellTaskbarButton : public TaskbarButton {
public:
    ShellTaskbarButton() = default;
    ~ShellTaskbarButton() override;
    ShellTaskbarButton(const ShellTaskbarButton&) = delete;
    ShellTaskbarButton& operator=(const ShellTaskbarButton&) = delete;

    void buttonCreated(HWND window) override;
    void showProgress(HWND window, int done, int total) override;
    void showError(HWND window) override;
    void clearProgress(HWND window) override;
    void flash(HWND window) override;

private:
    ITaskbarList3* m_taskbar = nullptr;
};

// The message the shell sends when it has made a window's taskbar button.
UINT taskbar_button_created_message();

}  // namespace tessarin
