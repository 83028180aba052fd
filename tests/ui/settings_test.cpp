// The remembered choices' defaults and limits, over a store in memory.
#include <gtest/gtest.h>

#include <climits>

#include "list_runner.h"
#include "memory_settings_store.h"
#include "settings.h"

namespace tessarin {
namespace {

using testing::MemorySettingsStore;

// What is kept is held to what the list offers; nothing kept is one a core.
TEST(Settings, FilesAtOnceIsHeldToWhatTheListOffers) {
    const int most = most_files_at_once();
    const struct {
        std::optional<int> kept;
        int read;
    } cases[] = {
        {std::nullopt, default_files_at_once()},
        {1, 1},
        {2, std::min(2, most)},
        {most, most},
        {most + 1, most},  // kept on a machine with more cores
        {INT_MAX, most},
        {0, 1},
        {-3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept ? std::to_string(*c.kept) : "none");
        MemorySettingsStore store;
        if (c.kept) {
            store.numbers[Setting::FilesAtOnce] = *c.kept;
        }
        EXPECT_EQ(Settings(store).filesAtOnce(), c.read);
    }
}

TEST(Settings, FilesAtOnceIsWrittenAsAtLeastOne) {
    const struct { int written, kept; } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        MemorySettingsStore store;
        Settings(store).setFilesAtOnce(c.written);
        EXPECT_EQ(store.numbers.at(Setting::FilesAtOnce), c.kept);
    }
}

// Kept by its name; anything the windows would not have written is Standard.
TEST(Settings, TheSoundIsKeptByItsNameAndAnythingElseIsStandard) {
    const struct {
        std::optional<std::string> kept;
        Sound read;
    } cases[] = {
        {std::nullopt, Sound::Standard},
        {"standard", Sound::Standard},
        {"clear-dialogue", Sound::ClearDialogue},
        {"Clear dialogue", Sound::Standard},  // the shown name is no kept one
        {"loud", Sound::Standard},
        {"", Sound::Standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept.value_or("none"));
        MemorySettingsStore store;
        if (c.kept) {
            store.texts[Setting::Sound] = *c.kept;
        }
        EXPECT_EQ(Settings(store).sound(), c.read);
    }
    for (const SoundRow& row : kSoundTable) {
        MemorySettingsStore store;
        Settings(store).setSound(row.sound);
        EXPECT_EQ(store.texts.at(Setting::Sound), row.name);
        EXPECT_EQ(Settings(store).sound(), row.sound);
    }
}

}  // namespace
}  // namespace tessarin
