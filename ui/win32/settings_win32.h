// Win32 front end: the choices Tessarin keeps between runs, in the user's registry.
#pragma once

#include "sound_mix.h"

namespace tessarin {

// Under HKEY_CURRENT_USER.
inline constexpr wchar_t kSettingsKey[] = L"Software\\Tessarin";
inline constexpr wchar_t kFilesAtOnceValue[] = L"FilesAtOnce";
inline constexpr wchar_t kSoundValue[] = L"Sound";

// The list's "Files at once", 1 to most_files_at_once(); default_files_at_once()
// when nothing usable was kept.
int read_files_at_once();
// False when the registry refused it.
bool write_files_at_once(int files);

// The sound both windows start with, kept by its name (a REG_SZ,
// "clear-dialogue"); Standard when nothing usable was kept.
Sound read_sound();
// False when the registry refused it.
bool write_sound(Sound sound);

}  // namespace tessarin
