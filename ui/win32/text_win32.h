// Win32 front end: UTF-16 strings as wide strings.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tessarin {

// wchar_t is UTF-16 on Windows: the window logic's strings pass as they are.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* as_wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::u16string from_wide(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// The whole text of a window, however long.
inline std::u16string window_text(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return from_wide(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

inline void set_window_text(HWND window, std::u16string_view text) {
    const std::u16string copy(text);
    SetWindowTextW(window, as_wide(copy));
}

}  // namespace tessarin
