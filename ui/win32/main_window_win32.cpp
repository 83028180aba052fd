// Win32 front end: the main dialog, its messages and its queue.
#include "main_window_win32.h"

#include <string>
#include <utility>

#include "batch_window_win32.h"
#include "controls_win32.h"
#include "dpi_win32.h"
#include "given_file_win32.h"
#include "resource_ids.h"
#include "settings_win32.h"
#include "text_win32.h"

namespace tessarin {
namespace {

// Joins the IDD_MAIN dialog to the window logic in CTessarinDlg. HandleDialogMessage turns window
// messages into calls on the logic, which reaches back through control, endDialog and openList.
// Work queued for the dialog's thread is announced by a posted kWakeMessage, whose handler runs
// what is pending. The constructor builds the logic before a window exists; OnInitDialog later
// wraps the child windows, connects the taskbar reports and only then starts the logic.
constexpr int kControlIds[] = {
    IDC_INPUT_VIDEO, IDC_OUTPUT_VIDEO, IDC_BROWSE_INPUT, IDC_BROWSE_OUTPUT, IDC_AUDIO_CODEC,
    IDC_SOUND,       IDC_STOP,         IDC_TRANSCODE,    IDC_PROGRESS,      IDC_CODEC_NOTE,
    IDC_SOUND_NOTE,  IDC_FPS_TEXT,     IDC_TIME_LEFT};

// The class chosen here matters beyond Control: OnInitDialog casts the IDC_PROGRESS entry to
// Win32ProgressControl. An id without a case of its own becomes a text control.
std::unique_ptr<Control> make_control(int id, HWND child) {
    switch (id) {
        case IDC_PROGRESS:
            return std::make_unique<Win32ProgressControl>(child);
        case IDC_AUDIO_CODEC:
        case IDC_SOUND:
            return std::make_unique<Win32ComboControl>(child);
        default:
            return std::make_unique<Win32TextControl>(child);
    }
}

// WM_COPYGLOBALDATA, which carries a drop's names; no header defines it.
constexpr UINT kCopyGlobalDataMessage = 0x0049;

HINSTANCE module_instance() {
    return GetModuleHandleW(nullptr);
}

}  // namespace

// A null argument makes the window create and own the system's implementation; a given object is
// only borrowed and must outlive the window.
MainWindowWin32::MainWindowWin32(Prompts* prompts, TaskbarButton* taskbar)
    : m_ownPrompts(prompts ? nullptr : std::make_unique<Win32Prompts>()),
      m_prompts(prompts ? prompts : m_ownPrompts.get()),
      m_ownTaskbar(taskbar ? nullptr : std::make_unique<ShellTaskbarButton>()),
      m_reports(taskbar ? *taskbar : *m_ownTaskbar),
      m_reportedPrompts(*m_prompts, m_reports),
      m_queue([this] {
          // Before the dialog exists nothing can be queued: jobs start later.
          if (HWND window = m_window.load()) {
              // Posted, not sent, so the caller does not wait for the dialog's thread to handle
              // it.
              PostMessageW(window, kWakeMessage, 0, 0);
          }
      }) {
    // The logic is handed members declared before m_dlg in the class, so they are built before it
    // and destroyed after it. Moving m_dlg up in the class would break that order.
    m_dlg = std::make_unique<CTessarinDlg>(*this, m_reportedPrompts, m_queue, m_settings, m_paths);
    m_openList = [this](const std::vector<std::u16string>& paths) {
        BatchWindowWin32 list;
        list.DoModal(paths, m_window);
    };
    m_dlg->setMessageObserver([this](unsigned message) {
        m_reports.onMessage(message);
        if (m_messageObserver) {
            m_messageObserver(message);
        }
    });
}

// windowEnded makes the same call on the logic; repeating it here also covers a window that was
// never created.
MainWindowWin32::~MainWindowWin32() {
    Destroy();
    m_dlg->OnWindowEnded();
}

// A dialog's messages are handled on the thread that creates it, so the queue is bound to this
// thread before the dialog exists.
INT_PTR MainWindowWin32::DoModal() {
    m_queue.bindToCurrentThread();
    return runModal(IDD_MAIN, nullptr);
}

HWND MainWindowWin32::Create() {
    m_queue.bindToCurrentThread();
    return createModeless(IDD_MAIN);
}

Control* MainWindowWin32::control(int id) {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second.get();
}

void MainWindowWin32::openList(const std::vector<std::u16string>& paths) {
    m_openList(paths);
}

void MainWindowWin32::endDialog(int result) {
    endWith(result);
}

void MainWindowWin32::OnInitDialog(HWND dialog) {
    // Prompts of another type, handed in by the caller, are left as they are.
    if (auto* prompts = dynamic_cast<Win32Prompts*>(m_prompts)) {
        prompts->setOwner(dialog);
    }
    if (HMENU menu = GetSystemMenu(dialog, FALSE)) {
        wchar_t text[256] = {};
        if (LoadStringW(module_instance(), IDS_ABOUT_COMMAND, text, 256) > 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, IDM_ABOUT, text);
        }
    }
    for (const int id : kControlIds) {
        if (HWND child = GetDlgItem(dialog, id)) {
            m_controls[id] = make_control(id, child);
        }
    }
    m_reports.attach(dialog, *m_dlg);
    // The cast relies on make_control's choice for this id, and at() throws if the template has no
    // such child.
    static_cast<Win32ProgressControl&>(*m_controls.at(IDC_PROGRESS))
        .setPositionObserver([this](int position) { m_reports.onProgress(position); });
    // Run as administrator, the window would not hear Explorer's drops otherwise.
    for (const UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, kCopyGlobalDataMessage}) {
        ChangeWindowMessageFilterEx(dialog, message, MSGFLT_ALLOW, nullptr);
    }
    DragAcceptFiles(dialog, TRUE);
    // Comes after the controls are wrapped, since control() returns null for ids not yet in
    // m_controls, and after attach, which must precede the logic's first message.
    m_dlg->OnInitDialog();
    if (m_givenFile) {
        // Posted so that the file is opened from the message loop, once WM_INITDIALOG has been
        // answered.
        PostMessageW(dialog, kOpenGivenFileMessage, 0, 0);
    }
}

