// Win32 front end: the list window's controls, its questions and its taskbar button.
#include "batch_window_win32.h"

#include <commctrl.h>

#include <cmath>
#include <string>

#include "question_box_win32.h"
#include "resource_ids.h"
#include "show_in_folder.h"
#include "text_win32.h"
#include "window_choices.h"

namespace tessarin {
namespace {

// How a control follows the window's size: moved with the right or bottom
// edge, or stretched with it.
struct Anchor {
    int id;
    // Each flag adds the window's extra width or height to the control's position or size. The
    // list, with both grow flags, keeps its corner and takes all the extra room.
    bool moveX, moveY, growWidth, growHeight;
};

// OnInitDialog records one rectangle for each entry in this order, and OnSize pairs the two by
// index. A control not named here is left out of the layout on resizing.
constexpr Anchor kAnchors[] = {
    {IDC_BATCH_NOTE, false, false, true, false},    {IDC_BATCH_LIST, false, false, true, true},
    {IDC_BATCH_PROGRESS, false, true, true, false}, {IDC_BATCH_COUNT, true, true, false, false},
    {IDC_BATCH_CONVERT, true, true, false, false},  {IDC_BATCH_CANCEL, true, true, false, false},
};

// Each column's width in dialog units, in the order of RowColumn.
constexpr int kColumnWidths[kRowColumnCount] = {84, 64, 52, 66, 86, 60};

// Items are appended in order, so a combo that does not sort keeps the vector's positions. Those
// positions are what chosen() reads back and hands to the list.
void add_choices(HWND combo, const std::vector<ChoiceItem>& items) {
    for (const ChoiceItem& choice : items) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(as_wide(choice.text)));
    }
}

}  // namespace

// Members are built in the header's order: m_ownTaskbar comes before m_taskbar, which may refer to
// it. m_list is declared last, so it is destroyed before the queue and settings it was given.
BatchWindowWin32::BatchWindowWin32(TaskbarButton* taskbar, Asker asker)
    : m_ownTaskbar(taskbar ? nullptr : std::make_unique<ShellTaskbarButton>()),
      m_taskbar(taskbar ? *taskbar : *m_ownTaskbar),
      m_asker(std::move(asker)),
      m_queue([this] {
          // This can run on any thread, so it takes one atomic read of m_window and posts rather
          // than sends. With no window yet, or none left, the wake is dropped.
          if (HWND window = m_window.load()) {
              PostMessageW(window, kWakeMessage, 0, 0);
          }
      }) {
    m_list = std::make_unique<BatchList>(*this, m_queue, m_settings);
    m_list->setEventObserver(
        [this](ListEvent event, double progress) { reportToTaskbar(event, progress); });
}

// Destroy() calls the virtual windowEnded(), so it must run here, while this class's override and
// m_list still exist. It does nothing for a modal run, hence the direct call after it.
// OnWindowEnded() must therefore bear being called more than once.
BatchWindowWin32::~BatchWindowWin32() {
    Destroy();
    m_list->OnWindowEnded();
}

INT_PTR BatchWindowWin32::DoModal(const std::vector<std::u16string>& paths, HWND owner) {
    // OnInitDialog runs inside runModal and gets only the window handle, so the paths must be
    // stored, and the queue bound to this thread, before the dialog starts.
    m_paths = paths;
    m_queue.bindToCurrentThread();
    return runModal(IDD_BATCH, owner);
}

HWND BatchWindowWin32::Create(const std::vector<std::u16string>& paths) {
    m_paths = paths;
    m_queue.bindToCurrentThread();
    return createModeless(IDD_BATCH);
}

