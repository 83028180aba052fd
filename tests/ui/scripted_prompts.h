// Window tests: prompts answered from a script, for either front end and the window logic.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "resource_ids.h"
#include "window_seam.h"

namespace tessarin::testing {

// Answers the window's questions from a script and records what it asked.
class ScriptedPrompts : public Prompts {
public:
    struct Message {
        std::u16string text;
        MessageBoxKind kind;
    };

    std::deque<int> answers;                            // for Yes/No boxes; IDNO when empty
    std::deque<std::optional<std::u16string>> files;    // nothing: cancelled
    std::deque<std::vector<std::u16string>> fileLists;  // Open's several; before files
    std::vector<Message> messages;
    std::vector<std::u16string> filters;
    std::vector<std::u16string> shownInFolder;
    std::vector<std::u16string> withdrawn;
    int aboutBoxes = 0;
    // Runs while a message box is open, as the user could act during its loop.
    std::function<void()> whileAsking;

    int messageBox(std::u16string_view text, MessageBoxKind kind) override {
        messages.push_back({std::u16string(text), kind});
        const std::size_t withdrawn_before = withdrawn.size();
        if (auto action = std::exchange(whileAsking, nullptr))
            action();
        // A box withdrawn while it was open goes unanswered, as a real one does.
        if (std::find(withdrawn.begin() + static_cast<std::ptrdiff_t>(withdrawn_before),
                      withdrawn.end(), text) != withdrawn.end())
            return IDCANCEL;
        if (kind == MessageBoxKind::Ok)
            return IDOK;
        if (answers.empty())
            return IDNO;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void withdrawMessageBox(std::u16string_view text) override { withdrawn.emplace_back(text); }
    std::optional<std::u16string> fileDialog(FileDialogKind, std::u16string_view filter) override {
        filters.emplace_back(filter);
        if (files.empty())
            return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
    std::vector<std::u16string> openFilesDialog(std::u16string_view filter) override {
        if (fileLists.empty()) {
            auto file = fileDialog(FileDialogKind::Open, filter);
            return file ? std::vector<std::u16string>{*file} : std::vector<std::u16string>{};
        }
        filters.emplace_back(filter);
        auto list = fileLists.front();
        fileLists.pop_front();
        return list;
    }
    void showInFolder(std::u16string_view path) override { shownInFolder.emplace_back(path); }
    void runAboutBox() override { ++aboutBoxes; }
};

}  // namespace tessarin::testing
