// File operations on POSIX: a failed creation's cause and its words; names
// that are no UTF-8.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <string>

#include "file_ops.h"
#include "media_fixture.h"
#include "utf16.h"

namespace tessarin {
namespace {

using testing::make_temp_folder;

// Every operation reaches the file of the very bytes it was given: the
// internal form is lossless, and no name becomes another or "no such file".
TEST(FileOpsPosix, AnyBytesNameTheirOwnFile) {
    const std::string folder = make_temp_folder("bytes");
    const std::string names[] = {"Caf\xE9.mkv",    "\x93quoted\x94.mkv", "\xED\xA0\x80.mkv",
                                 "\xC0\xAF.mkv",   "two\nlines.mkv",     "\x1B]0;title\x07.mkv",
                                 "Caf\xC3\xA9.mkv"};
    auto exists = [](const std::string& bytes) {
        struct stat info {};
        return lstat(bytes.c_str(), &info) == 0;
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string bytes = folder + "/" + name;
        const std::string renamed = folder + "/[Mirelo]" + name;
        const std::u16string path = utf16_from_system_bytes(bytes);
        const std::u16string target = utf16_from_system_bytes(renamed);
        ASSERT_TRUE(create_new_file(path));
        EXPECT_TRUE(exists(bytes));
        EXPECT_TRUE(path_entry_exists(path));
        EXPECT_TRUE(is_same_file(path, path));
        EXPECT_TRUE(rename_file(path, target, false));
        EXPECT_TRUE(exists(renamed));
        EXPECT_FALSE(exists(bytes));
        EXPECT_EQ(delete_file(target), DeleteResult::Deleted);
        EXPECT_FALSE(exists(renamed));
    }
}

TEST(FileOpsPosix, AFailedCreationKeepsTheSystemsCause) {
    const std::string folder = make_temp_folder("create");
    const std::u16string taken = utf16_from_utf8(folder + "/taken.mkv");
    ASSERT_TRUE(create_new_file(taken));
    struct Case {
        std::u16string path;
        std::uint32_t code;
    };
    const Case cases[] = {
        {taken, EEXIST},
        {utf16_from_utf8(folder + "/missing/out.mkv"), ENOENT},
        {utf16_from_utf8(folder + "/taken.mkv/out.mkv"), ENOTDIR},
    };
    for (const Case& c : cases) {
        SystemError error;
        EXPECT_FALSE(create_new_file(c.path, &error));
        EXPECT_EQ(error.code, c.code) << utf8_from_utf16(c.path);
    }
}

// The words are the C locale's whatever the process locale is, so a list
// reads the same in every language and no catalogue is needed.
TEST(FileOpsPosix, TheSystemsWordsAreTheCLocales) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, TESSARIN_GERMAN_LOCALE) != nullptr;
    struct Case {
        std::uint32_t code;
        std::u16string words;
    };
    const Case cases[] = {
        {EROFS, u"Read-only file system"},
        {EACCES, u"Permission denied"},
        {ENOENT, u"No such file or directory"},
        {ENOSPC, u"No space left on device"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system_error_text(SystemError{c.code}), c.words) << c.code;
    }
    std::setlocale(LC_ALL, before.c_str());
    if (!german) {
        GTEST_SKIP() << TESSARIN_GERMAN_LOCALE << " is not installed; the C locale only";
    }
}

TEST(FileOpsPosix, OnlyNoSpaceIsADiskFull) {
    EXPECT_TRUE(is_disk_full_error(SystemError{ENOSPC}));
    for (const std::uint32_t code : {0, EROFS, EACCES, EDQUOT, EIO}) {
        EXPECT_FALSE(is_disk_full_error(SystemError{code})) << code;
    }
    // A folder with room, and one that cannot be asked.
    EXPECT_FALSE(disk_is_full(utf16_from_utf8(make_temp_folder("room"))));
    EXPECT_FALSE(disk_is_full(u"/no such folder/at all"));
}

}  // namespace
}  // namespace tessarin