void BatchWindowWin32::OnInitDialog(HWND dialog) {
    HWND list = item(IDC_BATCH_LIST);
    ListView_SetExtendedListViewStyle(
        list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < kRowColumnCount; ++column) {
        // MapDialogRect converts with the dialog's own font: 84 units at a base width of 6 pixels
        // give 84 * 6 / 4 = 126 pixels.
        RECT width{0, 0, kColumnWidths[column], 0};
        MapDialogRect(dialog, &width);
        const std::u16string title(kRowColumnTitles[static_cast<std::size_t>(column)]);
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        header.pszText = const_cast<wchar_t*>(as_wide(title));
        header.cx = width.right;
        header.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&header));
    }
    const struct {
        int id;
        std::vector<ChoiceItem> items;
        int chosen;
    } choices[] = {
        {IDC_BATCH_CODEC, list_codec_choices(), m_list->codecChoice()},
        {IDC_BATCH_SOUND, sound_choices(), m_list->soundChoice()},
        {IDC_BATCH_FILES_AT_ONCE, files_at_once_choices(), m_list->filesAtOnceChoice()},
    };
    for (const auto& choice : choices) {
        // The items must be in the combo before one is selected; CB_SETCURSEL fails for a position
        // that does not exist.
        add_choices(item(choice.id), choice.items);
        SendMessageW(item(choice.id), CB_SETCURSEL, static_cast<WPARAM>(choice.chosen), 0);
    }
    // The tip's text is looked up from m_list's sound choice, and its tool is the sound combo
    // itself.
    addSoundTip();
    SendMessageW(item(IDC_BATCH_PROGRESS), PBM_SETRANGE32, 0, 100);
    fillLastColumn();

    RECT client{};
    GetClientRect(dialog, &client);
    // A width other than zero here tells OnSize and WM_GETMINMAXINFO that the layout is known.
    // Until then they leave the window alone.
    m_initialClient = {client.right, client.bottom};
    m_initialUnits = DialogUnits();
    for (const Anchor& anchor : kAnchors) {
        RECT rect{};
        GetWindowRect(item(anchor.id), &rect);
        // With a null source window the points are taken as screen coordinates. A RECT counts as
        // two points, so both corners become client coordinates of the dialog.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        m_initialRects.emplace_back(anchor.id, rect);
    }
    // This comes last because the list may call back into the view: by now the columns, choices,
    // progress range and recorded layout are all in place.
    m_list->OnInitDialog(m_paths, false);
}

// The dialog's pixels per 100 dialog units now: they change with the DPI.
SIZE BatchWindowWin32::DialogUnits() const {
    // Measuring 100 units rather than one keeps the fraction: at a base width of 6 pixels one unit
    // is 1.5 pixels, while 100 are exactly 150.
    RECT units{0, 0, 100, 100};
    MapDialogRect(m_window, &units);
    return {units.right, units.bottom};
}

// A length of the template's layout, in pixels at the current DPI.
int BatchWindowWin32::Scaled(int pixels, bool horizontal) const {
    // The ratio of the units now to those at the start is the scale. If 100 units were 150 pixels
    // and are now 225, a recorded 300 becomes 300 * 225 / 150 = 450. m_initialUnits must be set
    // first, as MulDiv answers -1 for a zero divisor.
    const SIZE now = DialogUnits();
    return horizontal ? MulDiv(pixels, now.cx, m_initialUnits.cx)
                      : MulDiv(pixels, now.cy, m_initialUnits.cy);
}

INT_PTR BatchWindowWin32::HandleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The number of this message is registered at run time, so it cannot be a case label below. It
    // comes again when Explorer restarts, and each time the new button has to be given the
    // progress again.
    if (message == taskbar_button_created_message()) {
        m_buttonReady = true;
        m_taskbar.buttonCreated(m_window);
        // Progress reported before the button existed was only kept in m_taskbarPercent; it is
        // shown now.
        if (m_listRunning) {
            m_taskbar.showProgress(m_window, std::max(m_taskbarPercent, 0), 100);
        }
        return TRUE;
    }
    switch (message) {
        case kWakeMessage:
            // Work queued for the window runs here, on the thread that owns it, after the wake
            // posted by the constructor's lambda.
            m_queue.runPending();
            return TRUE;
        case WM_SIZE:
        case kRelayoutMessage:
            OnSize();
            return FALSE;
        case WM_DPICHANGED:
            // The dialog manager scales the window and its controls; the
            // anchored ones are laid out again once it has.
            PostMessageW(m_window, kRelayoutMessage, 0, 0);
            return FALSE;
        case WM_GETMINMAXINFO: {
            if (m_initialClient.cx == 0) {
                return FALSE;  // before the dialog is laid out
            }
            // No smaller than the template.
            RECT frame{0, 0, Scaled(m_initialClient.cx, true), Scaled(m_initialClient.cy, false)};
            // The minimum applies to the whole window, so borders and caption are added to the
            // client size. Left and top turn negative, which is why the differences are used.
            AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(m_window, GWL_STYLE)),
                               FALSE, static_cast<DWORD>(GetWindowLongW(m_window, GWL_EXSTYLE)));
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == IDC_BATCH_LIST && header->code == LVN_ITEMCHANGED) {
                OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
            }
            return FALSE;
        }
        case WM_CLOSE:
            // The list decides whether to close and does so through endDialog(). TRUE keeps the
            // default handling from turning the message into an IDCANCEL command, which would ask
            // the list again.
            m_list->OnClose();
            return TRUE;
        case WM_COMMAND:
            return OnCommand(wParam) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

