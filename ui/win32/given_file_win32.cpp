// Win32 front end: names handed over by a drop or on the command line, read as Windows reads them.
#include "given_file_win32.h"

#include "given_paths.h"
#include "text_win32.h"

namespace tessarin {

// Tells what a handed-over name refers to and turns names into full paths. dropped_paths copies
// the shell's names out unchanged, while absolute_paths and names_a_folder each put their question
// to a temporary Win32PathQuestions, which holds no state.
PathKind Win32PathQuestions::kindOf(const std::u16string& path) const {
    if (path.empty()) {
        return PathKind::Missing;
    }
    const DWORD attributes = GetFileAttributesW(as_wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return PathKind::Missing;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
}

// No MAX_PATH limit here: the buffer grows to what the name needs.
std::u16string Win32PathQuestions::absolutePath(const std::u16string& path) const {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFullPathNameW(as_wide(path), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        if (length == 0) {
            return path;
        }
        // On success the returned length leaves out the NUL; with too small a buffer it is the
        // size needed, NUL included. A 300-character result first returns 301, the buffer grows to
        // 301, and the next call returns 300.
        if (length < buffer.size()) {
            return from_wide(buffer.data(), length);
        }
        buffer.resize(length);
    }
}

std::vector<std::u16string> dropped_paths(HDROP drop) {
    std::vector<std::u16string> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The queried length leaves out the terminating NUL, hence one more here and in the
        // copying call.
        std::vector<wchar_t> name(length + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, name.data(), length + 1);
        names.push_back(from_wide(name.data(), copied));
    }
    return names;
}

std::vector<std::u16string> absolute_paths(const std::vector<std::u16string>& paths) {
    return absolute_paths(paths, Win32PathQuestions());
}

bool names_a_folder(const std::u16string& path) {
    return Win32PathQuestions().kindOf(path) == PathKind::Folder;
}

}  // namespace tessarin
