#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main_window_win32.h"
#include "resource_ids.h"
#include "scripted_prompts.h"
#include "settings_win32.h"
#include "sound_mix.h"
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

// A registry value as it was, whatever its type; nothing when absent.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

inline std::optional<RegistryValue> read_setting(const wchar_t* name) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                     nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value{type, std::vector<BYTE>(size)};
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_ANY | RRF_NOEXPAND, nullptr,
                     value.bytes.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    return value;
}

// Any value, even one no window writes; nothing deletes it.
inline void write_setting(const wchar_t* name, const std::optional<RegistryValue>& value) {
    if (!value) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name);
        return;
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, value->type, value->bytes.data(),
                   static_cast<DWORD>(value->bytes.size()));
    RegCloseKey(key);
}

inline RegistryValue dword_value(DWORD number) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&number);
    return {REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof number)};
}

inline RegistryValue text_value(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return {REG_SZ, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t))};
}

// The kept sound as text, as the windows write it; nothing when absent or not text.
inline std::optional<std::wstring> kept_sound_text() {
    const auto value = read_setting(kSoundValue);
    if (!value || value->type != REG_SZ)
        return std::nullopt;
    std::wstring text(reinterpret_cast<const wchar_t*>(value->bytes.data()),
                      value->bytes.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

// The kept sound in the registry, and the sound a window opened on it starts with.
struct KeptSoundCase {
    const char* label;
    std::optional<RegistryValue> kept;
    Sound shown;
};

inline std::vector<KeptSoundCase> kept_sound_cases() {
    return {
        {"absent", std::nullopt, Sound::Standard},
        {"standard", text_value(L"standard"), Sound::Standard},
        {"clear-dialogue", text_value(L"clear-dialogue"), Sound::ClearDialogue},
        {"the shown name", text_value(L"Clear dialogue"), Sound::Standard},
        {"another case", text_value(L"Clear-Dialogue"), Sound::Standard},
        {"junk", text_value(L"loud?!"), Sound::Standard},
        {"empty", text_value(L""), Sound::Standard},
        {"beyond ASCII", text_value(L"clear-dialogu\u00E9"), Sound::Standard},
        {"longer than any name", text_value(L"clear-dialogue" + std::wstring(300, L'-')),
         Sound::Standard},
        {"a number", dword_value(1), Sound::Standard},
    };
}

// Each test starts with the value absent, and leaves the registry's as it found it.
class KeptSettingGuard {
public:
    explicit KeptSettingGuard(const wchar_t* name) : m_name(name), m_before(read_setting(name)) {
        write_setting(m_name, {});
    }
    ~KeptSettingGuard() { write_setting(m_name, m_before); }
    KeptSettingGuard(const KeptSettingGuard&) = delete;
    KeptSettingGuard& operator=(const KeptSettingGuard&) = delete;

private:
    const wchar_t* m_name;
    std::optional<RegistryValue> m_before;
};

// The items of a drop-down list, in order.
inline std::vector<std::u16string> combo_items(HWND combo) {
    std::vector<std::u16string> items;
    const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1,
                          L'\0');
        const auto length =
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        items.push_back(from_wide(text.c_str(), static_cast<std::size_t>(length)));
    }
    return items;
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
    void SetUp() override { open(); }
    void TearDown() override { m_window.reset(); }

    // A new window in place of the last, as the next start of the program.
    void open() {
        m_window.reset();
        // Real prompts: the system's message boxes and file dialogs.
        m_window = std::make_unique<MainWindowWin32>(m_realPrompts ? nullptr : &prompts, &taskbar);
        m_window->setMessageObserver([this](unsigned message) { messages.push_back(message); });
        ASSERT_NE(m_window->Create(), nullptr);
        ShowWindow(dialog(), SW_SHOW);
        pumpPending();
    }

    HWND dialog() const { return m_window->window(); }
    HWND item(int id) const { return GetDlgItem(dialog(), id); }
    std::u16string text(int id) const { return window_text(item(id)); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    bool visible(int id) const { return (GetWindowLongW(item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    void click(int id) { SendMessageW(item(id), BM_CLICK, 0, 0); }
    int comboSelection() const {
        return static_cast<int>(SendMessageW(item(IDC_AUDIO_CODEC), CB_GETCURSEL, 0, 0));
    }
    // What the user's choice in a drop-down does: select, then notify the dialog.
    void choose(int id, int index) {
        SendMessageW(item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(item(id)));
    }
    void chooseCodec(int index) { choose(IDC_AUDIO_CODEC, index); }
    void chooseSound(Sound sound) { choose(IDC_SOUND, sound_index(sound)); }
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

    KeptSettingGuard m_keptSound{kSoundValue};  // before the window, which reads it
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

// Each item of a drop-down list, in its font, beside the list's arrow.
inline void expect_items_fit_beside_the_arrow(HWND combo) {
    const int arrow = GetSystemMetricsForDpi(SM_CXVSCROLL, GetDpiForWindow(combo));
    for (const std::u16string& text : combo_items(combo)) {
        EXPECT_LE(text_extent(combo, text, false).cx + arrow, client_size(combo).cx)
            << std::string(text.begin(), text.end());
    }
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
