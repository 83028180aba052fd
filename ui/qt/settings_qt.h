// Qt front end: the remembered choices' store, the user's Tessarin settings file.
#pragma once

#include "settings.h"

namespace tessarin {

// Qt's settings under the organisation and application "Tessarin"; keys
// "list/filesAtOnce" and "sound".
class QtSettingsStore : public SettingsStore {
public:
    std::optional<int> readNumber(Setting setting) override;
    std::optional<std::string> readText(Setting setting) override;
    void writeNumber(Setting setting, int value) override;
    void writeText(Setting setting, const std::string& value) override;
};

}  // namespace tessarin
