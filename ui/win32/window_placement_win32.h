// Win32 front end: where a dialog opens.
#pragma once

#include <windows.h>

namespace tessarin {

// Centres a dialog over its owner, or on the work area of its monitor when
// it has none (a template placed at 0, 0 asks for this).
void center_window(HWND window);

}  // namespace tessarin
