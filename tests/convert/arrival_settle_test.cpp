// When a file that arrived in a watched folder is due: timelines on a fake
// clock with fake stamps.
#include "arrival_settle.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tessarin {
namespace {

// Replays written timelines against ArrivalSettle without real files or waiting. For each timeline
// the test makes a fresh settle and a fresh FakeDisk, then runs the steps in the order listed:
// disk steps change only the fake stamps and holders, while the others call the settle or compare
// its answers. The settle sees the disk through two callbacks handed to due(), so a change on disk
// counts only from the next Due step.
constexpr std::int64_t kSecond = 1000000;
// The times in the timelines are worked out from these five seconds, so changing it means
// reworking them.
constexpr std::int64_t kSettle = 5 * kSecond;

// Due and NextLook ignore path; their steps name a file only to fill the field.
struct Step {
    enum Op { Note, Write, Touch, Remove, Hold, Release, Forget, Due, NextLook };
    std::int64_t at_s;
    Op op;
    std::u16string path;                      // Forget: the folder
    std::vector<std::u16string> due = {};     // Due: what comes out
    // In seconds, like at_s; nullopt expects that no look is planned at all.
    std::optional<std::int64_t> next_s = {};  // NextLook
};

// The steps must leave nothing waiting, because the test ends each timeline by expecting an empty
// settle.
struct Timeline {
    const char* name;
    std::vector<Step> steps;
};

// The files and their holders, as the settle sees them through its callbacks.
struct FakeDisk {
    // A path without an entry is a file that does not exist.
    std::map<std::u16string, FileStamp> stamps;
    std::set<std::u16string> held;

    void apply(const Step& step) {
        switch (step.op) {
            case Step::Write:  // more bytes, a later time
                ++stamps[step.path].size;
                stamps[step.path].modified = step.at_s;
                break;
            case Step::Touch:  // the same size, a later time
                // The added 1000 keeps a touch apart from any Write stamp: a touch at 3 s gives
                // 1003, a write at 3 s gives 3.
                stamps[step.path].modified = step.at_s + 1000;
                break;
            case Step::Remove:
                stamps.erase(step.path);
                break;
            case Step::Hold:
                held.insert(step.path);
                break;
            case Step::Release:
                held.erase(step.path);
                break;
            default:
                break;
        }
    }
};

const std::u16string a = u"/films/a.mkv";
const std::u16string b = u"/films/b.mkv";
const std::u16string in_sub = u"/films/sub/c.mkv";
// Shares the leading text "/films/sub" but is not below that folder, so a plain prefix comparison
// would wrongly forget it.
const std::u16string in_subway = u"/films/subway/d.mkv";

// Changes count from the look that finds them. A touch at 3 s is found at 5 s, so the file is due
// at 10 s, not 8 s. A file found held at 5 s is also due at 10 s, though its release came at 7 s.
// A new note counts from its own time: noted again at 3 s, due at 8 s.
const Timeline timelines[] = {
    {"grows then stops",
     {{0, Step::Write, a},
      {0, Step::Note, a},
      {0, Step::Due, a, {}},
      {2, Step::Write, a},
      {2, Step::Due, a, {}},
      {4, Step::Write, a},
      {4, Step::Due, a, {}},
      {8, Step::Due, a, {}},
      {9, Step::Due, a, {a}},
      {20, Step::Due, a, {}}}},
    {"a new modification time with the same size is a change",
     {{0, Step::Write, a},
      {0, Step::Note, a},
      {0, Step::Due, a, {}},
      {3, Step::Touch, a},
      {5, Step::Due, a, {}},
      {9, Step::Due, a, {}},
      {10, Step::Due, a, {a}}}},
    {"a held file waits another settle once released",
     {{0, Step::Write, a},
      {0, Step::Hold, a},
      {0, Step::Note, a},
      {0, Step::Due, a, {}},
      {5, Step::Due, a, {}},
      {7, Step::Release, a},
      {9, Step::Due, a, {}},
      {10, Step::Due, a, {a}}}},
    {"a file deleted while waiting waits no more",
     {{0, Step::Write, a},
      {0, Step::Note, a},
      {0, Step::Due, a, {}},
      {1, Step::Remove, a},
      {2, Step::Due, a, {}},
      {2, Step::NextLook, a, {}, std::nullopt},
      {3, Step::Write, a},
      {10, Step::Due, a, {}}}},
    {"events during the settle start it again",
     {{0, Step::Write, a},
      {0, Step::Note, a},
      {0, Step::Due, a, {}},
      {3, Step::Note, a},
      {5, Step::Due, a, {}},
      {7, Step::Due, a, {}},
      {8, Step::Due, a, {a}}}},
    {"a late first look counts from itself",
     {{0, Step::Write, a},
      {0, Step::Note, a},
      {0, Step::NextLook, a, {}, 0},
      {10, Step::Due, a, {}},
      {10, Step::NextLook, a, {}, 15},
      {15, Step::Due, a, {a}}}},
    {"each file settles on its own",
     {{0, Step::Write, a},
      {0, Step::Note, a},
      {0, Step::Due, a, {}},
      {2, Step::Write, b},
      {2, Step::Note, b},
      {2, Step::Due, a, {}},
      {2, Step::NextLook, a, {}, 5},
      {5, Step::Due, a, {a}},
      {5, Step::NextLook, a, {}, 7},
      {7, Step::Due, a, {b}}}},
    {"a folder gone takes the files in and below it, not its namesakes",
     {{0, Step::Write, a},
      {0, Step::Write, in_sub},
      {0, Step::Write, in_subway},
      {0, Step::Note, a},
      {0, Step::Note, in_sub},
      {0, Step::Note, in_subway},
      {0, Step::Due, a, {}},
      {1, Step::Forget, u"/films/sub"},
      {5, Step::Due, a, {a, in_subway}}}},
};

TEST(ArrivalSettle, Timelines) {
    for (const Timeline& timeline : timelines) {
        SCOPED_TRACE(timeline.name);
        ArrivalSettle settle(kSettle);
        FakeDisk disk;
        const auto stamp_of = [&](std::u16string_view path) -> std::optional<FileStamp> {
            const auto it = disk.stamps.find(std::u16string(path));
            // The nullopt is how the settle learns that a file was deleted.
            return it == disk.stamps.end() ? std::nullopt : std::optional(it->second);
        };
        const auto held = [&](std::u16string_view path) {
            return disk.held.contains(std::u16string(path));
        };
        for (const Step& step : timeline.steps) {
            SCOPED_TRACE("at " + std::to_string(step.at_s) + " s");
            const std::int64_t now = step.at_s * kSecond;
            switch (step.op) {
                case Step::Note:
                    settle.note(step.path, now);
                    break;
                case Step::Forget:
                    settle.forget_under(step.path);
                    break;
                case Step::Due:
                    // Compares whole vectors, so the order of the files matters and an empty list
                    // means nothing may come out.
                    EXPECT_EQ(settle.due(now, stamp_of, held), step.due);
                    break;
                case Step::NextLook: {
                    std::optional<std::int64_t> expected;
                    if (step.next_s) {
                        expected = *step.next_s * kSecond;
                    }
                    EXPECT_EQ(settle.next_look_us(), expected);
                    break;
                }
                default:
                    disk.apply(step);
            }
        }
        // A file that came out, was deleted or was forgotten must leave no entry behind.
        EXPECT_TRUE(settle.empty());
    }
}

}  // namespace
}  // namespace tessarin
