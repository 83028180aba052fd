// Win32 front end: the list window's questions, from their dialog template.
#include "question_box_win32.h"

#include <algorithm>

#include "prompts_win32.h"
#include "resource_ids.h"
#include "text_win32.h"
#include "window_placement_win32.h"

namespace tessarin {
namespace {

// Asks a question in a modal dialog with up to three captioned buttons and returns the zero-based
// index of the answer. ask_question passes the text and captions to question_proc through the
// creation parameter. That parameter arrives only with WM_INITDIALOG, so the number of buttons is
// kept in the dialog's DWLP_USER slot for the commands that follow.
constexpr int kSlots = 3;
// IDI_QUESTION, whose header spelling follows the ANSI/wide setting.
const wchar_t* const kQuestionIcon = MAKEINTRESOURCEW(32514);

// Borrows both the text and the captions; they stay valid because ask_question waits in
// DialogBoxParamW until the dialog has ended.
struct Question {
    std::u16string_view text;
    const std::vector<std::u16string>* buttons;
};

int button_count(HWND dialog) {
    return static_cast<int>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The buttons sit at the right, in the template's last slots.
void place_buttons(HWND dialog, const std::vector<std::u16string>& buttons) {
    const int count = std::min(static_cast<int>(buttons.size()), kSlots);
    RECT slots[kSlots]{};
    for (int i = 0; i < kSlots; ++i) {
        HWND button = GetDlgItem(dialog, IDC_QUESTION_BUTTON + i);
        GetWindowRect(button, &slots[i]);
        // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its
        // parent's client area. The RECT is converted as its two corner points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&slots[i]), 2);
    }
    for (int i = 0; i < kSlots; ++i) {
        HWND button = GetDlgItem(dialog, IDC_QUESTION_BUTTON + i);
        if (i >= count) {
            ShowWindow(button, SW_HIDE);
            continue;
        }
        // With two captions, button 0 moves to slot 1 and button 1 to slot 2, while button 2 is
        // hidden. A button may take a later one's place, so all slots are measured before the
        // first move.
        const RECT& slot = slots[kSlots - count + i];
        SetWindowPos(button, nullptr, slot.left, slot.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        set_window_text(button, buttons[static_cast<std::size_t>(i)]);
    }
}

INT_PTR CALLBACK question_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* question = reinterpret_cast<const Question*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, static_cast<LONG_PTR>(question->buttons->size()));
            set_window_text(dialog, application_name());
            set_window_text(GetDlgItem(dialog, IDC_QUESTION_TEXT), question->text);
            SendDlgItemMessageW(dialog, IDC_QUESTION_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconW(nullptr, kQuestionIcon)), 0);
            place_buttons(dialog, *question->buttons);
            center_window(dialog);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int count = button_count(dialog);
            if (id >= IDC_QUESTION_BUTTON && id < IDC_QUESTION_BUTTON + count) {
                // Button ids run on from IDC_QUESTION_BUTTON, so the difference is the caption's
                // index.
                EndDialog(dialog, id - IDC_QUESTION_BUTTON);
                return TRUE;
            }
            if (id == IDCANCEL) {  // Escape and the close box
                // Counts as the last button, index 2 of three, so callers should put the answer
                // that suits Escape last.
                EndDialog(dialog, count - 1);
                return TRUE;
            }
            if (id == IDOK) {  // Enter away from a button: the default answer
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

int ask_question(HWND owner, std::u16string_view text, const std::vector<std::u16string>& buttons) {
    if (buttons.empty()) {
        return -1;
    }
    Question question{text, &buttons};
    const INT_PTR answer =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_BATCH_QUESTION), owner,
                        question_proc, reinterpret_cast<LPARAM>(&question));
    // A dialog that could not be created returns -1, which is answered as Escape would be, with
    // the last button.
    if (answer < 0) {
        return static_cast<int>(buttons.size()) - 1;
    }
    return static_cast<int>(answer);
}

}  // namespace tessarin
