// Win32 front end: the list window for many movies, supplying the list's seam on Win32.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch_list.h"
#include "dialog_win32.h"
#include "settings_win32.h"
#include "taskbar_win32.h"
#include "window_queue.h"

namespace tessarin {

// The dialog template IDD_BATCH: a ListView with check boxes, the codec
// choice, the sound and "Files at once" (both kept in the registry),
// "Include subfolders", "Keep the original too", the overall bar with its
// "n of m", Convert and Cancel. Its own taskbar button follows the whole list.
class BatchWindowWin32 : public BatchListView, public DialogWin32 {
public:
    // Posted after a DPI change, to lay the controls out at the new scale.
    static constexpr UINT kRelayoutMessage = WM_APP + 2;

    // Answers ask() instead of a question box; for tests.
    using Asker = std::function<int(std::u16string_view, const std::vector<std::u16string>&)>;

    // taskbar: nullptr for the shell's taskbar button.
    explicit BatchWindowWin32(TaskbarButton* taskbar = nullptr, Asker asker = {});
    ~BatchWindowWin32() override;
    BatchWindowWin32(const BatchWindowWin32&) = delete;
    BatchWindowWin32& operator=(const BatchWindowWin32&) = delete;

    // Shows the list of paths (files and folders) modally over owner; returns
    // once it has closed and no thread of the list can reach it any more.
    INT_PTR DoModal(const std::vector<std::u16string>& paths, HWND owner = nullptr);
    // Creates the dialog modeless, for tests that drive it themselves.
    HWND Create(const std::vector<std::u16string>& paths);

    BatchList& logic() { return *m_list; }
    WindowQueue& queue() { return m_queue; }
    // The sound list's tip, destroyed with the dialog that owns it.
    HWND soundTip() const { return m_soundTip; }

    void setTitle(std::u16string_view title) override;
    void setRowCount(int count) override;
    void showRow(int index, const BatchRow& row) override;
    void setNote(std::u16string_view note) override;
    void setOverall(int position, std::u16string_view count) override;
    void setRunning(bool running) override;
    void setConvertEnabled(bool enabled) override;
    int selectedRow() const override;
    int ask(std::u16string_view text, const std::vector<std::u16string>& buttons) override;
    void showInFolder(std::u16string_view path) override;
    void endDialog(int result) override { endWith(result); }

private:
    void OnInitDialog(HWND dialog) override;
    INT_PTR HandleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void windowEnded() override { m_list->OnWindowEnded(); }
    bool OnCommand(WPARAM wParam);
    void OnItemChanged(const NMLISTVIEW& change);
    void OnSize();
    void fillLastColumn();
    void addSoundTip();
    void showSoundTip();
    SIZE DialogUnits() const;
    int Scaled(int pixels, bool horizontal) const;
    void reportToTaskbar(ListEvent event, double progress);
    HWND item(int id) const { return GetDlgItem(m_window, id); }
    // A drop-down list's chosen position; -1 for none.
    int chosen(int id) const {
        return static_cast<int>(SendMessageW(item(id), CB_GETCURSEL, 0, 0));
    }

    std::unique_ptr<ShellTaskbarButton> m_ownTaskbar;
    TaskbarButton& m_taskbar;
    Asker m_asker;
    std::vector<std::u16string> m_paths;
    bool m_showing = false;  // rows being shown: their check boxes are not the user's
    bool m_buttonReady = false;
    bool m_listRunning = false;
    int m_taskbarPercent = -1;
    HWND m_soundTip = nullptr;
    // The template's layout as first shown, with its pixels per 100 dialog units.
    SIZE m_initialClient{};
    SIZE m_initialUnits{};
    std::vector<std::pair<int, RECT>> m_initialRects;
    WindowQueue m_queue;
    RegistrySettingsStore m_settings;
    std::unique_ptr<BatchList> m_list;
};

}  // namespace tessarin
