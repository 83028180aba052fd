// The transcoder's command line: each stream mapped and flagged as the plan
// says, each path one argument.
#include "build_command_line.h"

#include <gtest/gtest.h>

#include "codec_table.h"
#include "command_line.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

// Checks the command line by building it from hand-made stream descriptions, splitting it again
// and comparing the arguments, so no transcoder runs. stream() and film() supply the MediaInfo,
// window_plan() or list_plan() turns it into a plan, and build_command_line() joins that with the
// paths. The transcoder's path is a shared setting that becomes the first argument, so each of
// these tests sets it before building. The codec table's names and its rule by file type are
// checked here too.
StreamInfo stream(int index, StreamType type, const char* codec,
                  std::vector<std::string> dispositions = {}, const char* title = "") {
    StreamInfo info;
    info.index = index;
    info.type = type;
    info.codec = codec;
    info.title = title;
    info.dispositions = std::move(dispositions);
    if (type == StreamType::Audio) {
        info.channels = 6;
        info.sample_rate = 48000;
    }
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
    // Index 5 is the data stream, last in the list above; a stream inserted before it would move
    // these two fields onto another one.
    info.streams[5].tag = "text";
    info.streams[5].handler = "SubtitleHandler";
    return info;
}

TEST(BuildCommandLine, EachCodecHasItsEncoder) {
    struct Case {
        Codec codec;
        std::u16string encoder;
    };
    const Case cases[] = {{Codec::Flac, u"flac"},
                          {Codec::Aac, u"aac"},
                          {Codec::Vorbis, u"libvorbis"},
                          {Codec::Mp2, u"mp2"}};
    set_transcoder_path(u"/opt/t/bin/ffmpeg");
    MediaInfo info;
    // Neither stream has a disposition, which is why the expected line clears both with an
    // explicit 0.
    info.streams = {stream(0, StreamType::Video, "h264"), stream(1, StreamType::Audio, "ac3")};
    for (const Case& c : cases) {
        const auto line = build_command_line(u"/in.mkv", u"/out.mkv", info,
                                             window_plan(info, c.codec, Sound::Standard));
        // Stops here on an empty result, since the next check dereferences it.
        ASSERT_TRUE(line.has_value());
        // Splitting both sides compares the arguments themselves, not how they happen to be
        // quoted.
        EXPECT_EQ(split_command_line(*line),
                  split_command_line(
                      u"\"/opt/t/bin/ffmpeg\" -v error -stats -i \"/in.mkv\" -map 0:0 -map 0:1 "
                      u"-c:0 copy -disposition:0 0 -c:1 " +
                      c.encoder +
                      u" -ac:1 2 -b:1 128000 -disposition:1 0 -max_muxing_queue_size 65536 "
                      u"-f matroska -y \"/out.mkv\""));
    }
}

// A name that spells no codec is no codec: it never falls back to one.
TEST(CodecTable, NamesSpellACodecIgnoringCase) {
    // Only letter case is forgiven: a trailing space, an accented letter or an empty name gives
    // nullopt.
    const std::pair<std::u16string, std::optional<Codec>> cases[] = {
        {u"flac", Codec::Flac},  {u"Flac", Codec::Flac},     {u"AAC", Codec::Aac},
        {u"aAc", Codec::Aac},    {u"VORBIS", Codec::Vorbis}, {u"vorbis", Codec::Vorbis},
        {u"MP2", Codec::Mp2},    {u"", std::nullopt},        {u"flac ", std::nullopt},
        {u"FLÄC", std::nullopt}, {u"auto", std::nullopt},    {u"mp3", std::nullopt},
    };
    for (const auto& [name, codec] : cases) {
        EXPECT_EQ(codec_named(name), codec) << utf8_from_utf16(name);
    }
}

// The list's note and tessarin-cli's --help say the rule in the words of the table.
TEST(CodecTable, TheRuleByFileTypeInWords) {
    EXPECT_EQ(by_file_type_text(),
              u"VORBIS for .mkv and .avi, MP2 for .vob, .mpg and .mpeg, AAC for the others");
    // Extensions come without their dot and in either case; an empty one falls under "the others"
    // and gives AAC.
    const std::pair<std::u16string, Codec> cases[] = {
        {u"mkv", Codec::Vorbis}, {u"AVI", Codec::Vorbis}, {u"vob", Codec::Mp2},
        {u"MPG", Codec::Mp2},    {u"mpeg", Codec::Mp2},   {u"ts", Codec::Aac},
        {u"m2ts", Codec::Aac},   {u"mp4", Codec::Aac},    {u"", Codec::Aac},
    };
    for (const auto& [extension, codec] : cases) {
        EXPECT_EQ(proposed_codec_for(extension), codec) << utf8_from_utf16(extension);
    }
}

