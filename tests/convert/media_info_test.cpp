// Reading FFmpeg's description of a file, and judging an output by it, from
// lines FFmpeg 5.1 printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_info.h"
#include "output_check.h"

namespace tessarin {
namespace {

MediaInfo read_all(const std::vector<const char*>& lines) {
    MediaInfo info;
    for (const char* line : lines) {
        read_media_line(info, line);
    }
    return info;
}

TEST(MediaInfo, ReadsTheFirstInputsDurationAndAudioStreams) {
    // A whole run: the input's block, then the output's, which must not count.
    const MediaInfo run = read_all({
        "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2025 the FFmpeg developers\n",
        "Input #0, matroska,webm, from '/tmp/c.mkv':\n",
        "  Duration: 00:01:02.02, start: 0.000000, bitrate: 472 kb/s\n",
        "  Stream #0:0: Video: h264 (Constrained Baseline), yuv420p(progressive), 64x48 [SAR "
        "1:1 DAR 4:3], 10 fps, 10 tbr, 1k tbn\n",
        "  Stream #0:1(eng): Audio: ac3, 44100 Hz, 5.1(side), fltp, 448 kb/s (default)\n",
        "  Stream #0:2: Audio: dts (DTS), 48000 Hz, 5.1(side), fltp, 1536 kb/s\n",
        "  Stream #0:3: Subtitle: subrip\n",
        "Stream mapping:\n",
        "  Stream #0:1 -> #0:1 (ac3 (native) -> vorbis (libvorbis))\n",
        "Output #0, matroska, to '/tmp/o.mkv':\n",
        "  Stream #0:1(eng): Audio: vorbis (oV[0][0] / 0x566F), 44100 Hz, stereo, fltp\n",
    });
    EXPECT_TRUE(run.opened);
    EXPECT_DOUBLE_EQ(run.duration, 62.02);
    ASSERT_EQ(run.audio.size(), 2u);
    EXPECT_EQ(run.audio[0].codec, "ac3");
    EXPECT_EQ(run.audio[0].channels, 6);
    EXPECT_EQ(run.audio[1].codec, "dts");

    // FLAC into MPEG-TS: the audio became a data stream.
    const MediaInfo ts = read_all({
        "Input #0, mpegts, from '/tmp/c.ts':\n",
        "  Duration: 00:00:02.01, start: 1.400000, bitrate: 561 kb/s\n",
        "  Stream #0:0[0x100]: Video: h264 (Constrained Baseline) ([27][0][0][0] / 0x001B), "
        "yuv420p(progressive), 64x48 [SAR 1:1 DAR 4:3], 10 fps, 10 tbr, 90k tbn\n",
        "  Stream #0:1[0x101](eng): Data: bin_data ([6][0][0][0] / 0x0006)\n",
    });
    EXPECT_TRUE(ts.opened);
    EXPECT_DOUBLE_EQ(ts.duration, 2.01);
    EXPECT_TRUE(ts.audio.empty());

    const MediaInfo aac = read_all({
        "Input #0, mpegts, from 'x.ts':\n",
        "  Duration: N/A, start: 1.400000, bitrate: N/A\n",
        "  Stream #0:1[0x101]: Audio: aac (LC) ([15][0][0][0] / 0x000F), 48000 Hz, stereo, fltp, "
        "130 kb/s\n",
    });
    EXPECT_EQ(aac.duration, 0);
    ASSERT_EQ(aac.audio.size(), 1u);
    EXPECT_EQ(aac.audio[0].codec, "aac");
    EXPECT_EQ(aac.audio[0].channels, 2);

    // What FFmpeg says of a file it cannot open.
    const MediaInfo unreadable = read_all({
        "/tmp/noise.mkv: Invalid data found when processing input\n",
    });
    EXPECT_FALSE(unreadable.opened);
}

TEST(MediaInfo, CountsTheChannelsOfEveryLayout) {
    const std::pair<const char*, int> cases[] = {
        {"mono", 1}, {"stereo", 2},     {"5.1(side)", 6},  {"5.1", 6},
        {"7.1", 8},  {"2 channels", 2}, {"0 channels", 0}, {"11 channels", 11},
        {"quad", 4}, {"", 0},           {"stereo(x)", 0},  {"x channels", 0},
    };
    for (const auto& [layout, channels] : cases) {
        EXPECT_EQ(channels_of_layout(layout), channels) << layout;
    }
}

TEST(MediaInfo, ReadsEachAudioStreamsCodecChannelsAndLanguage) {
    struct Case {
        const char* line;
        const char* codec;
        int channels;
        const char* language;
    };
    const Case cases[] = {
        {"Stream #0:1(eng): Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s (default)", "ac3", 6,
         "eng"},
        {"Stream #0:1: Audio: eac3, 48000 Hz, stereo, fltp, 192 kb/s", "eac3", 2, ""},
        {"Stream #0:2(ger): Audio: dts (DTS), 48000 Hz, 5.1(side), fltp, 1536 kb/s", "dts", 6,
         "ger"},
        {"Stream #0:1[0x101](fre): Audio: ac3 ([129][0][0][0] / 0x0081), 48000 Hz, 5.1(side), "
         "fltp, 448 kb/s",
         "ac3", 6, "fre"},
        {"Stream #0:1[0x1c0]: Audio: mp2, 48000 Hz, stereo, s16p, 128 kb/s", "mp2", 2, ""},
        {"Stream #0:3(jpn): Audio: truehd, 48000 Hz, 7.1, s32 (24 bit)", "truehd", 8, "jpn"},
        {"Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, "
         "129 kb/s (default)",
         "aac", 2, "und"},
    };
    for (const Case& c : cases) {
        MediaInfo info;
        read_media_line(info, "Input #0, matroska,webm, from 'x.mkv':");
        read_media_line(info, c.line);
        ASSERT_EQ(info.audio.size(), 1u) << c.line;
        EXPECT_EQ(info.audio[0].codec, c.codec) << c.line;
        EXPECT_EQ(info.audio[0].channels, c.channels) << c.line;
        EXPECT_EQ(info.audio[0].language, c.language) << c.line;
    }
}

TEST(OutputCheck, JudgesTheOutputAgainstTheInput) {
    const MediaInfo input{true, 600, {{"ac3", 6}, {"ac3", 2}}};
    struct Case {
        const char* name;
        MediaInfo output;
        OutputVerdict verdict;
    };
    const Case cases[] = {
        {"both streams in vorbis stereo",
         {true, 600, {{"vorbis", 2}, {"vorbis", 2}}},
         OutputVerdict::Complete},
        {"within 0.5 % of 10 minutes",
         {true, 597.1, {{"vorbis", 2}, {"vorbis", 2}}},
         OutputVerdict::Complete},
        {"cut short", {true, 596.9, {{"vorbis", 2}, {"vorbis", 2}}}, OutputVerdict::Shorter},
        {"longer", {true, 603.1, {{"vorbis", 2}, {"vorbis", 2}}}, OutputVerdict::Longer},
        {"one stream lost", {true, 600, {{"vorbis", 2}}}, OutputVerdict::NoSound},
        {"no audio", {true, 600, {}}, OutputVerdict::NoSound},
        {"another codec", {true, 600, {{"vorbis", 2}, {"ac3", 2}}}, OutputVerdict::WrongAudio},
        {"zero channels", {true, 600, {{"vorbis", 2}, {"vorbis", 0}}}, OutputVerdict::WrongAudio},
        {"unreadable", {false, 0, {}}, OutputVerdict::Unreadable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judge_output(input, c.output, "vorbis"), c.verdict) << c.name;
    }
    // Short clips get a second's grace; an unknown input duration is not judged.
    const MediaInfo clip{true, 3, {{"ac3", 6}}};
    EXPECT_EQ(judge_output(clip, {true, 2.1, {{"mp2", 2}}}, "mp2"), OutputVerdict::Complete);
    EXPECT_EQ(judge_output(clip, {true, 1.9, {{"mp2", 2}}}, "mp2"), OutputVerdict::Shorter);
    EXPECT_EQ(judge_output({true, 0, {{"ac3", 6}}}, {true, 1, {{"mp2", 2}}}, "mp2"),
              OutputVerdict::Complete);
}

}  // namespace
}  // namespace tessarin
