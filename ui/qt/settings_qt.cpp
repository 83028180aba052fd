// Qt front end: remembered choices, in the user's Tessarin settings file.
#include "settings_qt.h"

#include <QSettings>
#include <algorithm>

#include "list_runner.h"

namespace tessarin {
namespace {

const char* const kFilesAtOnceKey = "list/filesAtOnce";
const char* const kSoundKey = "sound";

QSettings settings() {
    return QSettings(QStringLiteral("Tessarin"), QStringLiteral("Tessarin"));
}

}  // namespace

int saved_files_at_once() {
    bool valid = false;
    const int saved = settings().value(kFilesAtOnceKey).toInt(&valid);
    // A file edited by hand, or saved on a machine with more cores.
    return valid ? std::clamp(saved, 1, most_files_at_once()) : default_files_at_once();
}

void save_files_at_once(int files) {
    settings().setValue(kFilesAtOnceKey, files);
}

Sound saved_sound() {
    const QByteArray name = settings().value(kSoundKey).toString().toUtf8();
    return sound_named(std::string_view(name.constData(), static_cast<std::size_t>(name.size())))
        .value_or(Sound::Standard);
}

void save_sound(Sound sound) {
    const std::string_view name = sound_row(sound).name;
    settings().setValue(kSoundKey,
                        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace tessarin