// Output numbers part from input numbers once a stream is mapped twice. The AC3, input 1, becomes
// outputs 1 and 2, so the commentary, input 2, is output 3 and the subtitles, inputs 3 and 4, are
// outputs 4 and 5. Flags must follow the output number. The converted copy takes over "default",
// and the kept original gets 0 so that two streams are not both default.
TEST(BuildCommandLine, MapsEveryStreamWithItsOwnFlags) {
    set_transcoder_path(u"D:\\Tools\\bin\\ffmpeg.exe");
    const MediaInfo info = film();
    // The list: the AC3 converted and kept after its conversion, the AAC as
    // it is; every subtitle keeps its flags, so FFmpeg makes none default;
    // the chapter track is left to the muxer.
    EXPECT_EQ(split_command_line(*build_command_line(
                  u"D:\\Movies\\Trip One.mp4", u"D:\\Movies\\[Mirelo]Trip One.mp4", info,
                  list_plan(info, Codec::Aac, Sound::Standard, true))),
              split_command_line(
                  u"\"D:\\Tools\\bin\\ffmpeg.exe\" -v error -stats -i \"D:\\Movies\\Trip One.mp4\" "
                  u"-map 0:0 -map 0:1 -map 0:1 -map 0:2 -map 0:3 -map 0:4 "
                  u"-c:0 copy -disposition:0 default "
                  u"-c:1 aac -ac:1 2 -b:1 128000 -disposition:1 default "
                  u"-c:2 copy -metadata:s:2 \"title=Surround (original)\" -disposition:2 0 "
                  u"-c:3 copy -disposition:3 comment "
                  u"-c:4 copy -disposition:4 0 "
                  u"-c:5 copy -disposition:5 forced "
                  u"-max_muxing_queue_size 65536 -f mp4 "
                  u"-y \"D:\\Movies\\[Mirelo]Trip One.mp4\""));
    // The main window converts every audio stream.
    const auto window = split_command_line(*build_command_line(
        u"D:\\in.mp4", u"D:\\out.mp4", info, window_plan(info, Codec::Mp2, Sound::Standard)));
    // With no original kept, nothing shifts here: the commentary is input 2 and output 2, and it
    // keeps its flag although it is converted.
    const std::vector<std::u16string> third = {u"-c:2", u"mp2",    u"-ac:2",          u"2",
                                               u"-b:2", u"128000", u"-disposition:2", u"comment"};
    // Looks for the eight arguments side by side and in this order; the rest of the line is not
    // compared.
    EXPECT_NE(std::search(window.begin(), window.end(), third.begin(), third.end()), window.end());
}

TEST(BuildCommandLine, EveryPathComesBackAsOneArgument) {
    // The hard cases are quotes and backslashes: a path ending in a backslash puts it right before
    // a closing quote, where it could be read as escaping that quote.
    const std::u16string paths[] = {
        u"/home/me/Trip One.mkv", u"/home/me/say \"hi\".mkv",   u"/home/me/back\\slash\\",
        u"/home/me/-dash.mkv",    u"/home/me/Ünïcödé 映画.mkv", u"/home/me/end\\\\\"q\".mkv",
    };
    MediaInfo info;
    info.streams = {stream(0, StreamType::Audio, "ac3")};
    // The title goes through the same quoting as the paths, so it gets a quote and a backslash
    // too.
    info.streams[0].title = "say \"hi\" \\";
    // The program's own path needs quoting as well, hence one with a space and one with quotes.
    for (const auto& transcoder : {u"/opt/t t/bin/ffmpeg", u"/opt/\"q\"/ffmpeg"}) {
        set_transcoder_path(transcoder);
        for (const auto& input : paths) {
            const std::u16string output = input + u".out";
            const auto arguments = split_command_line(*build_command_line(
                input, output, info, list_plan(info, Codec::Aac, Sound::Standard, true)));
            // The single AC3 stream is mapped twice, converted and kept, which makes 30 arguments.
            // A path split in two or merged with its neighbour changes this count, and the fixed
            // positions below would then point at the wrong arguments.
            ASSERT_EQ(arguments.size(), 30u);
            EXPECT_EQ(arguments[0], transcoder);
            EXPECT_EQ(arguments[5], input);
            EXPECT_EQ(arguments[21], u"title=say \"hi\" \\ (original)");
            EXPECT_EQ(arguments[29], output);
        }
    }
}

}  // namespace
}  // namespace tessarin
