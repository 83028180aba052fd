// What the plan and the command line make of the files a real library holds:
// the muxer named for each type, the streams left out and why, the rates each
// encoder is given, cover images attached again.
#include <gtest/gtest.h>

#include <algorithm>

#include "build_command_line.h"
#include "codec_table.h"
#include "command_line.h"
#include "file_plan.h"
#include "left_out_streams.h"
#include "output_format.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

// Checks plans and command lines on readings built by hand, without running FFmpeg. The helpers
// make streams and a file's reading, a plan gives each stream an action, and the command line
// built from it is split into arguments that the tests search. A stream's action stands at the
// stream's own position, so indexes have to match positions. Audio streams start out with 6
// channels at 48000 Hz, and tests that need something else change the fields afterwards.
StreamInfo stream(int index, StreamType type, const char* codec, const char* id = "") {
    StreamInfo info;
    info.index = index;
    info.type = type;
    info.codec = codec;
    info.id = id;
    if (type == StreamType::Audio) {
        info.channels = 6;
        info.sample_rate = 48000;
    }
    return info;
}

// Path, duration and stamp stay at their defaults. The streams must be given in the order of their
// indexes, because the tests use a position both for the action and for the number in a map
// argument.
MediaInfo file_of(const char* format, std::vector<StreamInfo> streams) {
    MediaInfo info;
    info.opened = true;
    info.format = format;
    info.streams = std::move(streams);
    return info;
}

// The four streams FFprobe 5.1 lists for a Blu-ray TrueHD track and its core.
MediaInfo bluray_truehd() {
    MediaInfo info = file_of("mpegts", {stream(0, StreamType::Video, "h264", "0x1011"),
                                        stream(1, StreamType::Audio, "truehd", "0x1100"),
                                        stream(2, StreamType::Audio, "ac3", "0x1100"),
                                        stream(3, StreamType::Audio, "ac3", "0x1101"),
                                        stream(4, StreamType::Subtitle, "hdmv_pgs_subtitle")});
    // The helper gave the core 6 channels and 48000 Hz; zeros leave it with nothing to encode. It
    // shares the id 0x1100 with the TrueHD track, while the AC3 track after it has an id of its
    // own.
    info.streams[2].channels = 0;
    info.streams[2].sample_rate = 0;
    return info;
}

// The navigation stream comes first, so video is stream 1. Leaving out stream 0 must not shift the
// numbers of the streams that are mapped.
MediaInfo dvd_title() {
    return file_of("mpeg", {stream(0, StreamType::Data, "dvd_nav_packet", "0x1bf"),
                            stream(1, StreamType::Video, "mpeg2video", "0x1e0"),
                            stream(2, StreamType::Audio, "ac3", "0x80"),
                            stream(3, StreamType::Subtitle, "dvd_subtitle", "0x20")});
}

// The command line for input, written beside it as "[Mirelo]" + its name.
std::vector<std::u16string> arguments_for(const std::u16string& input, const MediaInfo& info,
                                          const FilePlan& plan) {
    // The path is state outside this function and has to be set before the command line is built.
    set_transcoder_path(u"/usr/bin/ffmpeg");
    // The name is what follows the last slash: /m/film.mkv gives /out/[Mirelo]film.mkv.
    const std::u16string output = u"/out/[Mirelo]" + input.substr(input.rfind(u'/') + 1);
    // Splitting undoes the quoting, so the tests compare whole arguments. The result is
    // dereferenced unchecked: callers must pass a plan for which a command line can be built.
    return split_command_line(*build_command_line(input, output, info, plan));
}

// The arguments that follow `name`, or nothing.
std::vector<std::u16string> after(const std::vector<std::u16string>& arguments,
                                  std::u16string_view name, std::size_t count) {
    const auto found = std::find(arguments.begin(), arguments.end(), name);
    // The distance counts the name itself, so it must be greater than count. With "-f mp4" at the
    // very end it is 2, enough for one value; with "-f" last it is 1, and the result is empty.
    if (found == arguments.end() || arguments.end() - found <= static_cast<long>(count)) {
        return {};
    }
    return {found + 1, found + 1 + static_cast<long>(count)};
}

