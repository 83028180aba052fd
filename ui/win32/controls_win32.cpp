// Win32 front end: child windows as the window seam's controls.
#include "controls_win32.h"

#include <commctrl.h>

#include "text_win32.h"

namespace tessarin {

template <typename Base>
std::u16string Win32WindowControl<Base>::text() const {
    return window_text(m_window);
}

template <typename Base>
void Win32WindowControl<Base>::setText(std::u16string_view text) {
    set_window_text(m_window, text);
}

template <typename Base>
void Win32WindowControl<Base>::setEnabled(bool enabled) {
    // A disabled window cannot keep the focus, and the dialog would be left
    // without one: no key would reach it. The previous tab stop takes it
    // (Transcode's is Cancel).
    if (!enabled && GetFocus() == m_window) {
        SendMessageW(GetParent(m_window), WM_NEXTDLGCTL, TRUE, FALSE);
    }
    EnableWindow(m_window, enabled ? TRUE : FALSE);
}

template class Win32WindowControl<Control>;
template class Win32WindowControl<ProgressControl>;
template class Win32WindowControl<ComboControl>;

void Win32ProgressControl::setRange(int low, int high) {
    SendMessageW(window(), PBM_SETRANGE, 0, MAKELPARAM(low, high));
}

std::pair<int, int> Win32ProgressControl::range() const {
    PBRANGE range{};
    SendMessageW(window(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    return {range.iLow, range.iHigh};
}

void Win32ProgressControl::setPosition(int position) {
    SendMessageW(window(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
    if (m_positionObserver) {
        // The bar's own, held within its range.
        m_positionObserver(static_cast<int>(SendMessageW(window(), PBM_GETPOS, 0, 0)));
    }
}

void Win32ComboControl::addItem(std::u16string_view text) {
    const std::u16string copy(text);
    SendMessageW(window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(as_wide(copy)));
}

void Win32ComboControl::setCurrentIndex(int index) {
    SendMessageW(window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Win32ComboControl::currentIndex() const {
    // CB_ERR, -1, when nothing is selected.
    return static_cast<int>(SendMessageW(window(), CB_GETCURSEL, 0, 0));
}

}  // namespace tessarin
