// Looks at another program's windows from outside, as a user's tools would:
//   win32_probe list         every visible top-level window: its title, then
//                            each child in order as "class|id|enabled|text"
//   win32_probe about TITLE  chooses the About item of that window's system menu
//   win32_probe size TITLE   that window's client size, "WIDTHxHEIGHT", in pixels
//   win32_probe open-with FILE
//                            opens FILE with Tessarin as Explorer's "Open with"
//                            does: the shell runs the command registered under
//                            Applications\tessarin.exe
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

#include "resource_ids.h"

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

// Line breaks inside a text would split its line.
std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n')
            c = '~';
    }
    return text;
}

std::string text_of(HWND window) {
    wchar_t text[1024] = {};
    // WM_GETTEXT reads another process's controls, where GetWindowText does not.
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, nullptr);
    return one_line(utf8(text));
}

BOOL CALLBACK list_window(HWND window, LPARAM) {
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t window_class[256] = {};
    GetClassNameW(window, window_class, 256);
    std::printf("window|%s|%s\n", utf8(window_class).c_str(), text_of(window).c_str());
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetClassNameW(child, window_class, 256);
        std::printf("child|%s|%d|%d|%d|%s\n", utf8(window_class).c_str(),
                    static_cast<short>(GetDlgCtrlID(child)), IsWindowEnabled(child) ? 1 : 0,
                    (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) ? 1 : 0,
                    text_of(child).c_str());
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"list") {
        EnumWindows(list_window, 0);
        return 0;
    }
    if (command == L"about" && argc > 2) {
        HWND window = FindWindowW(nullptr, argv[2]);
        if (window == nullptr)
            return 1;
        PostMessageW(window, WM_SYSCOMMAND, IDM_ABOUT, 0);
        return 0;
    }
    if (command == L"size" && argc > 2) {
        HWND window = FindWindowW(nullptr, argv[2]);
        RECT client{};
        if (window == nullptr || !GetClientRect(window, &client))
            return 1;
        std::printf("%ldx%ld\n", client.right, client.bottom);
        return 0;
    }
    if (command == L"open-with" && argc > 2) {
        SHELLEXECUTEINFOW open{};
        open.cbSize = sizeof open;
        open.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC;
        open.lpClass = L"Applications\\tessarin.exe";
        open.lpVerb = L"open";
        open.lpFile = argv[2];
        open.nShow = SW_SHOWNORMAL;
        return ShellExecuteExW(&open) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: win32_probe list | about TITLE | size TITLE | open-with FILE\n");
    return 2;
}
