#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "main_window_win32.h"
#include "resource_ids.h"
#include "scripted_prompts.h"
#include "taskbar_win32.h"
#include "text_win32.h"

namespace tessarin::testing {

// Calls tick every 50 ms on this thread, from whichever loop serves it: a
// message box or file dialog runs its own, out of the test's reach.
class ThreadTicker {
public:
    explicit ThreadTicker(std::function<void()> tick) {
        s_tick = std::move(tick);
        m_timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            if (s_tick)
                s_tick();
        });
    }
    ~ThreadTicker() {
        KillTimer(nullptr, m_timer);
        s_tick = nullptr;
    }
    ThreadTicker(const ThreadTicker&) = delete;
    ThreadTicker& operator=(const ThreadTicker&) = delete;

private:
    static inline std::function<void()> s_tick;
    UINT_PTR m_timer = 0;
};

// A visible dialog of this thread owned by owner, and for a message box,
// one whose text starts with text; nullptr when there is none.
inline HWND shown_dialog(HWND owner, std::u16string_view text = {}) {
    struct Search {
        HWND owner;
        std::u16string_view text;
        HWND found;
    } search{owner, text, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (std::wstring(name) != L"#32770" || !IsWindowVisible(window) ||
                GetWindow(window, GW_OWNER) != s->owner)
                return TRUE;
            if (!s->text.empty() && window_text(GetDlgItem(window, 0xFFFF)).rfind(s->text, 0) != 0)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Stands in for the shell's taskbar button, which Wine does not draw, and
// records what the window tells it.
class RecordingTaskbar : public TaskbarButton {
public:
    std::vector<std::string> calls;
    std::vector<HWND> windows;  // the window of each call

    void buttonCreated(HWND window) override { record(window, "created"); }
    void showProgress(HWND window, int done, int total) override {
        record(window, "progress " + std::to_string(done) + "/" + std::to_string(total));
    }
    void showError(HWND window) override { record(window, "error"); }
    void clearProgress(HWND window) override { record(window, "clear"); }
    void flash(HWND window) override { record(window, "flash"); }

private:
    void record(HWND window, std::string call) {
        windows.push_back(window);
        calls.push_back(std::move(call));
    }
};

// What the shell hands a window on a drop: DROPFILES, then the names, wide,
// each ended by a NUL, and one more NUL after the last.
inline HDROP make_drop(const std::vector<std::u16string>& names) {
    std::u16string list;
    for (const std::u16string& name : names) {
        list += name;
        list.push_back(u'\0');
    }
    list.push_back(u'\0');
    const SIZE_T bytes = list.size() * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), bytes);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Serves this thread's messages, the dialog's keys as a dialog's.
inline void pump_pending(HWND dialog) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Serves the messages until done() holds; fails only on a hang.
inline void pump_until(HWND dialog, const std::function<bool()>& done,
                       std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            FAIL() << "timed out waiting for the window";
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        pump_pending(dialog);
    }
}

// The real dialog from the template, modeless so the test drives it, with the
// prompts answered by a script.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Real prompts: the system's message boxes and file dialogs.
        m_window = std::make_unique<MainWindowWin32>(m_realPrompts ? nullptr : &prompts, &taskbar);
        m_window->setMessageObserver([this](unsigned message) { messages.push_back(message); });
        ASSERT_NE(m_window->Create(), nullptr);
        ShowWindow(dialog(), SW_SHOW);
        pumpPending();
    }
    void TearDown() override { m_window.reset(); }

    HWND dialog() const { return m_window->window(); }
    HWND item(int id) const { return GetDlgItem(dialog(), id); }
    std::u16string text(int id) const { return window_text(item(id)); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    bool visible(int id) const { return (GetWindowLongW(item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    void click(int id) { SendMessageW(item(id), BM_CLICK, 0, 0); }
    int comboSelection() const {
        return static_cast<int>(SendMessageW(item(IDC_AUDIO_CODEC), CB_GETCURSEL, 0, 0));
    }
    // What the user's choice in the list does: select, then notify the dialog.
    void chooseCodec(int index) {
        SendMessageW(item(IDC_AUDIO_CODEC), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(IDC_AUDIO_CODEC, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(item(IDC_AUDIO_CODEC)));
    }
    void chooseInput(const std::u16string& path) {
        prompts.files.push_back(path);
        click(IDC_BROWSE_INPUT);
    }
    // The window frees the drop, as DragFinish asks.
    void drop(const std::vector<std::u16string>& names) {
        SendMessageW(dialog(), WM_DROPFILES, reinterpret_cast<WPARAM>(make_drop(names)), 0);
    }
    bool finished() const { return !messages.empty() && messages.back() == WM_JOB_FINISHED; }

    void pumpPending() { pump_pending(dialog()); }
    void pumpUntil(const std::function<bool()>& done,
                   std::chrono::seconds limit = std::chrono::seconds(60)) {
        pump_until(dialog(), done, limit);
    }

    bool m_realPrompts = false;
    ScriptedPrompts prompts;
    RecordingTaskbar taskbar;
    std::vector<unsigned> messages;
    std::unique_ptr<MainWindowWin32> m_window;
};

// The room text takes in control's font: on one line, or wrapped at its width.
inline SIZE text_extent(HWND control, const std::u16string& text, bool wrapped) {
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, wrapped ? client.right : 0, 0};
    const std::wstring wide(text.begin(), text.end());
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &needed,
              DT_CALCRECT | DT_NOPREFIX | (wrapped ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {needed.right - needed.left, needed.bottom - needed.top};
}

inline SIZE client_size(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    return {client.right, client.bottom};
}

// child's rectangle in dialog's client coordinates, checked to lie inside
// the dialog's client area.
inline RECT placed_inside(HWND dialog, HWND child) {
    RECT window_client{};
    GetClientRect(dialog, &window_client);
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_GE(rect.left, 0);
    EXPECT_GE(rect.top, 0);
    EXPECT_LE(rect.right, window_client.right);
    EXPECT_LE(rect.bottom, window_client.bottom);
    return rect;
}

}  // namespace tessarin::testing
