// Win32 front end: the kept choices, read and written with the plain registry API.
#include "settings_win32.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>

#include "text_win32.h"
#include "utf16.h"

namespace tessarin {
namespace {

const wchar_t* value_of(Setting setting) {
    switch (setting) {
        case Setting::FilesAtOnce:
            return kFilesAtOnceValue;
        case Setting::Sound:
            return kSoundValue;
    }
    return L"";
}

void write_value(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

}  // namespace

std::optional<int> RegistrySettingsStore::readNumber(Setting setting) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, value_of(setting), RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // A count beyond int's range is more than any list offers: the largest
    // int, which Settings holds to the most, as a large count in range.
    return static_cast<int>(std::min<DWORD>(value, INT_MAX));
}

std::optional<std::string> RegistrySettingsStore::readText(Setting setting) {
    // Room to spare for the longest name; a longer value is no name.
    wchar_t kept[32] = {};
    DWORD size = sizeof kept;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, value_of(setting), RRF_RT_REG_SZ, nullptr,
                     kept, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return utf8_from_utf16(from_wide(kept, wcslen(kept)));
}

void RegistrySettingsStore::writeNumber(Setting setting, int value) {
    const DWORD number = static_cast<DWORD>(value);
    write_value(value_of(setting), REG_DWORD, &number, sizeof number);
}

void RegistrySettingsStore::writeText(Setting setting, const std::string& value) {
    const std::u16string text = utf16_from_utf8(value);
    write_value(value_of(setting), REG_SZ, as_wide(text),
                static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

std::unique_ptr<SettingsStore> make_settings_store() {
    return std::make_unique<RegistrySettingsStore>();
}

}  // namespace tessarin
