// Win32 front end: the kept choices, read and written with the plain registry API.
#include "settings_win32.h"

#include <windows.h>

#include <algorithm>

#include "list_runner.h"

namespace tessarin {

int read_files_at_once() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kFilesAtOnceValue, RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS) {
        return default_files_at_once();
    }
    // Kept on a machine with more cores, or edited by hand.
    const DWORD most = static_cast<DWORD>(most_files_at_once());
    return static_cast<int>(std::clamp<DWORD>(value, 1, most));
}

bool write_files_at_once(int files) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD value = static_cast<DWORD>(std::max(files, 1));
    const LONG result = RegSetValueExW(key, kFilesAtOnceValue, 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

}  // namespace tessarin
