// The folder watch on Linux: real folders, real files, real inotify.
#include "folder_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "media_fixture.h"
#include "utf16.h"

namespace tessarin {

// For failures that read: the kind, the path's bytes, the cause.
void PrintTo(const WatchEvent& event, std::ostream* out) {
    // Indexed by the enumerator's value, so the names must keep the order of WatchEvent::Kind; a
    // kind added there needs a name here, or the index runs past the end. GoogleTest finds this
    // function through the namespace of WatchEvent, so it has to stay outside the unnamed one.
    static const char* const kinds[] = {"FileWritten",  "FolderAdded", "FolderGone",
                                        "LimitReached", "Unwatchable", "Overflow"};
    *out << kinds[static_cast<int>(event.kind)] << " \"" << system_bytes_from_utf16(event.path)
         << "\"";
    if (event.error.code != 0) {
        *out << " (error " << event.error.code << ")";
    }
}

namespace {

using testing::make_temp_folder;
using Kind = WatchEvent::Kind;
using namespace std::chrono_literals;

// Goes by the system's bytes, not by UTF-8, because several names below are no valid UTF-8.
std::u16string path_of(const std::string& bytes) {
    return utf16_from_system_bytes(bytes);
}

// The error stays at its default, which suits the kinds expected without a cause.
WatchEvent event(Kind kind, const std::string& bytes) {
    return {kind, path_of(bytes), {}};
}

bool has(const std::vector<WatchEvent>& events, const WatchEvent& wanted) {
    return std::find(events.begin(), events.end(), wanted) != events.end();
}

// Cast to unsigned so that it compares with 1u without mixing signs.
std::size_t count(const std::vector<WatchEvent>& events, const WatchEvent& wanted) {
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), wanted));
}

// Everything the watch reports until wanted has come (or a generous deadline
// passed), and what comes soon after it, so that a doubled event shows.
std::vector<WatchEvent> events_until(FolderWatch& watch, const WatchEvent& wanted) {
    std::vector<WatchEvent> events;
    // A steady clock, so a change of the system time cannot shorten or stretch the deadline. It is
    // looked at only between waits of up to 500 ms. When it passes, the events so far are returned
    // without wanted, so the caller has to check for it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!has(events, wanted) && std::chrono::steady_clock::now() < deadline) {
        for (WatchEvent& e : watch.wait(500ms)) {
            events.push_back(std::move(e));
        }
    }
    for (WatchEvent& e : watch.wait(100ms)) {
        events.push_back(std::move(e));
    }
    return events;
}

void write_file(const std::string& path, const std::string& content = "movie") {
    // The temporary stream is destroyed at the end of this statement, so the file is closed on
    // return. That close is what the watch reports.
    std::ofstream(path, std::ios::binary) << content;
}

// Returns null when no watch can be made, which callers have to check before use. A folder that
// add() refuses is recorded as a failure, but the watch is still returned.
std::unique_ptr<FolderWatch> watching(const std::string& folder, bool recursive) {
    std::unique_ptr<FolderWatch> watch = FolderWatch::create();
    if (watch != nullptr) {
        EXPECT_TRUE(watch->add(path_of(folder), recursive).empty());
    }
    return watch;
}

// Not while the writer still has it open: only its close says it is whole.
TEST(FolderWatchPosix, AWrittenFileIsReportedWhenItsWriterClosesIt) {
    const std::string folder = make_temp_folder("written");
    const auto watch = watching(folder, false);
    ASSERT_NE(watch, nullptr);
    const std::string movie = folder + "/movie.mkv";
    // Opened by hand, not through write_file, so that the writer can stay open across a wait.
    const int fd = open(movie.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "first half", 10), 10);
    // Creating the file and writing to it must give nothing for 300 ms while it is still open.
    EXPECT_EQ(watch->wait(300ms), std::vector<WatchEvent>{});
    ASSERT_EQ(write(fd, "second half", 11), 11);
    close(fd);
    const std::vector<WatchEvent> events = events_until(*watch, event(Kind::FileWritten, movie));
    // The whole list is compared, so a second report of the same file would fail too.
    EXPECT_EQ(events, std::vector<WatchEvent>{event(Kind::FileWritten, movie)});
}

