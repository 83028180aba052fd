// Win32 front end: the Prompts of window_seam.h on Win32.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "window_seam.h"

namespace tessarin {

// The application's name as message boxes show it: the executable's file
// name without its extension.
std::u16string application_name();

// A message box with the application's name as caption and the default icon
// of its kind: the exclamation mark for OK, the question mark for Yes/No.
int show_message_box(HWND owner, std::u16string_view text, MessageBoxKind kind);

// "Description|*.a; *.b||" as the NUL-separated list of OPENFILENAME.
std::wstring win32_filter(std::u16string_view pipe_filter);

// The names an Open dialog with several files allowed hands back: one full
// path, or the folder and then each name in it, NUL-separated.
std::vector<std::u16string> chosen_files(const wchar_t* buffer);

// The system's message boxes, common file dialogs, shell and the About box.
class Win32Prompts : public Prompts {
public:
    explicit Win32Prompts(HWND owner = nullptr) : m_owner(owner) {}
    void setOwner(HWND owner) { m_owner = owner; }

    int messageBox(std::u16string_view text, MessageBoxKind kind) override;
    void withdrawMessageBox(std::u16string_view text) override;
    std::optional<std::u16string> fileDialog(FileDialogKind kind,
                                             std::u16string_view filter) override;
    std::vector<std::u16string> openFilesDialog(std::u16string_view filter) override;
    void showInFolder(std::u16string_view path) override;
    void runAboutBox() override;

private:
    // The names chosen, NUL-separated as the dialog leaves them; nothing when cancelled.
    std::optional<std::wstring> runFileDialog(FileDialogKind kind, std::u16string_view filter,
                                              bool several);

    HWND m_owner;
};

}  // namespace tessarin
