// Win32 front end: the controls of window_seam.h on child windows.
#pragma once

#include <windows.h>

#include <functional>

#include "window_seam.h"

namespace tessarin {

// Visibility and enabling of any child window; the style bit, not
// IsWindowVisible, so a hidden dialog still reports its controls' own state.
template <typename Base>
class Win32WindowControl : public Base {
public:
    explicit Win32WindowControl(HWND window) : m_window(window) {}
    std::u16string text() const override;
    void setText(std::u16string_view text) override;
    bool isEnabled() const override { return IsWindowEnabled(m_window) != FALSE; }
    void setEnabled(bool enabled) override;
    bool isVisible() const override {
        return (GetWindowLongW(m_window, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    void setVisible(bool visible) override { ShowWindow(m_window, visible ? SW_SHOW : SW_HIDE); }
    HWND window() const { return m_window; }

private:
    HWND m_window;
};

using Win32TextControl = Win32WindowControl<Control>;

// msctls_progress32. Its window text holds the percent text; the bar itself
// does not draw it.
class Win32ProgressControl : public Win32WindowControl<ProgressControl> {
public:
    using Win32WindowControl::Win32WindowControl;
    void setRange(int low, int high) override;
    std::pair<int, int> range() const override;
    void setPosition(int position) override;
    // Told each position the bar takes, for the taskbar.
    void setPositionObserver(std::function<void(int)> observer) {
        m_positionObserver = std::move(observer);
    }

private:
    std::function<void(int)> m_positionObserver;
};

// A drop-down list combo box.
class Win32ComboControl : public Win32WindowControl<ComboControl> {
public:
    using Win32WindowControl::Win32WindowControl;
    void addItem(std::u16string_view text) override;
    void setCurrentIndex(int index) override;
    int currentIndex() const override;
};

}  // namespace tessarin
