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

std::u16string cannot_open_message(const std::u16string& path) {
    return path + u" cannot be opened. Please choose a video file.";
}

}  // namespace

void open_given_file(CTessarinDlg& dlg, Prompts& prompts, const std::u16string& path) {
    const std::u16string absolute = full_path(path);
    if (path.empty() || !names_a_file(absolute)) {
        prompts.messageBox(cannot_open_message(path), MessageBoxKind::Ok);
        return;
    }
    dlg.ChooseInput(absolute);
}

std::optional<std::u16string> dropped_file(HDROP drop) {
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) {
        return std::nullopt;
    }
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::vector<wchar_t> name(length + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, 0, name.data(), length + 1);
    const std::u16string path = from_wide(name.data(), copied);
    if (path.empty() || !names_a_file(path)) {
        return std::nullopt;
    }
    return full_path(path);
}

}  // namespace tessarin
