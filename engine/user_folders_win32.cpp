// Engine, Windows: the user's folders, as the shell names them.
#include <windows.h>

#include <shlobj.h>

#include <string>

#include "user_folders.h"

namespace tessarin {

// Asks the shell for the user's local application data folder and builds the library's default
// path on it; a failed lookup passes through both functions as an empty string.
std::u16string user_cache_folder() {
    PWSTR folder = nullptr;
    std::u16string path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
        path.assign(folder, folder + wcslen(folder));
    }
    // The shell's string is the caller's to free, even after a failure; null is accepted.
    CoTaskMemFree(folder);
    return path;
}

std::u16string default_library_path() {
    const std::u16string folder = user_cache_folder();
    // Without the empty check the result would be a path from the current drive's root.
    return folder.empty() ? folder : folder + u"\\Tessarin\\library.sqlite";
}

const char* default_library_text() {
    return "%LOCALAPPDATA%\\Tessarin\\library.sqlite";
}

}  // namespace tessarin