INT_PTR MainWindowWin32::HandleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A registered message gets its number at run time, so it cannot be a case label below.
    if (message == taskbar_button_created_message()) {
        m_reports.onButtonCreated();
        return TRUE;
    }
    switch (message) {
        case kWakeMessage:
            m_queue.runPending();
            return TRUE;
        case kOpenGivenFileMessage:
            if (m_givenFile) {
                // The exchange empties m_givenFile before the logic is called, so a second such
                // message opens nothing.
                m_dlg->OpenGivenPaths({*std::exchange(m_givenFile, {})});
            }
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_DESTROY:
            m_reports.onWindowEnded();
            return FALSE;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of a system command itself: 0xF063 & 0xFFF0 gives
            // 0xF060. IDM_ABOUT can match only if its own low four bits are zero.
            if ((wParam & 0xFFF0) == IDM_ABOUT) {
                m_dlg->OnSysCommand(static_cast<unsigned>(wParam), lParam);
                return TRUE;
            }
            return FALSE;  // minimise, move, close: the system's handling
        case WM_PAINT:
            if (IsIconic(m_window)) {
                OnPaint();
                return TRUE;
            }
            return FALSE;
        case WM_QUERYDRAGICON:
            // One of the few dialog messages whose result is returned directly.
            return reinterpret_cast<INT_PTR>(m_icons.big());
        case WM_CLOSE:
            m_dlg->OnClose();
            return TRUE;
        case WM_COMMAND:
            return OnCommand(wParam) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

bool MainWindowWin32::OnCommand(WPARAM wParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The combo boxes come before the BN_CLICKED test, which would turn their CBN_SELCHANGE away.
    // Their other notifications are claimed without any action.
    if (id == IDC_AUDIO_CODEC) {
        if (code == CBN_SELCHANGE) {
            m_dlg->OnCodecChanged();
        }
        return true;
    }
    if (id == IDC_SOUND) {
        if (code == CBN_SELCHANGE) {
            m_dlg->OnSoundChanged();
        }
        return true;
    }
    // BN_CLICKED is 0, and Enter and Escape also arrive with 0 in the high word, so IDOK and
    // IDCANCEL get past this test.
    if (code != BN_CLICKED) {
        return false;
    }
    switch (id) {
        case IDC_BROWSE_INPUT:
            m_dlg->OnBrowseInput();
            return true;
        case IDC_BROWSE_OUTPUT:
            m_dlg->OnBrowseOutput();
            return true;
        case IDC_STOP:
            m_dlg->OnStop();
            return true;
        case IDC_TRANSCODE:
            m_dlg->OnTranscode();
            return true;
        case IDOK:  // Enter away from a push button
            m_dlg->OnOK();
            return true;
        case IDCANCEL:  // Escape
            m_dlg->OnCancel();
            return true;
        default:
            return false;
    }
}

// The names are copied out first, so the drop's memory can be released before the logic starts on
// them.
void MainWindowWin32::OnDropFiles(HDROP drop) {
    const std::vector<std::u16string> names = dropped_paths(drop);
    DragFinish(drop);
    m_dlg->OnDropPaths(names);
}

// Reached only while the window is minimised. BeginPaint validates the update region; without it
// Windows would keep sending WM_PAINT.
void MainWindowWin32::OnPaint() {
    HWND window = m_window;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const UINT dpi = window_dpi(window);
    const int icon_width = system_metric_for_dpi(SM_CXICON, dpi);
    const int icon_height = system_metric_for_dpi(SM_CYICON, dpi);
    RECT client{};
    GetClientRect(window, &client);
    // Signed, truncating toward zero: a 0 x 0 client puts a 32-pixel icon at -15.
    const int x = (client.right - client.left - icon_width + 1) / 2;
    const int y = (client.bottom - client.top - icon_height + 1) / 2;
    DrawIconEx(dc, x, y, m_icons.big(), icon_width, icon_height, 0, nullptr, DI_NORMAL);
    EndPaint(window, &paint);
}

}  // namespace tessarin