// The low word names the control and the high word its notification. A known control's other
// notifications, such as a combo opening, are answered as handled without any action.
bool BatchWindowWin32::OnCommand(WPARAM wParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
        case IDC_BATCH_CODEC:
            // CBN_SELCHANGE comes only from the user's choice; CB_SETCURSEL does not send it, so
            // filling the combos in OnInitDialog does not report back to the list.
            if (code == CBN_SELCHANGE) {
                m_list->OnCodecChosen(chosen(IDC_BATCH_CODEC));
            }
            return true;
        case IDC_BATCH_SOUND:
            if (code == CBN_SELCHANGE) {
                m_list->OnSoundChosen(chosen(IDC_BATCH_SOUND));
                // The tip reads the choice from the list, so the list must have been told first.
                showSoundTip();
            }
            return true;
        case IDC_BATCH_FILES_AT_ONCE:
            if (code == CBN_SELCHANGE) {
                m_list->OnFilesAtOnceChosen(chosen(IDC_BATCH_FILES_AT_ONCE));
            }
            return true;
        case IDC_BATCH_SUBFOLDERS:
            if (code == BN_CLICKED) {
                m_list->OnSubfoldersChanged(IsDlgButtonChecked(m_window, IDC_BATCH_SUBFOLDERS) ==
                                            BST_CHECKED);
            }
            return true;
        case IDC_BATCH_KEEP_ORIGINAL:
            if (code == BN_CLICKED) {
                m_list->OnKeepOriginalChanged(
                    IsDlgButtonChecked(m_window, IDC_BATCH_KEEP_ORIGINAL) == BST_CHECKED);
            }
            return true;
        case IDC_BATCH_CONVERT:
        case IDOK:  // Enter
            // Enter arrives as IDOK even while Convert is disabled, so the button's state is
            // checked here for both ways in.
            if (code == BN_CLICKED && IsWindowEnabled(item(IDC_BATCH_CONVERT))) {
                m_list->OnConvert();
            }
            return true;
        case IDC_BATCH_CANCEL:
            if (code == BN_CLICKED) {
                m_list->OnCancel();
            }
            return true;
        case IDCANCEL:  // Escape
            m_list->OnClose();
            return true;
        default:
            return false;
    }
}

// A check box ticked or cleared by the user; the ListView toggles it itself.
void BatchWindowWin32::OnItemChanged(const NMLISTVIEW& change) {
    // Selection and focus changes arrive here too, but leave the state image bits alike, and their
    // XOR is zero. Ticking a box goes from 0x1000 to 0x2000; the XOR is 0x3000 and passes. Changes
    // made by setRowCount and showRow are held back by m_showing.
    if (m_showing || (change.uChanged & LVIF_STATE) == 0 ||
        ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0) {
        return;
    }
    // The image index sits in bits 12 to 15: 0x2000 gives 2, the ticked box, and 0x1000 gives 1,
    // the empty one.
    const UINT image = (change.uNewState & LVIS_STATEIMAGEMASK) >> 12;
    m_list->OnRowChecked(change.iItem, image == 2);
}

