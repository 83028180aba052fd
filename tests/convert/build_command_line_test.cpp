#include "build_command_line.h"

#include <gtest/gtest.h>

#include "codec_table.h"
#include "command_line.h"
#include "transcoder_path.h"

namespace tessarin {
namespace {

TEST(BuildCommandLine, ChoosesTheEncoderByNameIgnoringCase) {
    struct Case {
        std::u16string codec;
        std::u16string encoder;
    };
    const Case cases[] = {
        {u"flac", u"flac -ac 2 -ab 128000"},
        {u"Flac", u"flac -ac 2 -ab 128000"},
        {u"FLAC", u"flac -ac 2 -ab 128000"},
        {u"AAC", u"aac -ac 2 -ab 128000"},
        {u"aAc", u"aac -ac 2 -ab 128000"},
        {u"VORBIS", u"libvorbis -ac 2 -ab 128000"},
        {u"Vorbis", u"libvorbis -ac 2 -ab 128000"},
        {u"MP2", u"mp2 -ac 2 -ab 128000"},
        {u"", u"mp2 -ac 2 -ab 128000"},
        {u"flac ", u"mp2 -ac 2 -ab 128000"},
        {u"FLÄC", u"mp2 -ac 2 -ab 128000"},
    };
    set_transcoder_path(u"/opt/t/bin/ffmpeg");
    for (const Case& c : cases) {
        const auto line = build_command_line(u"/in.mkv", u"/out.mkv", c.codec);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(*line, u"\"/opt/t/bin/ffmpeg\" -i \"/in.mkv\" -map 0 -c:v copy -c:a " +
                             c.encoder + u" -c:s copy -c:d copy -c:t copy -y \"/out.mkv\"");
    }
}

TEST(BuildCommandLine, WritesTheExampleCommandLineUnchanged) {
    set_transcoder_path(u"D:\\Tools\\bin\\ffmpeg.exe");
    EXPECT_EQ(build_command_line(u"D:\\Movies\\Trip One.mkv", u"D:\\Movies\\[Mirelo]Trip One.mkv",
                                 u"VORBIS"),
              u"\"D:\\Tools\\bin\\ffmpeg.exe\" -i \"D:\\Movies\\Trip One.mkv\" -map 0 -c:v copy "
              u"-c:a libvorbis -ac 2 -ab 128000 -c:s copy -c:d copy -c:t copy -y "
              u"\"D:\\Movies\\[Mirelo]Trip One.mkv\"");
}

TEST(BuildCommandLine, EveryPathComesBackAsOneArgument) {
    const std::u16string paths[] = {
        u"/home/me/Trip One.mkv", u"/home/me/say \"hi\".mkv",   u"/home/me/back\\slash\\",
        u"/home/me/-dash.mkv",    u"/home/me/Ünïcödé 映画.mkv", u"/home/me/end\\\\\"q\".mkv",
    };
    for (const auto& transcoder : {u"/opt/t t/bin/ffmpeg", u"/opt/\"q\"/ffmpeg"}) {
        set_transcoder_path(transcoder);
        for (const auto& input : paths) {
            const std::u16string output = input + u".out";
            const auto arguments = split_command_line(*build_command_line(input, output, u"AAC"));
            ASSERT_EQ(arguments.size(), 21u);
            EXPECT_EQ(arguments[0], transcoder);
            EXPECT_EQ(arguments[2], input);
            EXPECT_EQ(arguments[7], u"-c:a");
            EXPECT_EQ(arguments[8], u"aac");
            EXPECT_EQ(arguments[20], output);
        }
    }
}

}  // namespace
}  // namespace tessarin