// Written in place, moved in from elsewhere, renamed within: each arrival
// comes back under the very bytes of its name, UTF-8 or not.
TEST(FolderWatchPosix, ArrivalsKeepTheBytesOfTheirNames) {
    const std::string folder = make_temp_folder("arrivals");
    const std::string elsewhere = make_temp_folder("elsewhere");
    const auto watch = watching(folder, false);
    ASSERT_NE(watch, nullptr);
    enum How { Written, MovedIn, RenamedWithin };
    struct Case {
        How how;
        std::string name;
    };
    const Case cases[] = {
        {Written, "plain.mkv"},
        {Written, "Caf\xE9.mkv"},
        {Written, "Caf\xC3\xA9.mkv"},
        {Written, "two\nlines.mkv"},
        {MovedIn, "moved \x93in\x94.mkv"},
        {MovedIn, "moved.mp4"},
        {RenamedWithin, "renamed \xFF.mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        if (c.how == Written) {
            write_file(path);
        } else if (c.how == MovedIn) {
            // Closed outside the watched folder, so only the move can bring the event. rename()
            // works only within one file system, so both folders have to be on the same one.
            write_file(elsewhere + "/" + c.name);
            ASSERT_EQ(rename((elsewhere + "/" + c.name).c_str(), path.c_str()), 0);
        } else {
            write_file(folder + "/before.part");
            // The write of before.part is reported too, before the rename.
            events_until(*watch, event(Kind::FileWritten, folder + "/before.part"));
            ASSERT_EQ(rename((folder + "/before.part").c_str(), path.c_str()), 0);
        }
        const std::vector<WatchEvent> events = events_until(*watch, event(Kind::FileWritten, path));
        // Exactly one event for each arrival. The report of before.part was taken out of the queue
        // above, so it does not count here.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(system_bytes_from_utf16(events[0].path), path);
    }
}

// A folder made, or a whole tree moved in, is watched down to its last
// subfolder, each event once; a watch that is not recursive leaves
// subfolders alone.
TEST(FolderWatchPosix, NewSubfoldersAreWatchedWhenRecursive) {
    const std::string folder = make_temp_folder("recursive");
    const std::string elsewhere = make_temp_folder("tree");
    std::filesystem::create_directories(folder + "/old/older");
    const auto watch = watching(folder, true);
    ASSERT_NE(watch, nullptr);
    // The folder itself, old and old/older.
    EXPECT_EQ(watch->folders(), 3u);
    // Given again, flat and spelled otherwise: still one recursive watch.
    EXPECT_EQ(watch->add(path_of(folder + "/"), false), std::vector<WatchEvent>{});
    EXPECT_EQ(watch->add(path_of(folder + "/old/.."), false), std::vector<WatchEvent>{});
    EXPECT_EQ(watch->folders(), 3u);

    // Its report is awaited before anything is moved into it, so new is already watched when the
    // tree arrives.
    std::filesystem::create_directory(folder + "/new");
    EXPECT_TRUE(has(events_until(*watch, event(Kind::FolderAdded, folder + "/new")),
                    event(Kind::FolderAdded, folder + "/new")));
    // Built outside and moved in by one rename, so the kernel tells only of the top folder. The
    // watch has to find u and v by itself.
    std::filesystem::create_directories(elsewhere + "/t\xE9/u/v");
    ASSERT_EQ(rename((elsewhere + "/t\xE9").c_str(), (folder + "/new/t\xE9").c_str()), 0);
    const WatchEvent tree = event(Kind::FolderAdded, folder + "/new/t\xE9");
    EXPECT_EQ(count(events_until(*watch, tree), tree), 1u);
    // The 3 from before, new, and the 3 of the moved tree. This shows that u and v are watched as
    // well.
    EXPECT_EQ(watch->folders(), 7u);

    // One file in a folder that was there from the start, one in a folder made later and one at
    // the bottom of the moved tree. The exact lists also show that nothing from an earlier step is
    // left over.
    for (const std::string file : {"/old/older/a.mkv", "/new/b.mkv", "/new/t\xE9/u/v/c.mkv"}) {
        SCOPED_TRACE(file);
        write_file(folder + file);
        const WatchEvent written = event(Kind::FileWritten, folder + file);
        EXPECT_EQ(events_until(*watch, written), std::vector<WatchEvent>{written});
    }

    const std::string flat = make_temp_folder("flat");
    const auto flat_watch = watching(flat, false);
    std::filesystem::create_directory(flat + "/sub");
    // Written before b.mkv, so a report of it, or of sub itself, would show up in the list beside
    // b.mkv.
    write_file(flat + "/sub/a.mkv");
    write_file(flat + "/b.mkv");
    const WatchEvent written = event(Kind::FileWritten, flat + "/b.mkv");
    EXPECT_EQ(events_until(*flat_watch, written), std::vector<WatchEvent>{written});
    EXPECT_EQ(flat_watch->folders(), 1u);
}

