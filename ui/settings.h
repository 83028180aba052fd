// Window logic: the choices Tessarin remembers between runs, for both
// windows; each platform stores them (Qt's settings, the registry).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sound_mix.h"

namespace tessarin {

// What is remembered; each store names them as its platform does.
enum class Setting { FilesAtOnce, Sound };

// Where the values live; a store of the platform, or a test's.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Nothing when the value is missing or not of that kind.
    virtual std::optional<int> readNumber(Setting setting) = 0;
    virtual std::optional<std::string> readText(Setting setting) = 0;
    virtual void writeNumber(Setting setting, int value) = 0;
    virtual void writeText(Setting setting, const std::string& value) = 0;
};

// The platform's own store of the user's settings; settings_qt.cpp and
// settings_win32.cpp supply it.
std::unique_ptr<SettingsStore> make_settings_store();

// The remembered choices, read as the windows may use them.
class Settings {
public:
    explicit Settings(SettingsStore& store) : m_store(store) {}

    // The list's "Files at once", held to what the list offers (a value
    // kept on a machine with more cores, or edited by hand); one a core when
    // nothing usable was kept.
    int filesAtOnce() const;
    void setFilesAtOnce(int files);

    // The sound both windows start with, kept by its name ("clear-dialogue");
    // Standard when nothing usable was kept.
    Sound sound() const;
    void setSound(Sound sound);

private:
    SettingsStore& m_store;
};

}  // namespace tessarin
