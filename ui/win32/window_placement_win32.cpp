// Win32 front end: placing dialogs on the screen.
#include "window_placement_win32.h"

namespace tessarin {

// Moves a dialog, without resizing or activating it, to the middle of its visible owner or else of
// the monitor's work area, then holds its top left corner on screen.
void center_window(HWND window) {
    RECT own{};
    GetWindowRect(window, &own);
    RECT area{};
    HWND owner = GetWindow(window, GW_OWNER);
    // A minimised owner's rectangle lies off the screen, so it can't serve as the area.
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) {
        GetWindowRect(owner, &area);
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // An area from 100 to 900 and a width of 300 give 100 + (800 - 300) / 2 = 350.
    int x = area.left + ((area.right - area.left) - width) / 2;
    int y = area.top + ((area.bottom - area.top) - height) / 2;
    // Keep the title bar reachable on a small screen.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    if (x < monitor.rcWork.left)
        x = monitor.rcWork.left;
    if (y < monitor.rcWork.top)
        y = monitor.rcWork.top;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tessarin
