// The transcoder's command line: each stream mapped and flagged as the plan
// says, each path one argument.
#include "build_command_line.h"

#include <gtest/gtest.h>

#include "codec_table.h"
#include "command_line.h"
#include "transcoder_path.h"

namespace tessarin {
namespace {

StreamInfo stream(int index, StreamType type, const char* codec,
                  std::vector<std::string> dispositions = {}, const char* title = "") {
    StreamInfo info;
    info.index = index;
    info.type = type;
    info.codec = codec;
    info.title = title;
    info.dispositions = std::move(dispositions);
    return info;
}

// A film as it comes: video, AC3 5.1, an AAC commentary, two subtitles none
// of them default, and the chapter track of an MP4.
MediaInfo film() {
    MediaInfo info;
    info.opened = true;
    info.streams = {
        stream(0, StreamType::Video, "h264", {"default"}),
        stream(1, StreamType::Audio, "ac3", {"default"}, "Surround"),
        stream(2, StreamType::Audio, "aac", {"comment"}),
        stream(3, StreamType::Subtitle, "mov_text"),
        stream(4, StreamType::Subtitle, "mov_text", {"forced"}),
        stream(5, StreamType::Data, "bin_data"),
    };
    info.streams[5].tag = "text";
    info.streams[5].handler = "SubtitleHandler";
    return info;
}

TEST(BuildCommandLine, ChoosesTheEncoderByNameIgnoringCase) {
    struct Case {
        std::u16string codec;
        std::u16string encoder;
    };
    const Case cases[] = {
        {u"flac", u"flac"}, {u"Flac", u"flac"},        {u"FLAC", u"flac"},        {u"AAC", u"aac"},
        {u"aAc", u"aac"},   {u"VORBIS", u"libvorbis"}, {u"Vorbis", u"libvorbis"}, {u"MP2", u"mp2"},
        {u"", u"mp2"},      {u"flac ", u"mp2"},        {u"FLÄC", u"mp2"},
    };
    set_transcoder_path(u"/opt/t/bin/ffmpeg");
    MediaInfo info;
    info.streams = {stream(0, StreamType::Video, "h264"), stream(1, StreamType::Audio, "ac3")};
    for (const Case& c : cases) {
        const auto line =
            build_command_line(u"/in.mkv", u"/out.mkv", info, window_plan(info, c.codec));
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(split_command_line(*line),
                  split_command_line(u"\"/opt/t/bin/ffmpeg\" -i \"/in.mkv\" -map 0:0 -map 0:1 "
                                     u"-c:0 copy -disposition:0 0 -c:1 " +
                                     c.encoder +
                                     u" -ac:1 2 -b:1 128000 -disposition:1 0 -y \"/out.mkv\""));
    }
}

TEST(BuildCommandLine, MapsEveryStreamWithItsOwnFlags) {
    set_transcoder_path(u"D:\\Tools\\bin\\ffmpeg.exe");
    const MediaInfo info = film();
    // The list: the AC3 converted and kept after its conversion, the AAC as
    // it is; every subtitle keeps its flags, so FFmpeg makes none default;
    // the chapter track is left to the muxer.
    EXPECT_EQ(split_command_line(*build_command_line(u"D:\\Movies\\Trip One.mp4",
                                                     u"D:\\Movies\\[Mirelo]Trip One.mp4", info,
                                                     list_plan(info, u"AAC", true))),
              split_command_line(
                  u"\"D:\\Tools\\bin\\ffmpeg.exe\" -i \"D:\\Movies\\Trip One.mp4\" "
                  u"-map 0:0 -map 0:1 -map 0:1 -map 0:2 -map 0:3 -map 0:4 "
                  u"-c:0 copy -disposition:0 default "
                  u"-c:1 aac -ac:1 2 -b:1 128000 -disposition:1 default "
                  u"-c:2 copy -metadata:s:2 \"title=Surround (original)\" -disposition:2 0 "
                  u"-c:3 copy -disposition:3 comment "
                  u"-c:4 copy -disposition:4 0 "
                  u"-c:5 copy -disposition:5 forced "
                  u"-y \"D:\\Movies\\[Mirelo]Trip One.mp4\""));
    // The main window converts every audio stream.
    const auto window = split_command_line(
        *build_command_line(u"D:\\in.mp4", u"D:\\out.mp4", info, window_plan(info, u"MP2")));
    const std::vector<std::u16string> third = {u"-c:2", u"mp2",    u"-ac:2",          u"2",
                                               u"-b:2", u"128000", u"-disposition:2", u"comment"};
    EXPECT_NE(std::search(window.begin(), window.end(), third.begin(), third.end()), window.end());
}

TEST(BuildCommandLine, EveryPathComesBackAsOneArgument) {
    const std::u16string paths[] = {
        u"/home/me/Trip One.mkv", u"/home/me/say \"hi\".mkv",   u"/home/me/back\\slash\\",
        u"/home/me/-dash.mkv",    u"/home/me/Ünïcödé 映画.mkv", u"/home/me/end\\\\\"q\".mkv",
    };
    MediaInfo info;
    info.streams = {stream(0, StreamType::Audio, "ac3")};
    info.streams[0].title = "say \"hi\" \\";
    for (const auto& transcoder : {u"/opt/t t/bin/ffmpeg", u"/opt/\"q\"/ffmpeg"}) {
        set_transcoder_path(transcoder);
        for (const auto& input : paths) {
            const std::u16string output = input + u".out";
            const auto arguments = split_command_line(
                *build_command_line(input, output, info, list_plan(info, u"AAC", true)));
            ASSERT_EQ(arguments.size(), 23u);
            EXPECT_EQ(arguments[0], transcoder);
            EXPECT_EQ(arguments[2], input);
            EXPECT_EQ(arguments[18], u"title=say \"hi\" \\ (original)");
            EXPECT_EQ(arguments[22], output);
        }
    }
}

}  // namespace
}  // namespace tessarin
