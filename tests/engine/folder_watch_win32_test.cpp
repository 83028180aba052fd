// The folder watch on Win32: real folders and files, ReadDirectoryChangesW
// as Windows (or Wine) gives it.
#include "folder_watch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <ostream>

#include "utf16.h"
#include "win32_test_support.h"

namespace tessarin {

// The kind's numeric value picks the name, so the array has to follow the order of the
// enumerators, and a kind without an entry would read past its end. GoogleTest finds this printer
// by argument-dependent lookup, so it stands in tessarin and not in the unnamed namespace below.
void PrintTo(const WatchEvent& event, std::ostream* out) {
    static const char* const kinds[] = {"FileWritten",  "FolderAdded", "FolderGone",
                                        "LimitReached", "Unwatchable", "Overflow"};
    *out << kinds[static_cast<int>(event.kind)] << " \"" << utf8_from_utf16(event.path) << "\"";
    if (event.error.code != 0) {
        *out << " (error " << event.error.code << ")";
    }
}

namespace {

using Kind = WatchEvent::Kind;
using testing::wide;
using namespace std::chrono_literals;

bool has(const std::vector<WatchEvent>& events, const WatchEvent& wanted) {
    return std::find(events.begin(), events.end(), wanted) != events.end();
}

// Everything reported until wanted has come or a generous deadline passed,
// and what comes soon after.
std::vector<WatchEvent> events_until(FolderWatch& watch, const WatchEvent& wanted) {
    std::vector<WatchEvent> events;
    // GetTickCount wraps to 0 after about 49.7 days. The difference read as a signed LONG stays
    // right across the wrap: a deadline of 0x1000 seen from 0xFFFFF000 leaves 0x2000, or 8192 ms.
    const DWORD deadline = GetTickCount() + 20000;
    while (!has(events, wanted) && static_cast<LONG>(deadline - GetTickCount()) > 0) {
        for (WatchEvent& e : watch.wait(500ms)) {
            events.push_back(std::move(e));
        }
    }
    // This wait also catches a stray event behind the wanted one. Without it the event would land
    // in the next call's list and be blamed on the next case.
    for (WatchEvent& e : watch.wait(200ms)) {
        events.push_back(std::move(e));
    }
    return events;
}

// Windows reports a file while it is written too: every event is for it.
void expect_only(const std::vector<WatchEvent>& events, const WatchEvent& wanted) {
    // An empty list passes the loop below, so this check is what makes a timeout fail.
    EXPECT_TRUE(has(events, wanted));
    for (const WatchEvent& e : events) {
        EXPECT_EQ(e, wanted);
    }
}

// ASSERT_NE leaves only this helper: the test that called it goes on, with the failure recorded.
void write_file(const std::u16string& path) {
    // Share mode 0 keeps everyone else from opening the file until CloseHandle, and CREATE_ALWAYS
    // empties a file that already exists.
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "movie", 5, &written, nullptr);
    CloseHandle(file);
}

TEST(FolderWatchWin32, WrittenAndMovedInFilesAreReported) {
    const std::u16string folder = testing::make_temp_folder_w(u"watched \u00e9t\u00e9");
    const std::u16string elsewhere = testing::make_temp_folder_w(u"elsewhere");
    const auto watch = FolderWatch::create();
    ASSERT_NE(watch, nullptr);
    ASSERT_EQ(watch->add(folder, false), std::vector<WatchEvent>{});
    EXPECT_EQ(watch->folders(), 1u);
    enum How { Written, MovedIn };
    struct Case {
        How how;
        std::u16string name;
    };
    const Case cases[] = {
        {Written, u"Caf\u00e9.mkv"},
        {Written, u"\u6620\u753b.mp4"},
        {MovedIn, u"moved \u201cin\u201d.mkv"},
    };
    // One watch serves all the cases, so an event left over from an earlier file fails the next
    // expect_only.
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8_from_utf16(c.name));
        const std::u16string path = folder + u"\\" + c.name;
        if (c.how == Written) {
            write_file(path);
        } else {
            // The file is written outside the watched folder, so the move is all that the watch
            // can see of it. It must come as FileWritten under the new name, like a file written
            // in place.
            write_file(elsewhere + u"\\" + c.name);
            ASSERT_TRUE(MoveFileW(wide(elsewhere + u"\\" + c.name).c_str(), wide(path).c_str()));
        }
        const WatchEvent written{Kind::FileWritten, path, {}};
        expect_only(events_until(*watch, written), written);
    }
}

