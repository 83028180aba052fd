// Qt front end: remembered choices, in the user's Tessarin settings file.
#include "settings_qt.h"

#include <QSettings>

namespace tessarin {
namespace {

// Keeps the two remembered choices in the user's settings through QSettings. Each read or write
// turns its Setting into a key with key_of and opens a short-lived QSettings, so the store holds
// no state.
QString key_of(Setting setting) {
    switch (setting) {
        case Setting::FilesAtOnce:
            return QStringLiteral("list/filesAtOnce");
        case Setting::Sound:
            return QStringLiteral("sound");
    }
    return {};
}

QSettings settings() {
    return QSettings(QStringLiteral("Tessarin"), QStringLiteral("Tessarin"));
}

}  // namespace

std::optional<int> QtSettingsStore::readNumber(Setting setting) {
    bool valid = false;
    // A missing key gives an invalid QVariant, for which toInt sets valid to false, so absent and
    // non-numeric values both read as nothing. A stored "4" reads as 4, "four" as nothing.
    const int value = settings().value(key_of(setting)).toInt(&valid);
    return valid ? std::optional<int>(value) : std::nullopt;
}

std::optional<std::string> QtSettingsStore::readText(Setting setting) {
    const QVariant value = settings().value(key_of(setting));
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

void QtSettingsStore::writeNumber(Setting setting, int value) {
    settings().setValue(key_of(setting), value);
}

void QtSettingsStore::writeText(Setting setting, const std::string& value) {
    settings().setValue(key_of(setting), QString::fromStdString(value));
}

std::unique_ptr<SettingsStore> make_settings_store() {
    return std::make_unique<QtSettingsStore>();
}

}  // namespace tessarin