// The file type is matched in either case, as the .MP4, .MTS and .VOB rows show. For MPEG program
// streams the type is not enough: .mpg becomes dvd, vob or mpeg depending on the streams.
TEST(OutputFormat, EachTypeIsWrittenInItsOwnFlavour) {
    const MediaInfo mpeg1 = file_of("mpeg", {stream(0, StreamType::Video, "mpeg1video")});
    const MediaInfo mpeg2 = file_of("mpeg", {stream(0, StreamType::Video, "mpeg2video")});
    // With no format and no streams, the muxer can come from the file type alone. The name without
    // a type then has nothing to go by and gets Matroska.
    const MediaInfo plain = file_of("", {});
    struct Case {
        std::u16string input;
        MediaInfo info;
        std::u16string muxer;
        std::u16string option;
    };
    const Case cases[] = {
        {u"/m/a.mkv", plain, u"matroska", u""},
        {u"/m/a.MP4", plain, u"mp4", u""},
        {u"/m/a.mov", plain, u"mov", u""},
        {u"/m/a.m4v", plain, u"ipod", u""},
        {u"/m/a.avi", plain, u"avi", u""},
        {u"/m/a.flv", plain, u"flv", u""},
        {u"/m/a.ts", plain, u"mpegts", u""},
        {u"/m/00001.MTS", plain, u"mpegts", u"-mpegts_m2ts_mode"},
        {u"/m/00001.m2ts", plain, u"mpegts", u"-mpegts_m2ts_mode"},
        {u"/m/VTS_01_1.VOB", dvd_title(), u"dvd", u""},
        {u"/m/title.mpg", dvd_title(), u"dvd", u""},
        {u"/m/tv.vob", mpeg2, u"vob", u""},
        {u"/m/tv.mpeg", mpeg2, u"vob", u""},
        {u"/m/vcd.mpg", mpeg1, u"mpeg", u""},
        // A type outside the table goes by what FFprobe read.
        {u"/m/rec.m2t", file_of("mpegts", {}), u"mpegts", u""},
        {u"/m/old.dat", mpeg1, u"mpeg", u""},
        {u"/m/clip.webm", file_of("matroska,webm", {}), u"matroska", u""},
        {u"/m/odd", plain, u"matroska", u""},
    };
    for (const Case& c : cases) {
        const OutputFormat format = output_format_for(c.input, c.info);
        EXPECT_EQ(format.muxer, c.muxer) << utf8_from_utf16(c.input);
        EXPECT_EQ(format.options[0], c.option) << utf8_from_utf16(c.input);
        // Named on the command line, never guessed from the partial's name.
        const auto arguments =
            arguments_for(c.input, c.info, list_plan(c.info, Codec::Mp2, Sound::Standard, false));
        // The search stops at the first -f, so this also fails if another one comes before the
        // output's.
        EXPECT_EQ(after(arguments, u"-f", 1), std::vector<std::u16string>{c.muxer});
    }
}