TEST(FolderWatchWin32, NewSubfoldersAreReportedWhenRecursive) {
    for (const bool recursive : {true, false}) {
        SCOPED_TRACE(recursive ? "recursive" : "flat");
        const std::u16string folder =
            testing::make_temp_folder_w(recursive ? u"recursive" : u"flat");
        const auto watch = FolderWatch::create();
        ASSERT_NE(watch, nullptr);
        // The root is added with a trailing backslash while the expected paths are built without
        // it, so a doubled separator in a reported path fails the comparison.
        ASSERT_EQ(watch->add(folder + u"\\", recursive), std::vector<WatchEvent>{});
        const std::u16string sub = folder + u"\\sub";
        ASSERT_TRUE(CreateDirectoryW(wide(sub).c_str(), nullptr));
        const WatchEvent added{Kind::FolderAdded, sub, {}};
        // Waiting here lets the watch report the subfolder before a file is written into it. The
        // flat case has nothing to wait for and would only run into the deadline.
        if (recursive) {
            expect_only(events_until(*watch, added), added);
        }
        write_file(sub + u"\\inside.mkv");
        // This file lies directly in the root and is written last, so both modes have an event
        // that ends the wait, and a report about inside.mkv is looked for only after it.
        write_file(folder + u"\\beside.mkv");
        const WatchEvent beside{Kind::FileWritten, folder + u"\\beside.mkv", {}};
        const std::vector<WatchEvent> events = events_until(*watch, beside);
        EXPECT_TRUE(has(events, beside));
        EXPECT_EQ(has(events, {Kind::FileWritten, sub + u"\\inside.mkv", {}}), recursive);
        // When recursive, the event was already taken above and must not come twice; when flat,
        // this shows that it never came.
        EXPECT_FALSE(has(events, added));
    }
}

TEST(FolderWatchWin32, WhatCannotBeWatchedIsSaid) {
    const std::u16string folder = testing::make_temp_folder_w(u"refused");
    const auto watch = FolderWatch::create();
    ASSERT_NE(watch, nullptr);
    // The refusal comes back from add itself, as one event with a system error code, and not later
    // through wait. The refused folder is not counted in folders().
    const std::vector<WatchEvent> refused = watch->add(folder + u"\\missing", true);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].kind, Kind::Unwatchable);
    EXPECT_EQ(refused[0].path, folder + u"\\missing");
    EXPECT_NE(refused[0].error.code, 0u);
    EXPECT_EQ(watch->folders(), 0u);
}

// Wine deletes a folder only once its last handle closes, and the watch
// holds one, so there the deletion cannot show.
bool under_wine() {
    // ntdll.dll is loaded in every Win32 process. GetModuleHandleW takes no reference, so there is
    // nothing to free. Wine's ntdll exports wine_get_version and that of Windows does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(FolderWatchWin32, AWatchedRootThatGoesIsReported) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "moved away");
        if (deleted && under_wine()) {
            continue;
        }
        // Only the child folder is watched, so the move to "away" happens in a parent that the
        // watch was not given.
        const std::u16string parent = testing::make_temp_folder_w(deleted ? u"deleted" : u"moved");
        const std::u16string folder = parent + u"\\watched";
        ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr));
        const auto watch = FolderWatch::create();
        ASSERT_NE(watch, nullptr);
        ASSERT_EQ(watch->add(folder, true), std::vector<WatchEvent>{});
        if (deleted) {
            ASSERT_TRUE(RemoveDirectoryW(wide(folder).c_str()));
        } else {
            ASSERT_TRUE(MoveFileW(wide(folder).c_str(), wide(parent + u"\\away").c_str()));
        }
        const WatchEvent gone{Kind::FolderGone, folder, {}};
        // The event carries the path given to add, even though the folder now has another name.
        // The watch then drops the root by itself, and the count falls to 0 with no call to remove
        // it.
        expect_only(events_until(*watch, gone), gone);
        EXPECT_EQ(watch->folders(), 0u);
    }
}

TEST(FolderWatchWin32, AFileIsHeldForWritingWhileAWriterHasItOpen) {
    const std::u16string folder = testing::make_temp_folder_w(u"held");
    const std::u16string path = folder + u"\\movie.mkv";
    write_file(path);
    EXPECT_FALSE(file_held_for_writing(path));
    struct Case {
        DWORD access;
        DWORD share;
        bool held;
    };
    // The access decides, not the sharing: a writer that shares everything still holds the file.
    // The reader in the last row refuses to share writing, so a plain attempt to open the file for
    // writing would fail there too, yet it must not count as held.
    const Case cases[] = {
        {GENERIC_WRITE, FILE_SHARE_READ, true},
        {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
        {GENERIC_READ, FILE_SHARE_READ, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access == GENERIC_WRITE ? "writer" : "reader");
        const HANDLE open = CreateFileW(wide(path).c_str(), c.access, c.share, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(open, INVALID_HANDLE_VALUE);
        EXPECT_EQ(file_held_for_writing(path), c.held);
        CloseHandle(open);
        // The answer has to follow the handle: once it is closed the same path is free again,
        // which is also the state the next case starts from.
        EXPECT_FALSE(file_held_for_writing(path));
    }
    // A file that does not exist counts as not held, so false alone does not prove that the file
    // is there.
    EXPECT_FALSE(file_held_for_writing(folder + u"\\missing.mkv"));
}

}  // namespace
}  // namespace tessarin
