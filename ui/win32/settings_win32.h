// Win32 front end: the remembered choices' store, the user's registry.
#pragma once

#include "settings.h"

namespace tessarin {

// Under HKEY_CURRENT_USER.
inline constexpr wchar_t kSettingsKey[] = L"Software\\Tessarin";
inline constexpr wchar_t kFilesAtOnceValue[] = L"FilesAtOnce";  // a REG_DWORD
inline constexpr wchar_t kSoundValue[] = L"Sound";              // a REG_SZ

// The values under kSettingsKey; a value of another type reads as missing.
class RegistrySettingsStore : public SettingsStore {
public:
    std::optional<int> readNumber(Setting setting) override;
    std::optional<std::string> readText(Setting setting) override;
    // A write the registry refuses is lost: the choice still holds for this run.
    void writeNumber(Setting setting, int value) override;
    void writeText(Setting setting, const std::string& value) override;
};

}  // namespace tessarin