TEST(LeftOutStreams, EachIsLeftOutForItsReasonAndTheRowSaysSo) {
    const MediaInfo guide = file_of("mpegts", {stream(0, StreamType::Data, "epg", "0x12"),
                                               stream(1, StreamType::Video, "h264", "0x100"),
                                               stream(2, StreamType::Audio, "ac3", "0x102")});
    // The actions stand in stream order; the row is the text the list shows for the same plan.
    struct Case {
        MediaInfo info;
        std::vector<StreamAction> actions;
        std::u16string row;
    };
    using A = StreamAction;
    const Case cases[] = {
        {dvd_title(),
         {A::LeaveOut, A::Copy, A::Convert, A::Copy},
         u"AC3 5.1 → MP2, DVD navigation written anew"},
        {guide, {A::LeaveOut, A::Copy, A::Convert}, u"AC3 5.1 → MP2, programme guide left out"},
        // One converted track per TrueHD track: the core goes.
        {bluray_truehd(),
         {A::Copy, A::Convert, A::LeaveOut, A::Convert, A::Copy},
         u"TrueHD 5.1 → MP2, AC3 5.1 → MP2, TrueHD's AC3 core left out"},
    };
    for (const Case& c : cases) {
        const FilePlan plan = list_plan(c.info, Codec::Mp2, Sound::Standard, false);
        EXPECT_EQ(plan.actions, c.actions) << utf8_from_utf16(c.row);
        EXPECT_EQ(plan_text(c.info, plan), c.row);
        // The main window's plan leaves the same out.
        const FilePlan window = window_plan(c.info, Codec::Mp2, Sound::Standard);
        // Only the leaving out is compared, so the window's plan may treat the other streams
        // differently from the list's.
        for (std::size_t i = 0; i < c.actions.size(); ++i) {
            EXPECT_EQ(window.actions[i] == A::LeaveOut, c.actions[i] == A::LeaveOut) << i;
        }
        // Not mapped at all.
        const auto arguments = arguments_for(u"/m/x.ts", c.info, plan);
        for (std::size_t i = 0; i < c.actions.size(); ++i) {
            const std::u16string map = u"0:" + utf16_from_utf8(std::to_string(i));
            // Checked both ways: a stream left out must have no map, and any other must have one.
            EXPECT_EQ(std::find(arguments.begin(), arguments.end(), map) == arguments.end(),
                      c.actions[i] == A::LeaveOut)
                << i;
        }
    }
    // A core on a PID of its own is a track of its own.
    MediaInfo lone = bluray_truehd();
    // The id no longer matches the TrueHD track's 0x1100, and that alone stops the track from
    // counting as its core.
    lone.streams[2].id = "0x1102";
    EXPECT_FALSE(left_out_reason(lone, 2).has_value());
    // With no channels there is nothing to encode: copied, and no reason to convert.
    const FilePlan plan = list_plan(lone, Codec::Aac, Sound::Standard, false);
    EXPECT_EQ(plan.actions[2], StreamAction::Copy);
    // The first erase removes the TrueHD track and moves the rest down, so the second, at position
    // 2, removes the AC3 track that has channels. Video, the core without channels and the
    // subtitle remain.
    lone.streams.erase(lone.streams.begin() + 1);
    lone.streams.erase(lone.streams.begin() + 2);
    EXPECT_FALSE(needs_conversion(lone));
}

TEST(LeftOutStreams, OnlyATrackOfNoKnownCodecRefusesTheCopy) {
    // FFprobe's word for an attachment of a type it does not know, too.
    MediaInfo info = file_of(
        "matroska,webm", {stream(0, StreamType::Video, "h264"), stream(1, StreamType::Audio, "ac3"),
                          stream(2, StreamType::Attachment, "unknown")});
    EXPECT_FALSE(copy_refusal(info).has_value());
    // The refusal counts tracks within their type, from 1: this is stream 3 but subtitle track 1.
    info.streams.push_back(stream(3, StreamType::Subtitle, "unknown"));
    EXPECT_EQ(copy_refusal(info),
              u"FFmpeg cannot copy subtitle track 1, whose codec it does not know");
    // What is left out on purpose needs no copy.
    const MediaInfo guide = file_of("mpegts", {stream(0, StreamType::Data, "epg", "0x12")});
    EXPECT_FALSE(copy_refusal(guide).has_value());
}

