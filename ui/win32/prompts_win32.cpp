// Win32 front end: message boxes, common file dialogs and the About box.
#include "prompts_win32.h"

#include <cderr.h>
#include <commdlg.h>

#include <cwchar>
#include <memory>
#include <vector>

#include "path_helpers.h"
#include "resource_ids.h"
#include "show_in_folder.h"
#include "text_win32.h"
#include "window_placement_win32.h"

namespace tessarin {
namespace {

// Shows the system's modal boxes and dialogs and turns their answers into the types the window
// logic uses. Both file dialog methods go through runFileDialog, which returns the raw NUL-filled
// buffer; fileDialog cuts it at the first NUL and openFilesDialog has chosen_files split it. An
// open message box can be withdrawn by its text: the thread's windows are searched for it and each
// match is ended. The owner window passed to these calls is the one last given to setOwner.
constexpr DWORD kFileNameCapacity = 8192;
// Room for a few thousand names chosen at once.
constexpr DWORD kFileListCapacity = 1 << 18;
// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

// Handed through EnumThreadWindows as its LPARAM; text is borrowed and must last until the search
// returns.
struct BoxSearch {
    HWND owner;
    const std::u16string* text;
    std::vector<HWND> found;
};

BOOL CALLBACK collect_message_box(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<BoxSearch*>(data);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // #32770 is the window class of system dialogs, message boxes included, so owner and exact
    // text must match too. A longer class name is cut to 15 characters and still cannot equal it.
    if (wcscmp(name, L"#32770") == 0 && GetWindow(window, GW_OWNER) == search->owner &&
        IsWindowVisible(window)) {
        HWND label = GetDlgItem(window, kMessageBoxTextId);
        if (label != nullptr && window_text(label) == *search->text) {
            search->found.push_back(window);
        }
    }
    // Goes on after a match, so several open boxes with the same text are all collected.
    return TRUE;
}

INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            center_window(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

// Renaming the executable changes this name, and with it the captions of the message boxes.
std::u16string application_name() {
    std::vector<wchar_t> buffer(32000, L'\0');
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return path_without_extension(file_name_of_path(from_wide(buffer.data(), length)));
}

int show_message_box(HWND owner, std::u16string_view text, MessageBoxKind kind) {
    // A string_view need not end in a NUL, which MessageBoxW relies on, so the text is copied into
    // a string first.
    const std::u16string message(text);
    const std::u16string caption = application_name();
    const UINT type =
        kind == MessageBoxKind::YesNo ? MB_YESNO | MB_ICONQUESTION : MB_OK | MB_ICONEXCLAMATION;
    return MessageBoxW(owner, as_wide(message), as_wide(caption), type);
}

// "Video|*.avi" becomes Video, NUL, *.avi, NUL; the terminator that c_str() supplies is then the
// second closing NUL. Extra bars at the end only add more NULs.
std::wstring win32_filter(std::u16string_view pipe_filter) {
    std::wstring filter(pipe_filter.begin(), pipe_filter.end());
    for (wchar_t& c : filter) {
        if (c == L'|') {
            c = L'\0';
        }
    }
    // The list ends with an empty entry: two NULs after the last pattern.
    filter.push_back(L'\0');
    return filter;
}

int Win32Prompts::messageBox(std::u16string_view text, MessageBoxKind kind) {
    return show_message_box(m_owner, text, kind);
}

// MessageBoxW runs on this thread and is a dialog owned by ours, so it is
// found among this thread's windows and ended as any dialog is.
void Win32Prompts::withdrawMessageBox(std::u16string_view text) {
    const std::u16string wanted(text);
    BoxSearch search{m_owner, &wanted, {}};
    EnumThreadWindows(GetCurrentThreadId(), collect_message_box, reinterpret_cast<LPARAM>(&search));
    // Ended only after the enumeration, so no window goes away while the list is being walked.
    // Each EndDialog makes the blocked MessageBoxW call return.
    for (HWND box : search.found) {
        EndDialog(box, IDCANCEL);
    }
}

// Walks the strings up to the empty one that closes the list. C:\Clips, a.avi, b.avi gives
// C:\Clips\a.avi and C:\Clips\b.avi; a single part is already a full path, and an empty buffer
// gives an empty list.
std::vector<std::u16string> chosen_files(const wchar_t* buffer) {
    std::vector<std::u16string> parts;
    for (const wchar_t* part = buffer; *part != L'\0'; part += wcslen(part) + 1) {
        parts.push_back(from_wide(part, wcslen(part)));
    }
    if (parts.size() < 2) {
        return parts;
    }
    std::u16string folder = parts.front();
    // A drive's root, such as C:\, already ends in a backslash. back() is valid because the loop
    // above stores no empty part.
    if (folder.back() != u'\\') {
        folder += u'\\';
    }
    std::vector<std::u16string> files;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        files.push_back(folder + parts[i]);
    }
    return files;
}

std::optional<std::wstring> Win32Prompts::runFileDialog(FileDialogKind kind,
                                                        std::u16string_view filter, bool several) {
    const std::wstring filters = win32_filter(filter);
    const DWORD capacity = several ? kFileListCapacity : kFileNameCapacity;
    // The leading NUL also tells the dialog that there is no initial file name to show.
    std::wstring file(capacity, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_owner;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = capacity;
    // Without OFN_NOCHANGEDIR the chosen folder becomes the current one and stays in use.
    dialog.Flags =
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (several) {
        dialog.Flags |= OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    }
    const BOOL chosen =
        kind == FileDialogKind::Open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
    if (!chosen) {
        // A plain cancel also returns FALSE, but with error code 0, so the user gets a message
        // only when the names did not fit.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
            show_message_box(
                m_owner, u"Too many files were chosen at once. Please drop their folder instead.",
                MessageBoxKind::Ok);
        }
        return std::nullopt;
    }
    return file;
}

std::optional<std::u16string> Win32Prompts::fileDialog(FileDialogKind kind,
                                                       std::u16string_view filter) {
    const auto chosen = runFileDialog(kind, filter, false);
    if (!chosen) {
        return std::nullopt;
    }
    // The returned string is as long as the whole buffer, 8192 characters, so it is measured again
    // up to its first NUL.
    return from_wide(chosen->c_str(), wcslen(chosen->c_str()));
}

std::vector<std::u16string> Win32Prompts::openFilesDialog(std::u16string_view filter) {
    const auto chosen = runFileDialog(FileDialogKind::Open, filter, true);
    return chosen ? chosen_files(chosen->c_str()) : std::vector<std::u16string>{};
}

void Win32Prompts::showInFolder(std::u16string_view path) {
    ShowInFolder(path);
}

void Win32Prompts::runAboutBox() {
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), m_owner,
                    about_dialog_proc, 0);
}

}  // namespace tessarin
