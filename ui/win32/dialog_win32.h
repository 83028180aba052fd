// Win32 front end: what each of Tessarin's dialogs does alike, from its
// procedure to its end.
#pragma once

#include <windows.h>

#include <atomic>

#include "dpi_win32.h"

namespace tessarin {

// A dialog template run by an object, which the dialog keeps as its
// DWLP_USER and which sees its messages. The dialog gets the program's icons
// at its DPI, hears its taskbar button even when run as administrator, and
// opens centred.
class DialogWin32 {
public:
    // Posted to the dialog when its window queue has work; any modal loop on
    // the window's thread (message box, file dialog) dispatches it too.
    static constexpr UINT kWakeMessage = WM_APP + 1;

    DialogWin32(const DialogWin32&) = delete;
    DialogWin32& operator=(const DialogWin32&) = delete;

    // Ends and destroys a modeless dialog; a modal one ends by itself.
    void Destroy();

    HWND window() const { return m_window; }
    // Once the dialog has been asked to end, and with what.
    bool ended() const { return m_ended; }
    int result() const { return m_result; }

protected:
    DialogWin32() = default;
    virtual ~DialogWin32() = default;

    // Runs the template modally over owner; returns its result once it has
    // closed and windowEnded() has returned.
    INT_PTR runModal(int templateId, HWND owner);
    // Creates it modeless, for tests that drive it themselves.
    HWND createModeless(int templateId);
    // Ends a modal run with result; a modeless test dialog only hides, and
    // the test destroys it.
    void endWith(int result);

    // The window exists and has its icons; it is centred afterwards.
    virtual void OnInitDialog(HWND dialog) = 0;
    // Every later message, as a dialog procedure answers it. The icons are
    // drawn anew before WM_DPICHANGED reaches it.
    virtual INT_PTR HandleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window is gone: its logic stops and waits for its threads.
    virtual void windowEnded() = 0;

    static HINSTANCE instance() { return GetModuleHandleW(nullptr); }

    // Read by a queue's wake from any thread.
    std::atomic<HWND> m_window{nullptr};
    ProgramIcons m_icons;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    bool m_modal = false;
    bool m_ended = false;
    int m_result = 0;
};

}  // namespace tessarin