// Measured: stereo at 128 kbit/s from each rate, read back.
TEST(SampleRates, EachEncoderGetsARateItTakes) {
    // Each output row below follows this order, so a rate added here needs a value at the same
    // place in every row.
    const int rates[] = {8000,  11025, 12000, 16000, 22050, 24000,  32000,
                         44100, 48000, 64000, 88200, 96000, 176400, 192000};
    struct Case {
        Codec codec;
        std::array<int, 14> output;
    };
    // A rate the encoder does not take stays in its family where it can: 11025, 88200 and 176400
    // go to 44100, while 8000, 12000, 64000 and 192000 go to 48000. AAC still keeps 96000, which
    // Vorbis and MP2 bring down to 48000.
    const Case cases[] = {
        {Codec::Flac,
         {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 176400,
          192000}},
        {Codec::Aac,
         {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 44100,
          48000}},
        {Codec::Vorbis,
         {48000, 44100, 48000, 16000, 22050, 24000, 32000, 44100, 48000, 48000, 44100, 48000, 44100,
          48000}},
        {Codec::Mp2,
         {48000, 44100, 48000, 16000, 22050, 24000, 32000, 44100, 48000, 48000, 44100, 48000, 44100,
          48000}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < std::size(rates); ++i) {
            EXPECT_EQ(output_sample_rate(c.codec, rates[i]), c.output[i])
                << codec_index(c.codec) << " " << rates[i];
        }
        // A rate that is not known stays 0 and is not replaced by a guess.
        EXPECT_EQ(output_sample_rate(c.codec, 0), 0);
    }
    // Standard sound resamples with -ar; a kept rate needs none.
    MediaInfo hires = file_of("matroska,webm", {stream(0, StreamType::Audio, "truehd"),
                                                stream(1, StreamType::Audio, "dts")});
    // Only the first track is raised; the second keeps the helper's 48000, which Vorbis takes, so
    // it must get no -ar.
    hires.streams[0].sample_rate = 96000;
    const auto arguments = arguments_for(u"/m/hires.mkv", hires,
                                         list_plan(hires, Codec::Vorbis, Sound::Standard, false));
    EXPECT_EQ(after(arguments, u"-ar:0", 1), std::vector<std::u16string>{u"48000"});
    EXPECT_EQ(std::find(arguments.begin(), arguments.end(), u"-ar:1"), arguments.end());
}

TEST(CoverImages, AMatroskaCoverIsAttachedAgainWithItsNameAndType) {
    MediaInfo info =
        file_of("matroska,webm",
                {stream(0, StreamType::Video, "h264"), stream(1, StreamType::Video, "mjpeg"),
                 stream(2, StreamType::Attachment, "ttf"), stream(3, StreamType::Audio, "ac3")});
    // This disposition marks the stream as a cover; by type and codec alone it would be a second
    // video track.
    info.streams[1].dispositions = {"attached_pic"};
    info.streams[1].file_name = "cover.jpg";
    info.streams[1].mime_type = "image/jpeg";
    const FilePlan plan = list_plan(info, Codec::Vorbis, Sound::Standard, false);
    EXPECT_EQ(plan.actions[1], StreamAction::Attach);
    const auto arguments = arguments_for(u"/m/film.mkv", info, plan);
    // The picture comes in through -attach from a file of its own, so mapping its stream as well
    // would put it in twice.
    EXPECT_EQ(std::find(arguments.begin(), arguments.end(), u"0:1"), arguments.end());
    // The font is already attachment 0 of the output, so the cover's name and type must go to
    // attachment 1; with 0 they would land on the font.
    EXPECT_EQ(after(arguments, u"-attach", 5),
              (std::vector<std::u16string>{u"/out/[Mirelo]film.mkv.cover1", u"-metadata:s:t:1",
                                           u"filename=cover.jpg", u"-metadata:s:t:1",
                                           u"mimetype=image/jpeg"}));
    // The same picture in MP4 is cover art, which the muxer keeps as it is.
    info.format = "mov,mp4,m4a,3gp,3g2,mj2";
    EXPECT_EQ(list_plan(info, Codec::Aac, Sound::Standard, false).actions[1], StreamAction::Copy);
}

}  // namespace
}  // namespace tessarin