void BatchWindowWin32::OnSize() {
    if (m_initialClient.cx == 0) {
        return;
    }
    RECT client{};
    GetClientRect(m_window, &client);
    // How far the window has outgrown the template at the current DPI. With a template 600 wide
    // and a client area of 700, dx is 100: a control with moveX recorded at 480 goes to 580, and
    // one with growWidth recorded 580 wide becomes 680.
    const int dx = client.right - Scaled(m_initialClient.cx, true);
    const int dy = client.bottom - Scaled(m_initialClient.cy, false);
    // A minimised window has no client area to lay out; the controls keep their places until the
    // WM_SIZE that restores it.
    if (IsIconic(m_window)) {
        return;
    }
    // Deferred moves are applied together, so the controls do not shift one by one. Each
    // DeferWindowPos may return a new handle, which must replace the old; null means the batch has
    // failed, and then neither further moves nor the closing call may use it.
    HDWP moves = BeginDeferWindowPos(static_cast<int>(m_initialRects.size()));
    for (std::size_t i = 0; i < m_initialRects.size(); ++i) {
        const Anchor& anchor = kAnchors[i];
        const RECT& rect = m_initialRects[i].second;
        const int x = Scaled(rect.left, true) + (anchor.moveX ? dx : 0);
        const int y = Scaled(rect.top, false) + (anchor.moveY ? dy : 0);
        const int width = Scaled(rect.right - rect.left, true) + (anchor.growWidth ? dx : 0);
        const int height = Scaled(rect.bottom - rect.top, false) + (anchor.growHeight ? dy : 0);
        if (moves != nullptr) {
            moves = DeferWindowPos(moves, item(anchor.id), nullptr, x, y, width, height,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (moves != nullptr) {
        EndDeferWindowPos(moves);
    }
    // Only after the list has its new width can the column take what is left of it.
    fillLastColumn();
    InvalidateRect(m_window, nullptr, TRUE);
}

// A drop-down's items cannot carry a tip each: the combo's tip tells the
// chosen sound's note, as the main window's note beside its list does.
void BatchWindowWin32::addSoundTip() {
    m_soundTip = CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, instance(), nullptr);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the combo's handle, so the whole control is the tool. TTF_SUBCLASS
    // lets the tip watch the combo's mouse messages itself, with nothing to relay from the dialog.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(item(IDC_BATCH_SOUND));
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(m_soundTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    showSoundTip();
}

void BatchWindowWin32::showSoundTip() {
    // The choice is used as an index without a check, so it must be a position in sound_choices().
    // The local copy keeps the text alive while the message is handled.
    const std::u16string note =
        sound_choices()[static_cast<std::size_t>(m_list->soundChoice())].tip;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The owner's handle and uId together find the tool, so both must match those given in
    // addSoundTip.
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(item(IDC_BATCH_SOUND));
    tool.lpszText = const_cast<wchar_t*>(as_wide(note));
    SendMessageW(m_soundTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The status column takes what the others leave, so no scroll bar shows
// while the texts fit.
void BatchWindowWin32::fillLastColumn() {
    // For the last column, LVSCW_AUTOSIZE_USEHEADER means the remaining width of the list, not
    // just the width of the header.
    SendMessageW(item(IDC_BATCH_LIST), LVM_SETCOLUMNWIDTH, kStatusColumn, LVSCW_AUTOSIZE_USEHEADER);
}

void BatchWindowWin32::setTitle(std::u16string_view title) {
    set_window_text(m_window, title);
}

void BatchWindowWin32::setRowCount(int count) {
    // A new row in a list with check boxes gets its empty box at once, which is a state change.
    // The ListView notifies during the call itself, so a flag held around the calls is enough to
    // keep OnItemChanged from taking it for the user's click.
    m_showing = true;
    HWND list = item(IDC_BATCH_LIST);
    ListView_DeleteAllItems(list);
    // The rows are only placeholders; showRow() fills in their cells and check boxes, and needs
    // the row to exist.
    for (int i = 0; i < count; ++i) {
        LVITEMW row{};
        row.mask = LVIF_TEXT;
        row.iItem = i;
        row.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
    }
    m_showing = false;
}

void BatchWindowWin32::showRow(int index, const BatchRow& row) {
    m_showing = true;
    HWND list = item(IDC_BATCH_LIST);
    // The cells must outlive the loop, since each message carries a pointer into their text.
    const RowCells cells = row_cells(row);
    for (int column = 0; column < kRowColumnCount; ++column) {
        LVITEMW cell{};
        cell.iSubItem = column;
        cell.pszText = const_cast<wchar_t*>(as_wide(cells.text[static_cast<std::size_t>(column)]));
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&cell));
    }
    // A ListView's state image: none for a row that cannot be ticked.
    const UINT image = cells.checkable ? (cells.checked ? 2 : 1) : 0;
    // The index is shifted into the state bits, 2 becoming 0x2000, the reverse of what
    // OnItemChanged does. The mask leaves the row's selection and focus alone.
    ListView_SetItemState(list, index, INDEXTOSTATEIMAGEMASK(image), LVIS_STATEIMAGEMASK);
    m_showing = false;
}

void BatchWindowWin32::setNote(std::u16string_view note) {
    set_window_text(item(IDC_BATCH_NOTE), note);
}

void BatchWindowWin32::setOverall(int position, std::u16string_view count) {
    // The position is on the scale of 0 to 100 set in OnInitDialog.
    SendMessageW(item(IDC_BATCH_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(position), 0);
    set_window_text(item(IDC_BATCH_COUNT), count);
}

void BatchWindowWin32::setRunning(bool running) {
    // Only the options are locked during a run. Convert has its own setConvertEnabled(), and
    // Cancel is left alone so that a run can be stopped.
    EnableWindow(item(IDC_BATCH_CODEC), running ? FALSE : TRUE);
    EnableWindow(item(IDC_BATCH_SOUND), running ? FALSE : TRUE);
    EnableWindow(item(IDC_BATCH_FILES_AT_ONCE), running ? FALSE : TRUE);
    EnableWindow(item(IDC_BATCH_SUBFOLDERS), running ? FALSE : TRUE);
    EnableWindow(item(IDC_BATCH_KEEP_ORIGINAL), running ? FALSE : TRUE);
}

void BatchWindowWin32::setConvertEnabled(bool enabled) {
    HWND convert = item(IDC_BATCH_CONVERT);
    // The focus must not be left on a disabled button: the keyboard would lose it.
    if (!enabled && GetFocus() == convert) {
        // TRUE says that the first argument is the window to focus, not a direction. Unlike
        // SetFocus, this also keeps the dialog's default button in step.
        SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_BATCH_CANCEL)),
                     TRUE);
    }
    EnableWindow(convert, enabled ? TRUE : FALSE);
}

int BatchWindowWin32::selectedRow() const {
    // The search starts before the first row and gives the first selected one, or -1 when none is.
    return ListView_GetNextItem(item(IDC_BATCH_LIST), -1, LVNI_SELECTED);
}

int BatchWindowWin32::ask(std::u16string_view text, const std::vector<std::u16string>& buttons) {
    if (m_asker) {
        return m_asker(text, buttons);
    }
    // The question gets this window as its owner, which the search along the owners in
    // reportToTaskbar relies on.
    return ask_question(m_window, text, buttons);
}

void BatchWindowWin32::showInFolder(std::u16string_view path) {
    ShowInFolder(path);
}

// One progress on the list's taskbar button for the whole list, and one
// flash at its end when the user is elsewhere.
void BatchWindowWin32::reportToTaskbar(ListEvent event, double progress) {
    switch (event) {
        case ListEvent::Started:
            // The state is kept even without a button, so that the message announcing one can show
            // it later.
            m_listRunning = true;
            m_taskbarPercent = 0;
            if (m_buttonReady) {
                m_taskbar.showProgress(m_window, 0, 100);
            }
            break;
        case ListEvent::Progress: {
            // Rounding down means 100 shows only at the full amount: 0.999 gives 99. Reports
            // within the same percent, such as 0.374 and 0.379, reach the taskbar once.
            const int percent = static_cast<int>(std::floor(progress * 100));
            if (percent != m_taskbarPercent) {
                m_taskbarPercent = percent;
                if (m_buttonReady) {
                    m_taskbar.showProgress(m_window, percent, 100);
                }
            }
            break;
        }
        case ListEvent::Finished: {
            m_listRunning = false;
            m_taskbarPercent = -1;
            if (m_buttonReady) {
                m_taskbar.clearProgress(m_window);
            }
            // The list's own question boxes count as the list.
            bool in_front = false;
            // The walk goes from the foreground window up through its owners. A question box leads
            // to this window in one step; another program's window ends at null, and the button
            // flashes.
            for (HWND window = GetForegroundWindow(); window != nullptr && !in_front;
                 window = GetWindow(window, GW_OWNER)) {
                in_front = window == m_window;
            }
            if (!in_front) {
                m_taskbar.flash(m_window);
            }
            break;
        }
    }
}

}  // namespace tessarin
