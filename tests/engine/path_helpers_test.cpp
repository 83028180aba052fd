/*
 * Checks how a path is cut into folder, file name, extension and the rest, and that the transcoder
 * path is stored as a copy. Each row passes its own path style, so the Windows and POSIX rules
 * both run on any system.
 */
#include "path_helpers.h"

#include <gtest/gtest.h>

#include "transcoder_path.h"

namespace tessarin {
namespace {

TEST(PathHelpers, SplitWindowsAndPosixPaths) {
    struct Case {
        std::u16string path;
        PathStyle style;
        std::u16string dir;
        std::u16string file;
    };
    // The separator at the cut belongs to neither part. So "/movie.mkv" and "movie" both give an
    // empty folder, and a path that ends in a separator gives an empty file name.
    const Case cases[] = {
        {u"C:\\Videos\\movie.mkv", PathStyle::Windows, u"C:\\Videos", u"movie.mkv"},
        {u"C:/Videos/movie.mkv", PathStyle::Windows, u"C:/Videos", u"movie.mkv"},
        // A backslash anywhere makes the slash an ordinary character.
        {u"C:\\a/b\\c/d.mkv", PathStyle::Windows, u"C:\\a/b", u"c/d.mkv"},
        {u"movie.mkv", PathStyle::Windows, u"", u"movie.mkv"},
        {u"C:\\Videos\\", PathStyle::Windows, u"C:\\Videos", u""},
        {u"/home/me/movie.mkv", PathStyle::Posix, u"/home/me", u"movie.mkv"},
        {u"/home/me/back\\slash.mkv", PathStyle::Posix, u"/home/me", u"back\\slash.mkv"},
        {u"/movie.mkv", PathStyle::Posix, u"", u"movie.mkv"},
        {u"movie", PathStyle::Posix, u"", u"movie"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dir_of_path(c.path, c.style), c.dir);
        EXPECT_EQ(file_name_of_path(c.path, c.style), c.file);
    }
}

TEST(PathHelpers, FindTheExtensionInTheFileNameOnly) {
    struct Case {
        std::u16string path;
        PathStyle style;
        std::u16string extension;
        std::u16string without;
    };
    // The dot is looked for behind the last separator, so "/a.b/movie" has no extension. The last
    // dot counts and the case is kept: "movie.tar.MKV" gives "MKV". "movie." has an empty
    // extension but still loses its dot.
    const Case cases[] = {
        {u"/v/movie.mkv", PathStyle::Posix, u"mkv", u"/v/movie"},
        {u"/v/movie.tar.MKV", PathStyle::Posix, u"MKV", u"/v/movie.tar"},
        {u"/v/movie", PathStyle::Posix, u"", u"/v/movie"},
        {u"/home/u/out.d/film", PathStyle::Posix, u"", u"/home/u/out.d/film"},
        {u"/a.b/movie", PathStyle::Posix, u"", u"/a.b/movie"},
        {u"/a.b/back\\slash.x", PathStyle::Posix, u"x", u"/a.b/back\\slash"},
        {u"C:\\a.b\\movie", PathStyle::Windows, u"", u"C:\\a.b\\movie"},
        {u"C:\\a.b\\movie.Vob", PathStyle::Windows, u"Vob", u"C:\\a.b\\movie"},
        {u"movie.ts", PathStyle::Windows, u"ts", u"movie"},
        {u"/v/movie.", PathStyle::Posix, u"", u"/v/movie"},
        {u"", PathStyle::Posix, u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extension_of_path(c.path, c.style), c.extension);
        EXPECT_EQ(path_without_extension(c.path, c.style), c.without);
    }
}

TEST(TranscoderPath, KeepsItsOwnCopy) {
    std::u16string path = u"/opt/tessarin/bin/ffmpeg";
    set_transcoder_path(path);
    // A pointer or view into the caller's string would now read "/Xpt" where the getter must still
    // give "/opt".
    path[1] = u'X';
    EXPECT_EQ(get_transcoder_path(), u"/opt/tessarin/bin/ffmpeg");
}

}  // namespace
}  // namespace tessarin
