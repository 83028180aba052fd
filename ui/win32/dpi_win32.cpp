// Win32 front end: DPI queries that also start on systems without them.
#include "dpi_win32.h"

#include <initializer_list>

#include "resource_ids.h"

namespace tessarin {
namespace {

// Looked up: Windows 10 1607 added the DPI functions, and older systems,
// which start the program all the same, fall back to the system's DPI.
// mingw-w64 has no import entry for LoadIconWithScaleDown.
template <typename Function>
Function system_function(const wchar_t* module, const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(module), name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using LoadIconWithScaleDownFunction = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);

}  // namespace

UINT window_dpi(HWND window) {
    static const auto for_window =
        system_function<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
    if (for_window != nullptr) {
        if (const UINT dpi = for_window(window)) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

int system_metric_for_dpi(int index, UINT dpi) {
    static const auto for_dpi =
        system_function<GetSystemMetricsForDpiFunction>(L"user32.dll", "GetSystemMetricsForDpi");
    return for_dpi != nullptr ? for_dpi(index, dpi) : GetSystemMetrics(index);
}

HICON load_program_icon(int size) {
    // Scaled down from the next larger image where the icon has none of that
    // size (20 pixels at 125 %), where LoadImage may stretch a smaller one.
    static const auto scale_down =
        system_function<LoadIconWithScaleDownFunction>(L"comctl32.dll", "LoadIconWithScaleDown");
    HICON icon = nullptr;
    if (scale_down == nullptr ||
        FAILED(
            scale_down(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN), size, size, &icon))) {
        icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN),
                                             IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    }
    return icon;
}

ProgramIcons::~ProgramIcons() {
    for (HICON icon : {m_big, m_small}) {
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
    }
}

void ProgramIcons::apply(HWND window, UINT dpi) {
    HICON big = load_program_icon(system_metric_for_dpi(SM_CXICON, dpi));
    HICON small = load_program_icon(system_metric_for_dpi(SM_CXSMICON, dpi));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    for (HICON icon : {m_big, m_small}) {
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
    }
    m_big = big;
    m_small = small;
}

}  // namespace tessarin
