// Win32 front end: the kept choices, read and written with the plain registry API.
#include "settings_win32.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "list_runner.h"
#include "text_win32.h"
#include "utf16.h"

namespace tessarin {
namespace {

bool write_value(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

}  // namespace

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
    const DWORD value = static_cast<DWORD>(std::max(files, 1));
    return write_value(kFilesAtOnceValue, REG_DWORD, &value, sizeof value);
}

Sound read_sound() {
    // Room to spare for the longest name; a longer value is no name.
    wchar_t kept[32] = {};
    DWORD size = sizeof kept;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kSoundValue, RRF_RT_REG_SZ, nullptr, kept,
                     &size) != ERROR_SUCCESS) {
        return Sound::Standard;
    }
    return sound_named(utf8_from_utf16(from_wide(kept, wcslen(kept)))).value_or(Sound::Standard);
}

bool write_sound(Sound sound) {
    const std::u16string value = utf16_from_utf8(sound_row(sound).name);
    return write_value(kSoundValue, REG_SZ, as_wide(value),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

}  // namespace tessarin
