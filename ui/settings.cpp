// Window logic: the remembered choices' defaults and limits, once for every platform.
#include "settings.h"

#include <algorithm>

#include "list_runner.h"

namespace tessarin {

// Turns stored values into choices the windows can use: reads fall back to a default when nothing
// usable was kept.
int Settings::filesAtOnce() const {
    const std::optional<int> kept = m_store.readNumber(Setting::FilesAtOnce);
    // If 8 is the most offered, a kept 40 reads as 8 and a kept 0 as 1.
    return kept ? std::clamp(*kept, 1, most_files_at_once()) : default_files_at_once();
}

void Settings::setFilesAtOnce(int files) {
    m_store.writeNumber(Setting::FilesAtOnce, std::max(files, 1));
}

Sound Settings::sound() const {
    const std::optional<std::string> kept = m_store.readText(Setting::Sound);
    return kept ? sound_named(*kept).value_or(Sound::Standard) : Sound::Standard;
}

void Settings::setSound(Sound sound) {
    m_store.writeText(Setting::Sound, std::string(sound_row(sound).name));
}

}  // namespace tessarin
