// Win32 front end: the taskbar button through ITaskbarList3 and FlashWindowEx.
#include "taskbar_win32.h"

namespace tessarin {

// Drives a window's taskbar button through one COM object, held from the first buttonCreated that
// succeeds until the destructor releases it. Until then the progress and error calls do nothing,
// while flash works without it. The registered message number is kept in a static, so the string
// is registered once.
UINT taskbar_button_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

ShellTaskbarButton::~ShellTaskbarButton() {
    if (m_taskbar != nullptr) {
        m_taskbar->Release();
    }
}

void ShellTaskbarButton::buttonCreated(HWND) {
    // The button is made again when Explorer restarts; the list stays good.
    if (m_taskbar != nullptr) {
        return;
    }
    ITaskbarList3* taskbar = nullptr;
    // Needs COM initialised on the calling thread. On failure m_taskbar stays null, so the next
    // buttonCreated tries again.
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar)))) {
        return;
    }
    // A failed object is released here because the destructor only knows m_taskbar.
    if (FAILED(taskbar->HrInit())) {
        taskbar->Release();
        return;
    }
    m_taskbar = taskbar;
}

void ShellTaskbarButton::showProgress(HWND window, int done, int total) {
    if (m_taskbar != nullptr) {
        // SetProgressValue alone would leave an earlier error state showing.
        m_taskbar->SetProgressState(window, TBPF_NORMAL);
        m_taskbar->SetProgressValue(window, static_cast<ULONGLONG>(done),
                                    static_cast<ULONGLONG>(total));
    }
}

void ShellTaskbarButton::showError(HWND window) {
    if (m_taskbar != nullptr) {
        m_taskbar->SetProgressState(window, TBPF_ERROR);
    }
}

void ShellTaskbarButton::clearProgress(HWND window) {
    if (m_taskbar != nullptr) {
        m_taskbar->SetProgressState(window, TBPF_NOPROGRESS);
    }
}

void ShellTaskbarButton::flash(HWND window) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = window;
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
}

}  // namespace tessarin
