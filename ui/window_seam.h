// Window logic: the seam each front end supplies (controls, prompts, the dialog).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin {

// What the window logic needs of one control; each platform supplies it.
class Control {
public:
    virtual ~Control() = default;
    virtual std::u16string text() const = 0;
    virtual void setText(std::u16string_view text) = 0;
    // Read by the tests and the tests' build of the front end only.
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
};

class ProgressControl : public Control {
public:
    virtual void setRange(int low, int high) = 0;
    virtual std::pair<int, int> range() const = 0;
    // Out-of-range positions are held within the range.
    virtual void setPosition(int position) = 0;
};

// A drop-down list: its text is the selected item's, or empty.
class ComboControl : public Control {
public:
    virtual void addItem(std::u16string_view text) = 0;
    virtual void setCurrentIndex(int index) = 0;
    // -1 when no item is selected.
    virtual int currentIndex() const = 0;
};

enum class MessageBoxKind { Ok, YesNo };
enum class FileDialogKind { Open, Save };

// The modal questions and outside actions, kept apart so tests can answer them.
class Prompts {
public:
    virtual ~Prompts() = default;
    // Returns IDOK, or IDYES / IDNO; IDCANCEL once withdrawn.
    virtual int messageBox(std::u16string_view text, MessageBoxKind kind) = 0;
    // Closes the open message box that shows text, unanswered: its
    // messageBox call returns IDCANCEL. Nothing when no such box is open.
    virtual void withdrawMessageBox(std::u16string_view text) = 0;
    // filter uses the pipe notation "Description|*.a; *.b||"; nothing when cancelled.
    virtual std::optional<std::u16string> fileDialog(FileDialogKind kind,
                                                     std::u16string_view filter) = 0;
    // Open, with several files allowed; empty when cancelled.
    virtual std::vector<std::u16string> openFilesDialog(std::u16string_view filter) = 0;
    virtual void showInFolder(std::u16string_view path) = 0;
    virtual void runAboutBox() = 0;
};

// What a name handed over from outside stands for.
enum class PathKind { Missing, File, Folder };

// What the window logic asks the platform about a name it is handed (a drop,
// the program's argument); each front end answers as its platform reads names.
class PathQuestions {
public:
    virtual ~PathQuestions() = default;
    virtual PathKind kindOf(const std::u16string& path) const = 0;
    // The name made absolute, in the platform's clean form.
    virtual std::u16string absolutePath(const std::u16string& path) const = 0;
};

// The dialog around the controls.
class DialogFrame {
public:
    virtual ~DialogFrame() = default;
    // nullptr for an unknown id.
    virtual Control* control(int id) = 0;
    // Ends the modal run with result.
    virtual void endDialog(int result) = 0;
    // Opens the list window on several files or folders, modally.
    virtual void openList(const std::vector<std::u16string>& paths) = 0;
};

}  // namespace tessarin
