// Tests: remembered choices kept in memory, as a platform's store keeps them.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "settings.h"

namespace tessarin::testing {

// Numbers and texts sit in separate public maps, so a test can fill or inspect them without going
// through the interface.
class MemorySettingsStore : public SettingsStore {
public:
    std::map<Setting, int> numbers;
    std::map<Setting, std::string> texts;

    std::optional<int> readNumber(Setting setting) override {
        const auto kept = numbers.find(setting);
        // A setting absent from the map gives an empty optional, so a kept 0 stays distinct from
        // no choice at all.
        return kept == numbers.end() ? std::nullopt : std::optional<int>(kept->second);
    }
    std::optional<std::string> readText(Setting setting) override {
        const auto kept = texts.find(setting);
        return kept == texts.end() ? std::nullopt : std::optional<std::string>(kept->second);
    }
    // operator[] adds or replaces, so the last value written wins.
    void writeNumber(Setting setting, int value) override { numbers[setting] = value; }
    void writeText(Setting setting, const std::string& value) override { texts[setting] = value; }
};

}  // namespace tessarin::testing
