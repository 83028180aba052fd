// Win32 front end: the window's DPI and the sizes drawn by hand at it.
#pragma once

#include <windows.h>

namespace tessarin {

// The DPI the window is shown at: its monitor's under per-monitor awareness,
// the system's on systems older than Windows 10 1607.
UINT window_dpi(HWND window);

// GetSystemMetrics at that DPI, such as SM_CXSMICON.
int system_metric_for_dpi(int index, UINT dpi);

// The program's icon IDI_MAIN, drawn for a square of size pixels; the caller
// destroys it.
HICON load_program_icon(int size);

// A window's big and small program icons, drawn for its DPI; owns them.
class ProgramIcons {
public:
    ProgramIcons() = default;
    ~ProgramIcons();
    ProgramIcons(const ProgramIcons&) = delete;
    ProgramIcons& operator=(const ProgramIcons&) = delete;

    // Each icon drawn for its size at dpi: 16 pixels for the small one at
    // 100 %, 24 at 150 %, and 32 and 48 for the big one.
    void apply(HWND window, UINT dpi);
    HICON big() const { return m_big; }

private:
    HICON m_big = nullptr;
    HICON m_small = nullptr;
};

}  // namespace tessarin
