// The folder scan on a folder of real clips: each movie file listed once,
// whatever bytes its name is.
#include "folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "media_fixture.h"
#include "utf16.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

TEST(FolderScan, AFileGivenAgainOrInsideAGivenFolderIsListedOnce) {
    const std::u16string folder = utf16_from_utf8(make_movie_folder("scan"));
    const auto once = movie_files({folder}, true);
    const auto again = movie_files(
        {folder, folder + u"/ac3.mkv", folder + u"/sub/../ac3.mkv", folder + u"/sub"}, true);
    EXPECT_EQ(again, once);
    EXPECT_EQ(once.size(), 4u);
}

// Names that are no UTF-8 are listed with their bytes kept, in folders named
// so too; none ends the scan, and two names that differ only there stay two.
TEST(FolderScan, NamesThatAreNoUtf8AreListedWithTheirBytes) {
    const std::string folder = make_temp_folder("bytes");
    const std::string sub = folder + "/Fr\xE8res";
    std::filesystem::create_directory(sub);
    const std::string files[] = {folder + "/Caf\xE9.mkv", folder + "/Caf\xC3\xA9.mkv",
                                 folder + "/two\nlines.mkv", folder + "/\xED\xA0\x80.mp4",
                                 sub + "/\x1B]0;title\x07.mkv"};
    for (const std::string& file : files) {
        std::ofstream(file) << "x";
    }
    std::vector<std::string> found;
    for (const std::u16string& path : movie_files({utf16_from_system_bytes(folder)}, true)) {
        found.push_back(system_bytes_from_utf16(path));
    }
    std::vector<std::string> expected(std::begin(files), std::end(files));
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace tessarin
