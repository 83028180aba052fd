// Qt front end: the Prompts of window_seam.h on Qt.
#pragma once

#include <QWidget>

#include "window_seam.h"

namespace tessarin {

// Qt's message boxes, file dialogs and About box.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* owner) : m_owner(owner) {}
    int messageBox(std::u16string_view text, MessageBoxKind kind) override;
    void withdrawMessageBox(std::u16string_view text) override;
    std::optional<std::u16string> fileDialog(FileDialogKind kind,
                                             std::u16string_view filter) override;
    std::vector<std::u16string> openFilesDialog(std::u16string_view filter) override;
    void showInFolder(std::u16string_view path) override;
    void runAboutBox() override;

private:
    // The chosen names; empty when cancelled.
    QStringList runFileDialog(FileDialogKind kind, std::u16string_view filter, bool several);

    QWidget* m_owner;
};

// A message box before any window exists, or on behalf of one.
int show_message_box(QWidget* owner, std::u16string_view text, MessageBoxKind kind);

}  // namespace tessarin
