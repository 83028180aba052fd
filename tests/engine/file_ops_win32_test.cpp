// File operations and the transcoder's place on Win32.
#include <gtest/gtest.h>
#include <windows.h>

#include "file_ops.h"
#include "path_helpers.h"
#include "transcoder_location.h"
#include "utf16.h"
#include "win32_test_support.h"

namespace tessarin {
namespace {

using testing::wide;

class FileOps : public ::testing::Test {
protected:
    // Gives each test a movie of its own. The folder has non-ASCII letters, and the file name has
    // spaces and is too long for 8.3, so a short name can differ from it. If the file cannot be
    // made, the test body does not run.
    void SetUp() override {
        m_folder = testing::make_temp_folder_w(u"Films \u00e9t\u00e9");
        m_movie = m_folder + u"\\A Rather Long Movie Name.mkv";
        ASSERT_TRUE(create_new_file(m_movie));
    }
    std::u16string m_folder;
    std::u16string m_movie;
};

TEST_F(FileOps, SameFileIsFoundWhateverThePathsSpelling) {
    std::u16string upper = m_movie;
    // Raises ASCII letters only; the accented ones in the folder's name keep their case.
    for (char16_t& c : upper)
        c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    std::u16string slashes = m_movie;
    for (char16_t& c : slashes)
        c = c == u'\\' ? u'/' : c;
    const std::u16string dotted = m_folder + u"\\.\\sub\\..\\A Rather Long Movie Name.mkv";
    CreateDirectoryW(wide(m_folder + u"\\sub").c_str(), nullptr);
    // A hard link is a second name for the same file, so no comparison of path texts could find
    // this one.
    const std::u16string linked = m_folder + u"\\hard link.mkv";
    ASSERT_TRUE(CreateHardLinkW(wide(linked).c_str(), wide(m_movie).c_str(), nullptr));
    wchar_t short_name[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(wide(m_movie).c_str(), short_name, MAX_PATH), 0u);
    // wchar_t and char16_t are distinct types, so the text is copied unit by unit.
    const std::u16string short_path(short_name, short_name + wcslen(short_name));

    for (const std::u16string& other : {m_movie, upper, slashes, dotted, linked, short_path}) {
        EXPECT_TRUE(is_same_file(m_movie, other)) << utf8_from_utf16(other);
    }
}

TEST_F(FileOps, DifferentFilesAreNotTheSame) {
    const std::u16string copy = m_folder + u"\\copy.mkv";
    // The copy has the same content, so equal bytes must not count as the same file. TRUE makes
    // the copying fail if the target exists.
    ASSERT_TRUE(CopyFileW(wide(m_movie).c_str(), wide(copy).c_str(), TRUE));
    EXPECT_FALSE(is_same_file(m_movie, copy));
    EXPECT_FALSE(is_same_file(m_movie, m_folder));
    // A path that does not exist is the same only as the very same text.
    const std::u16string missing = m_folder + u"\\missing.mkv";
    EXPECT_FALSE(is_same_file(m_movie, missing));
    EXPECT_TRUE(is_same_file(missing, missing));
}

TEST_F(FileOps, ExistsDeleteAndCreateNew) {
    EXPECT_TRUE(path_entry_exists(m_movie));
    EXPECT_TRUE(path_entry_exists(m_folder));  // a folder counts
    EXPECT_FALSE(create_new_file(m_movie));    // never over an existing file
    // The order matters: the first delete succeeds, the second finds nothing, and the name is then
    // free for create_new_file again. A folder gives Failed, not NotFound, because it is there but
    // is no file.
    EXPECT_EQ(delete_file(m_movie), DeleteResult::Deleted);
    EXPECT_FALSE(path_entry_exists(m_movie));
    EXPECT_EQ(delete_file(m_movie), DeleteResult::NotFound);
    EXPECT_EQ(delete_file(m_folder), DeleteResult::Failed);
    EXPECT_TRUE(create_new_file(m_movie));
    // A missing parent folder is not created along the way.
    EXPECT_FALSE(create_new_file(m_folder + u"\\no folder\\x.mkv"));
}

TEST(TranscoderLocation, IsBinFfmpegExeBesideTheExecutable) {
    const std::u16string executable = executable_path();
    EXPECT_EQ(file_name_of_path(executable), u"engine_tests.exe");
    // The relative path starts with a backslash, so it can be appended to the folder as it is.
    EXPECT_EQ(transcoder_relative_path(), u"\\bin\\ffmpeg.exe");
    EXPECT_EQ(transcoder_file_name(), u"ffmpeg.exe");
    // The build places it there.
    EXPECT_TRUE(
        path_entry_exists(dir_of_path(executable) + std::u16string(transcoder_relative_path())));
}

// A failed creation keeps GetLastError(); its words are the system's, with
// no full stop or line end, so a reason can go on after them.
TEST_F(FileOps, AFailedCreationKeepsTheSystemsCause) {
    struct Case {
        std::u16string path;
        std::uint32_t code;
    };
    const Case cases[] = {
        {m_movie, ERROR_FILE_EXISTS},
        {m_folder + u"\\missing\\out.mkv", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SystemError error;
        EXPECT_FALSE(create_new_file(c.path, &error));
        EXPECT_EQ(error.code, c.code) << utf8_from_utf16(c.path);
        const std::u16string words = system_error_text(error);
        // Must stop the test here, since back() on an empty string is undefined.
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.find_first_of(u"\r\n"), std::u16string::npos) << utf8_from_utf16(words);
        EXPECT_NE(words.back(), u'.');
    }
    // Windows has two codes for a full disk, and both must count.
    EXPECT_TRUE(is_disk_full_error(SystemError{ERROR_DISK_FULL}));
    EXPECT_TRUE(is_disk_full_error(SystemError{ERROR_HANDLE_DISK_FULL}));
    EXPECT_FALSE(is_disk_full_error(SystemError{ERROR_ACCESS_DENIED}));
    EXPECT_FALSE(disk_is_full(m_folder));
}

}  // namespace
}  // namespace tessarin
