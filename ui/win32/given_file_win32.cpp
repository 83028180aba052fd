// Win32 front end: a file handed over by a drop or on the command line.
#include "given_file_win32.h"

#include <vector>

#include "text_win32.h"

namespace tessarin {
namespace {

bool names_a_file(const std::u16string& path) {
    const std::u16string copy(path);
    const DWORD attributes = GetFileAttributesW(as_wide(copy));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The output is proposed beside the input, so the input must be absolute;
// GetFullPathNameW also folds "." and ".." and turns '/' into '\'. No MAX_PATH
// limit here: the buffer grows to what the name needs.
std::u16string full_path(const std::u16string& path) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFullPathNameW(as_wide(path), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        if (length == 0) {
            return path;
        }
        if (length < buffer.size()) {
            return from_wide(buffer.data(), length);
        }
        buffer.resize(length);
    }
}

std::vector<std::u16string> dropped_names(HDROP drop) {
    std::vector<std::u16string> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::vector<wchar_t> name(length + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, name.data(), length + 1);
        names.push_back(from_wide(name.data(), copied));
    }
    return names;
}

std::u16string cannot_open_message(const std::u16string& path) {
    return path + u" cannot be opened. Please choose a video file.";
}

}  // namespace

bool names_a_folder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(as_wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::u16string> absolute_paths(const std::vector<std::u16string>& paths) {
    std::vector<std::u16string> absolute;
    for (const std::u16string& path : paths) {
        absolute.push_back(full_path(path));
    }
    return absolute;
}

std::optional<std::vector<std::u16string>> dropped_list(HDROP drop) {
    std::vector<std::u16string> names = dropped_names(drop);
    std::erase(names, std::u16string());
    if (names.empty() || (names.size() == 1 && !names_a_folder(names.front()))) {
        return std::nullopt;
    }
    return absolute_paths(names);
}

void open_given_file(CTessarinDlg& dlg, Prompts& prompts, const std::u16string& path) {
    const std::u16string absolute = full_path(path);
    if (path.empty() || !names_a_file(absolute)) {
        prompts.messageBox(cannot_open_message(path), MessageBoxKind::Ok);
        return;
    }
    dlg.ChooseInput(absolute);
}

std::optional<std::u16string> dropped_file(HDROP drop) {
    const std::vector<std::u16string> names = dropped_names(drop);
    if (names.size() != 1) {
        return std::nullopt;
    }
    const std::u16string& path = names.front();
    if (path.empty() || !names_a_file(path)) {
        return std::nullopt;
    }
    return full_path(path);
}

}  // namespace tessarin