// A subfolder that goes is reported once, with the folders below it
// forgotten; one renamed within the watch is a folder gone and one added;
// the rest goes on being watched.
TEST(FolderWatchPosix, ASubfolderThatGoesIsReportedAndTheRestGoesOn) {
    enum How { Deleted, MovedAway, RenamedWithin };
    struct Case {
        const char* name;
        How how;
        // 1 is the root alone; 3 is the root, the renamed folder and the one below it.
        std::size_t folders_after;
    };
    const Case cases[] = {
        {"deleted", Deleted, 1},
        {"moved away", MovedAway, 1},
        {"renamed within", RenamedWithin, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = make_temp_folder(std::string("gone ") + c.name);
        const std::string elsewhere = make_temp_folder(std::string("away ") + c.name);
        const std::string sub = folder + "/sub";
        std::filesystem::create_directories(sub + "/below");
        // Written before the watch starts, so it is no arrival; it only gives the folder some
        // content to go with.
        write_file(sub + "/below/a.mkv");
        const auto watch = watching(folder, true);
        ASSERT_NE(watch, nullptr);
        ASSERT_EQ(watch->folders(), 3u);
        if (c.how == Deleted) {
            // Deletes from the bottom up, so below goes before sub.
            std::filesystem::remove_all(sub);
        } else if (c.how == MovedAway) {
            // The folder lives on under another path, and inotify watches follow the folder, not
            // its name. The watch has to drop those of sub and below itself.
            ASSERT_EQ(rename(sub.c_str(), (elsewhere + "/sub").c_str()), 0);
        } else {
            ASSERT_EQ(rename(sub.c_str(), (folder + "/renamed").c_str()), 0);
        }
        const WatchEvent gone = event(Kind::FolderGone, sub);
        std::vector<WatchEvent> events = events_until(*watch, gone);
        EXPECT_EQ(count(events, gone), 1u);
        EXPECT_EQ(watch->folders(), c.folders_after);
        if (c.how == RenamedWithin) {
            // Must come no later than 100 ms after the FolderGone event, the time events_until
            // goes on listening.
            EXPECT_TRUE(has(events, event(Kind::FolderAdded, folder + "/renamed")));
            write_file(folder + "/renamed/below/b.mkv");
            const WatchEvent written = event(Kind::FileWritten, folder + "/renamed/below/b.mkv");
            // The event has to carry the new path, so the rename must also reach the path known
            // for the subfolder below.
            EXPECT_EQ(events_until(*watch, written), std::vector<WatchEvent>{written});
        } else {
            // Nothing from the folder once it has gone.
            write_file(elsewhere + "/sub/below/b.mkv");
        }
        // Written last, so a report from the folder that went would come ahead of this one and
        // break the exact list. In the deleted case elsewhere has no sub, so the write just above
        // opens no file and does nothing.
        write_file(folder + "/root.mkv");
        const WatchEvent written = event(Kind::FileWritten, folder + "/root.mkv");
        events = events_until(*watch, written);
        EXPECT_EQ(events, std::vector<WatchEvent>{written});
    }
}

TEST(FolderWatchPosix, AWatchedRootThatGoesIsReported) {
    const std::string parent = make_temp_folder("root");
    const std::string folder = parent + "/watched";
    std::filesystem::create_directories(folder + "/sub");
    const auto watch = watching(folder, true);
    ASSERT_NE(watch, nullptr);
    std::filesystem::remove_all(folder);
    std::vector<WatchEvent> events = events_until(*watch, event(Kind::FolderGone, folder));
    EXPECT_EQ(count(events, event(Kind::FolderGone, folder)), 1u);
    // The subfolder is forgotten along with the root.
    EXPECT_EQ(watch->folders(), 0u);
}

TEST(FolderWatchPosix, WhatCannotBeWatchedIsSaid) {
    const std::string folder = make_temp_folder("refused");
    write_file(folder + "/file.mkv");
    struct Case {
        std::string path;
        std::uint32_t code;
    };
    const Case cases[] = {
        {folder + "/missing", ENOENT},
        {folder + "/file.mkv", ENOTDIR},
    };
    const auto watch = FolderWatch::create();
    ASSERT_NE(watch, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The refusal comes back from add() itself, with the path as given and the system's cause,
        // and not from a later wait().
        const std::vector<WatchEvent> expected = {
            {Kind::Unwatchable, path_of(c.path), SystemError{c.code}}};
        EXPECT_EQ(watch->add(path_of(c.path), true), expected);
    }
    // A refused folder must not be counted as watched.
    EXPECT_EQ(watch->folders(), 0u);
}

// More events than inotify queues (fs.inotify.max_queued_events) before the
// watch reads any: the loss is said.
TEST(FolderWatchPosix, LostEventsAreSaid) {
    const std::string folder = make_temp_folder("overflow");
    const auto watch = watching(folder, false);
    ASSERT_NE(watch, nullptr);
    std::ifstream queued("/proc/sys/fs/inotify/max_queued_events");
    std::size_t limit = 0;
    // The extraction also fails when the file cannot be opened. A very long queue is skipped
    // because filling it takes more than that many opens.
    if (!(queued >> limit) || limit > 100000) {
        GTEST_SKIP() << "the queue is too long to fill here";
    }
    // One round more than the queue holds, and each close after opening for writing queues at
    // least one event; a limit of 16384 gives 16385 rounds. inotify merges an event with an
    // identical one just before it, so the names change from round to round, and with 50 of them
    // the folder stays small.
    for (std::size_t i = 0; i <= limit; ++i) {
        const std::string path = folder + "/" + std::to_string(i % 50);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    // Has no path, since what was lost is not known.
    const WatchEvent overflow{Kind::Overflow, {}, {}};
    EXPECT_TRUE(has(events_until(*watch, overflow), overflow));
}

// The limit of watches is per user namespace too (/proc/sys/user), so a
// child in a namespace of its own may lower it for itself.
TEST(FolderWatchPosix, TheLimitOfWatchesIsSaidForTheFolderThatHitIt) {
    // Tries it with a command that does nothing, so a system that forbids namespaces leads to a
    // skip, not a failure.
    if (testing::run_program({"unshare", "--user", "--map-root-user", "true"}).exit_code != 0) {
        GTEST_SKIP() << "no user namespace may be made here";
    }
    // Resolved here, because /proc/self/exe handed on as it is would name unshare once unshare
    // looks it up.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    // Mapped to root, the child may write the limit of its own namespace, and the limit out here
    // stays as it is.
    const testing::ProgramResult child =
        testing::run_program({"unshare", "--user", "--map-root-user", self,
                              "--gtest_filter=FolderWatchLimitChild.DISABLED_ThreeWatchesAtMost",
                              "--gtest_also_run_disabled_tests"});
    EXPECT_EQ(child.exit_code, 0) << child.output;
    // The exit code is not enough: a filter that matches no test can end with 0 too. If the child
    // is renamed, the filter above has to follow.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// Run by the test above in a namespace of its own. DISABLED_ keeps it out of ordinary runs, where
// the write below would fail or lower the limit for the namespace of the whole run.
TEST(FolderWatchLimitChild, DISABLED_ThreeWatchesAtMost) {
    // The stream closes at the end of the statement, so the limit holds before the first watch is
    // added.
    std::ofstream("/proc/sys/user/max_inotify_watches") << 3;
    const std::string folder = make_temp_folder("limit");
    // With /c this makes four folders: the root, a, a/b and c.
    std::filesystem::create_directories(folder + "/a/b");
    std::filesystem::create_directories(folder + "/c");
    const auto watch = FolderWatch::create();
    ASSERT_NE(watch, nullptr);
    // Three of four: one of the leaves is the folder refused.
    const std::vector<WatchEvent> refused = watch->add(path_of(folder), true);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].kind, Kind::LimitReached);
    // inotify gives ENOSPC when the limit of watches is reached; here it says nothing about the
    // disk.
    EXPECT_EQ(refused[0].error.code, static_cast<std::uint32_t>(ENOSPC));
    EXPECT_EQ(watch->folders(), 3u);
    // The folders watched go on.
    write_file(folder + "/root.mkv");
    const WatchEvent written = event(Kind::FileWritten, folder + "/root.mkv");
    EXPECT_EQ(events_until(*watch, written), std::vector<WatchEvent>{written});
}

}  // namespace
}  // namespace tessarin
