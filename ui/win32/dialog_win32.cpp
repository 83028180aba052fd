// Win32 front end: the dialog procedure, runs and set-up Tessarin's dialogs share.
#include "dialog_win32.h"

#include "taskbar_win32.h"
#include "window_placement_win32.h"

namespace tessarin {

INT_PTR DialogWin32::runModal(int templateId, HWND owner) {
    m_modal = true;
    const INT_PTR result = DialogBoxParamW(instance(), MAKEINTRESOURCEW(templateId), owner,
                                           DialogProc, reinterpret_cast<LPARAM>(this));
    m_window = nullptr;
    windowEnded();
    return result;
}

HWND DialogWin32::createModeless(int templateId) {
    m_modal = false;
    return CreateDialogParamW(instance(), MAKEINTRESOURCEW(templateId), nullptr, DialogProc,
                              reinterpret_cast<LPARAM>(this));
}

void DialogWin32::Destroy() {
    if (m_modal) {
        return;
    }
    if (HWND window = m_window.exchange(nullptr)) {
        DestroyWindow(window);
        windowEnded();
    }
}

void DialogWin32::endWith(int result) {
    m_ended = true;
    m_result = result;
    if (m_modal) {
        EndDialog(m_window, result);
    } else {
        ShowWindow(m_window, SW_HIDE);
    }
}

INT_PTR CALLBACK DialogWin32::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<DialogWin32*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->m_window = dialog;
        self->m_icons.apply(dialog, window_dpi(dialog));
        // Run as administrator, the window would not hear the taskbar otherwise.
        ChangeWindowMessageFilterEx(dialog, taskbar_button_created_message(), MSGFLT_ALLOW,
                                    nullptr);
        self->OnInitDialog(dialog);
        center_window(dialog);
        // True: the system gives the focus to the first tab stop.
        return TRUE;
    }
    auto* self = reinterpret_cast<DialogWin32*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    if (message == WM_DPICHANGED) {
        // The dialog manager scales the window, its controls and fonts.
        self->m_icons.apply(dialog, HIWORD(wParam));
    }
    return self->HandleDialogMessage(message, wParam, lParam);
}

}  // namespace tessarin
