// The folder scan on a folder of real clips: each movie file listed once.
#include "folder_scan.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessarin
