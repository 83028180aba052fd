// The library memory on a real SQLite file: what is recalled, what is read
// again, and what becomes of a damaged or newer database.
#include "library_memory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "file_ops.h"
#include "media_info_record.h"
#include "system_names.h"
#include "utf16.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

// FFprobe 5.1's description of a DVB recording, cut down: what a reading keeps.
constexpr std::string_view kProbe = R"json({
  "streams": [
    {"index": 0, "codec_name": "mpeg2video", "codec_type": "video", "id": "0x100",
     "disposition": {"default": 0}},
    {"index": 1, "codec_name": "ac3", "codec_type": "audio", "channels": 6,
     "channel_layout": "5.1(side)", "sample_rate": "48000", "id": "0x101",
     "tags": {"language": "deu"}, "disposition": {"default": 1}},
    {"index": 2, "codec_name": "dvb_subtitle", "codec_type": "subtitle", "id": "0x102",
     "tags": {"language": "deu"}, "disposition": {"hearing_impaired": 1}}
  ],
  "chapters": [],
  "format": {"format_name": "mpegts", "duration": "5400.120000", "size": "4096"}
})json";

// Tests the memory of readings against a real SQLite file in a temporary folder that is made anew
// for each test. A test writes a file, makes a reading of it, remembers that through one
// connection and recalls it through the same or a new one. The reading's contents come from the
// fixed probe output above, so no prober runs; its stamp comes from the file on disk, which must
// therefore be written first. The folder is the state the helpers share, and the database in it
// outlives the connections to it.
class LibraryMemoryTest : public ::testing::Test {
public:
    void SetUp() override {
        // The test's name is part of the folder's name, so different tests run side by side do not
        // meet in one database. The removal below clears what a run that broke off has left.
        m_folder = fs::temp_directory_path() /
                   ("tessarin-memory-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::u16string path(const std::string& name) const {
        return name_of_filesystem_path(m_folder / name);
    }

    // Binary mode keeps the size equal to the content's length. The stream is a temporary, closed
    // at the end of the statement, so size and time are settled before a stamp is taken.
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(m_folder / name, std::ios::binary) << content;
    }

    // Each call makes a new connection to the same file. The callback holds a copy of the version,
    // so it does not depend on the argument, which may be a temporary, still being there.
    LibraryMemory::Opened open(const std::string& version = "5.1.8-0+deb12u1",
                               std::span<const std::string_view> steps = library_schema_steps()) {
        return LibraryMemory::open(
            path("library.sqlite"), [version] { return version; }, steps);
    }

    // A reading of the file name as probe_file makes it: the stamp from before.
    MediaInfo reading_of(const std::string& name) const {
        MediaInfo info = parse_probe_output(kProbe);
        info.path = path(name);
        // The stamp is taken from info.path, so the path has to be set first. A change to the file
        // after this line is what a later recall must notice.
        info.stamp = file_stamp(info.path);
        return info;
    }

    fs::path m_folder;
};

TEST_F(LibraryMemoryTest, KeepsEveryFieldOfAReading) {
    write("film.ts", std::string(4096, 'x'));
    {
        // This scope closes the first connection before the recall, so what comes back was read
        // from the database file.
        auto opened = open();
        ASSERT_TRUE(opened.memory);
        EXPECT_EQ(opened.notice, u"");
        opened.memory->remember(reading_of("film.ts"));
    }
    const auto recalled = open().memory->recall(path("film.ts"));
    ASSERT_TRUE(recalled);
    const MediaInfo read = reading_of("film.ts");
    EXPECT_TRUE(recalled->remembered);
    EXPECT_EQ(recalled->path, path("film.ts"));
    EXPECT_EQ(recalled->stamp, read.stamp);
    // The records compare what they hold in one go; the values spelled out below would also show a
    // field that is missing from both records alike.
    EXPECT_EQ(media_info_record(*recalled), media_info_record(read));
    ASSERT_EQ(recalled->streams.size(), 3u);
    EXPECT_EQ(recalled->streams[1].layout, "5.1(side)");
    EXPECT_EQ(recalled->streams[2].dispositions, std::vector<std::string>{"hearing_impaired"});
    EXPECT_EQ(recalled->format, "mpegts");
    EXPECT_DOUBLE_EQ(recalled->duration, 5400.12);
}

