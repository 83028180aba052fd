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

}  // namespace tessarin