// Each way a file can differ from the one that was read; none is recalled.
TEST_F(LibraryMemoryTest, AChangedFileIsReadAgain) {
    struct Change {
        const char* name;
        std::function<void(LibraryMemoryTest&)> make;
    };
    const std::vector<Change> changes = {
        {"grown", [](auto& t) { std::ofstream(t.m_folder / "film.ts", std::ios::app) << "more"; }},
        {"touched",
         [](auto& t) {
             // Only the time moves; the size stays 4096 bytes. Two seconds is enough even for a
             // file system that keeps times in coarse steps.
             fs::last_write_time(
                 t.m_folder / "film.ts",
                 fs::last_write_time(t.m_folder / "film.ts") + std::chrono::seconds(2));
         }},
        // The same size and time, but another file: the identity tells.
        {"replaced",
         [](auto& t) {
             // The time is read before the rename replaces the file. The other file is made while
             // the first still exists, so the two cannot have the same identity.
             const auto time = fs::last_write_time(t.m_folder / "film.ts");
             t.write("other.ts", std::string(4096, 'y'));
             fs::last_write_time(t.m_folder / "other.ts", time);
             fs::rename(t.m_folder / "other.ts", t.m_folder / "film.ts");
         }},
        {"gone", [](auto& t) { fs::remove(t.m_folder / "film.ts"); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Without this, a row kept in the round before could answer for this one. The file is
        // written again too, since the last change may have replaced or removed it.
        fs::remove(m_folder / "library.sqlite");
        write("film.ts", std::string(4096, 'x'));
        auto memory = open().memory;
        memory->remember(reading_of("film.ts"));
        // Shows that the reading was there before the change, so the failed recall below is due to
        // the change alone.
        ASSERT_TRUE(memory->recall(path("film.ts")));
        change.make(*this);
        EXPECT_FALSE(memory->recall(path("film.ts")));
    }
}

// There is one reading for a path, not one for each version: 6.0 finds nothing, stores its own,
// and 5.1.8 then finds its reading gone.
TEST_F(LibraryMemoryTest, AnotherProberReadsAgainAndItsReadingReplacesTheOld) {
    write("film.ts", std::string(4096, 'x'));
    open("5.1.8").memory->remember(reading_of("film.ts"));
    auto newer = open("6.0").memory;
    EXPECT_FALSE(newer->recall(path("film.ts")));
    newer->remember(reading_of("film.ts"));
    EXPECT_TRUE(newer->recall(path("film.ts")));
    EXPECT_FALSE(open("5.1.8").memory->recall(path("film.ts")));
}

TEST_F(LibraryMemoryTest, AProberThatCannotTellItsVersionKeepsNothing) {
    write("film.ts", std::string(4096, 'x'));
    auto memory = open("").memory;
    // The database itself still opens; it is the reading remembered below that is not given back.
    ASSERT_TRUE(memory);
    memory->remember(reading_of("film.ts"));
    EXPECT_FALSE(memory->recall(path("film.ts")));
}

TEST_F(LibraryMemoryTest, KeepsThatAFileCouldNotBeReadButNotACauseOnTessarinsSide) {
    write("noise.mkv", "not a movie");
    write("locked.mkv", "not a movie either");
    auto memory = open().memory;
    MediaInfo unreadable;
    unreadable.path = path("noise.mkv");
    unreadable.stamp = file_stamp(unreadable.path);
    memory->remember(unreadable);
    MediaInfo notStarted = unreadable;
    notStarted.path = path("locked.mkv");
    notStarted.stamp = file_stamp(notStarted.path);
    // A prober that did not start says nothing about the file. Were this kept, the file would go
    // on counting as unreadable after the cause was gone.
    notStarted.unread_reason = u"cannot start FFmpeg: No such file or directory";
    memory->remember(notStarted);

    const auto recalled = memory->recall(path("noise.mkv"));
    ASSERT_TRUE(recalled);
    // A recalled reading that was not opened is an answer, unlike an empty recall, which asks for
    // the file to be read.
    EXPECT_FALSE(recalled->opened);
    EXPECT_FALSE(memory->recall(path("locked.mkv")));
}

// A database Tessarin cannot use is set aside, said once, and made anew.
TEST_F(LibraryMemoryTest, ADamagedOrNewerDatabaseIsSetAsideAndMadeAnew) {
    struct Case {
        const char* name;
        std::function<void(LibraryMemoryTest&)> make;
        std::string suffix;
        std::u16string says;
    };
    const std::vector<Case> cases = {
        {"garbage", [](auto& t) { t.write("library.sqlite", std::string(8192, '\x5a')); },
         ".damaged", u"was damaged"},
        {"cut in the middle",
         [](auto& t) {
             t.write("film.ts", std::string(4096, 'x'));
             {
                 // The connection is closed at the end of this scope, before the file is measured
                 // and cut.
                 auto memory = t.open().memory;
                 for (int i = 0; i < 200; ++i) {
                     // Rows enough to fill pages; the names need not exist.
                     MediaInfo info = t.reading_of("film.ts");
                     info.path = t.path("film" + std::to_string(i) + ".ts");
                     memory->remember(info);
                 }
             }
             const auto size = fs::file_size(t.m_folder / "library.sqlite");
             // The start of the file survives, so unlike the garbage case it still begins as an
             // SQLite database.
             fs::resize_file(t.m_folder / "library.sqlite", size / 2);
         },
         ".damaged", u"was damaged"},
        {"newer schema",
         [](auto& t) {
             // Makes a sound database and closes it at once; the plain SQLite calls below then
             // raise its schema number to 99.
             t.open();
             sqlite3* database = nullptr;
             sqlite3_open((t.m_folder / "library.sqlite").string().c_str(), &database);
             sqlite3_exec(database, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(database);
         },
         ".newer", u"was made by a newer Tessarin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        c.make(*this);
        // Taken before open, which moves the file. The same size under the new name shows that the
        // old database was kept whole.
        const auto before = fs::file_size(m_folder / "library.sqlite");
        auto opened = open();
        ASSERT_TRUE(opened.memory);
        EXPECT_NE(opened.notice.find(c.says), std::u16string::npos);
        EXPECT_NE(opened.notice.find(u"library.sqlite" + utf16_from_utf8(c.suffix)),
                  std::u16string::npos);
        EXPECT_EQ(fs::file_size(m_folder / ("library.sqlite" + c.suffix)), before);
        write("film.ts", std::string(4096, 'x'));
        opened.memory->remember(reading_of("film.ts"));
        EXPECT_TRUE(opened.memory->recall(path("film.ts")));
        // Once made anew, it is said no more.
        opened.memory.reset();
        EXPECT_EQ(open().notice, u"");
    }
}

TEST_F(LibraryMemoryTest, AnOlderSchemaIsBroughtUpKeepingItsReadings) {
    write("film.ts", std::string(4096, 'x'));
    // A copy of the present steps plays the older program; the list with one more step plays the
    // newer. The prober's version stays 5.1 throughout, so only the schema differs.
    const std::vector<std::string_view> first(library_schema_steps().begin(),
                                              library_schema_steps().end());
    open("5.1", first).memory->remember(reading_of("film.ts"));
    std::vector<std::string_view> later = first;
    later.push_back("CREATE INDEX readings_by_prober ON readings (prober)");
    auto opened = open("5.1", later);
    EXPECT_EQ(opened.notice, u"");
    EXPECT_TRUE(opened.memory->recall(path("film.ts")));
    opened.memory.reset();
    // The older program now meets a newer schema.
    EXPECT_NE(open("5.1", first).notice.find(u"newer"), std::u16string::npos);
}

TEST_F(LibraryMemoryTest, AFolderThatCannotHoldItLeavesTheRunWithoutOne) {
    // A plain file where a folder is needed fails for every user, while a folder without write
    // permission would not stop root.
    write("film.ts", "");
    const auto opened =
        LibraryMemory::open(path("film.ts") + u"/library.sqlite", [] { return "5.1"; });
    EXPECT_FALSE(opened.memory);
    EXPECT_NE(opened.notice.find(u"cannot be used"), std::u16string::npos);
}

// Two runs' connections writing at once, each waiting for the other's writes.
TEST_F(LibraryMemoryTest, TwoConnectionsShareIt) {
    for (int i = 0; i < 40; ++i) {
        write("film" + std::to_string(i) + ".ts", std::string(100 + i, 'x'));
    }
    auto first = open().memory;
    auto second = open().memory;
    const auto keep = [this](LibraryMemory& memory, int from) {
        for (int i = 0; i < 40; ++i) {
            // Both threads write all 40 files, one from 0 and the other from 20 round to 19, so
            // they write the same rows as well as at the same time.
            memory.remember(reading_of("film" + std::to_string((from + i) % 40) + ".ts"));
        }
    };
    std::thread a([&] { keep(*first, 0); });
    std::thread b([&] { keep(*second, 20); });
    a.join();
    b.join();
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(first->recall(path("film" + std::to_string(i) + ".ts"))) << i;
    }
}

}  // namespace
}  // namespace tessarin
