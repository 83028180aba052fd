// Reading FFprobe's JSON, recorded from FFmpeg 5.1 on files built like real
// movies, and judging an output by it.
#include "media_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_plan.h"
#include "output_check.h"

namespace tessarin {
namespace {

// Checks how FFprobe's JSON becomes a MediaInfo and how judge_output() compares two of them,
// without running any program. Samples are read from disk and parsed here, while audio_file()
// builds small cases by hand. The judging tests make a plan from the input and pass input, plan,
// output and output name on together, since the plan says which streams should have changed. A
// sample that cannot be read gives empty text and so an unopened MediaInfo, which the checks on
// opened or on the stream count then catch.
MediaInfo read_sample(const std::string& name) {
    std::ifstream file(std::string(TESSARIN_PROBE_SAMPLES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return parse_probe_output(text.str());
}

TEST(MediaInfo, ReadsEveryStreamOfAMovie) {
    // Video, three audio tracks with languages, titles and flags, SRT and
    // ASS, cover art, a font and three chapters.
    const MediaInfo movie = read_sample("rich.mkv.json");
    // Stops the test here, because the lines below index into streams.
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.format, "matroska,webm");
    EXPECT_DOUBLE_EQ(movie.duration, 2.021);
    EXPECT_EQ(movie.chapters, 3);
    struct Expected {
        StreamType type;
        const char* codec;
        const char* language;
        const char* title;
        std::vector<std::string> flags;
    };
    // Rows stand in the file's stream order. Cover art is a video stream with a picture codec, so
    // it has the same type as the film's own video, and an empty language or title means the
    // stream has no such tag.
    const Expected expected[] = {
        {StreamType::Video, "h264", "jpn", "Main video", {"default"}},
        {StreamType::Audio, "aac", "eng", "English stereo", {"default"}},
        {StreamType::Audio, "aac", "fre", "Commentaire", {"comment"}},
        {StreamType::Audio, "aac", "spa", "Audio description", {"visual_impaired"}},
        {StreamType::Subtitle, "subrip", "eng", "Forced signs", {"forced"}},
        {StreamType::Subtitle, "ass", "ger", "SDH deutsch", {"hearing_impaired"}},
        {StreamType::Video, "png", "", "", {}},
        {StreamType::Attachment, "ttf", "", "", {}},
    };
    // The loop indexes both lists with one i, so a differing length has to end the test before it.
    ASSERT_EQ(movie.streams.size(), std::size(expected));
    for (std::size_t i = 0; i < movie.streams.size(); ++i) {
        const StreamInfo& stream = movie.streams[i];
        EXPECT_EQ(stream.index, static_cast<int>(i));
        EXPECT_EQ(stream.type, expected[i].type) << i;
        EXPECT_EQ(stream.codec, expected[i].codec) << i;
        EXPECT_EQ(stream.language, expected[i].language) << i;
        EXPECT_EQ(stream.title, expected[i].title) << i;
        EXPECT_EQ(stream.dispositions, expected[i].flags) << i;
    }
    // The title of this track says stereo, yet it has one channel: the count comes from the
    // stream's own field and not from any text.
    EXPECT_EQ(movie.streams[1].channels, 1);
    EXPECT_EQ(movie.streams[1].sample_rate, 48000);
    EXPECT_EQ(movie.streams[7].file_name, "font.ttf");
    EXPECT_EQ(streams_of_type(movie, StreamType::Audio).size(), 3u);
}

TEST(MediaInfo, TellsAChapterTrackFromATimecodeTrack) {
    const MediaInfo mov = read_sample("chapters-timecode.mov.json");
    ASSERT_EQ(mov.streams.size(), 5u);
    // A real subtitle track in the same file, to set against the chapter track below, which is
    // reported as data although its handler is called "SubtitleHandler".
    EXPECT_EQ(mov.streams[2].type, StreamType::Subtitle);
    EXPECT_EQ(mov.streams[2].codec, "mov_text");
    EXPECT_EQ(mov.streams[3].type, StreamType::Data);
    // Streams 3 and 4 have the same type, so the tag is what tells them apart: "text" for the
    // chapters, "tmcd" for the timecode.
    EXPECT_EQ(mov.streams[3].tag, "text");
    EXPECT_EQ(mov.streams[3].handler, "SubtitleHandler");
    EXPECT_EQ(mov.streams[4].type, StreamType::Data);
    EXPECT_EQ(mov.streams[4].tag, "tmcd");
    EXPECT_EQ(mov.chapters, 3);
}

// A metadata key of the file's own spells a FLAC stream in FFmpeg's
// human-readable description; the JSON keeps it a key.
TEST(MediaInfo, AKeyThatSpellsAStreamIsNoStream) {
    const MediaInfo mov = read_sample("spoofing-key.mov.json");
    ASSERT_TRUE(mov.opened);
    // One video and one audio stream are expected at most; a FLAC stream taken from the key would
    // make this three.
    ASSERT_EQ(mov.streams.size(), 2u);
    const std::vector<StreamInfo> audio = streams_of_type(mov, StreamType::Audio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].codec, "aac");
}

TEST(MediaInfo, OutputThatIsNoProbeIsAFileNotRead) {
    // Broken text, a top level that is no object and a "format" of the wrong type must all come
    // back as not opened, without an exception reaching the caller.
    const char* cases[] = {
        "",
        "{\n\n}\n",  // what FFprobe writes for a file it cannot open
        R"({"streams": [], "format": {"duration": "1.0")",  // cut short
        "[1, 2]",
        R"({"format": "x"})",
    };
    for (const char* json : cases) {
        EXPECT_FALSE(parse_probe_output(json).opened) << json;
    }
    // Numbers are read without the process locale, and a missing one is 0.
    const MediaInfo info = parse_probe_output(
        R"({"format": {}, "streams": [{"index": 4, "codec_type": "audio", "channels": 6,)"
        R"( "sample_rate": "44100", "tags": {"LANGUAGE": "ger"}}]})");
    // An empty "format" object is enough for a file to count as opened; the missing duration does
    // not undo that.
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.duration, 0);
    ASSERT_EQ(info.streams.size(), 1u);
    // The index is the one in the JSON, not the position: this stream is number 4 although it is
    // the sole element of the vector.
    EXPECT_EQ(info.streams[0].index, 4);
    // FFprobe writes the sample rate as a string and the channel count as a number, so the parser
    // has to accept a quoted number here.
    EXPECT_EQ(info.streams[0].sample_rate, 44100);
    // The tag's key is in capitals in this sample, so keys are matched without regard to case.
    EXPECT_EQ(info.streams[0].language, "ger");
}

// An audio file in the judge's terms: its length and its audio streams.
MediaInfo audio_file(double duration, const std::vector<std::pair<const char*, int>>& audio,
                     bool opened = true) {
    MediaInfo info;
    info.opened = opened;
    info.duration = duration;
    for (const auto& [codec, channels] : audio) {
        StreamInfo stream;
        // The size before push_back is the new stream's position, which numbers the streams 0, 1
        // and so on.
        stream.index = static_cast<int>(info.streams.size());
        stream.type = StreamType::Audio;
        stream.codec = codec;
        stream.channels = channels;
        info.streams.push_back(stream);
    }
    return info;
}

OutputVerdict verdict(const MediaInfo& input, const MediaInfo& output, Codec codec) {
    // The output's name is an argument because its type decides what the container can keep; the
    // ".avi" row further down depends on that.
    return judge_output(input, window_plan(input, codec, Sound::Standard), output, u"out.mkv")
        .verdict;
}

TEST(OutputCheck, JudgesTheOutputAgainstTheInput) {
    const MediaInfo input = audio_file(600, {{"ac3", 6}, {"ac3", 2}});
    struct Case {
        const char* name;
        MediaInfo output;
        OutputVerdict verdict;
    };
    // Too few audio streams is NoSound even when one is left, while the right number with a wrong
    // codec or no channels is WrongAudio. In "another codec" the second stream is still AC3, so a
    // check of the first stream alone would miss it.
    const Case cases[] = {
        {"both streams in vorbis stereo", audio_file(600, {{"vorbis", 2}, {"vorbis", 2}}),
         OutputVerdict::Complete},
        // Lengths are the packets' to judge, not the declared durations.
        {"another declared length", audio_file(500, {{"vorbis", 2}, {"vorbis", 2}}),
         OutputVerdict::Complete},
        {"one stream lost", audio_file(600, {{"vorbis", 2}}), OutputVerdict::NoSound},
        {"no audio", audio_file(600, {}), OutputVerdict::NoSound},
        {"another codec", audio_file(600, {{"vorbis", 2}, {"ac3", 2}}), OutputVerdict::WrongAudio},
        {"zero channels", audio_file(600, {{"vorbis", 2}, {"vorbis", 0}}),
         OutputVerdict::WrongAudio},
        {"unreadable", audio_file(0, {}, false), OutputVerdict::Unreadable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdict(input, c.output, Codec::Vorbis), c.verdict) << c.name;
    }
}

// The recorded movie against its own conversion, one changed field a row:
// the list converts nothing of it (AAC plays), so the output should be the
// input stream for stream.
TEST(OutputCheck, SaysWhatDiffersFieldByField) {
    const MediaInfo input = read_sample("rich.mkv.json");
    const FilePlan plan = list_plan(input, Codec::Vorbis, Sound::Standard, false);
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing; each edits the
        // copy it is handed.
        void (*change)(MediaInfo&);
        const char16_t* output;
        const char16_t* difference;  // empty: complete
    };
    // Positions follow the sample: audio at 1 to 3, subtitles at 4 and 5, cover at 6, font at 7.
    // The messages count from one within a type, so streams[5] is "Subtitle track 2" and
    // streams[3] is "Audio track 3". A row makes one kind of change, so that the first difference
    // found is the one it names.
    const Case cases[] = {
        {"as it went in", [](MediaInfo&) {}, u"o.mkv", u""},
        {"a subtitle lost", [](MediaInfo& m) { m.streams.erase(m.streams.begin() + 5); }, u"o.mkv",
         u"The output lost a subtitle track."},
        {"the font lost", [](MediaInfo& m) { m.streams.pop_back(); }, u"o.mkv",
         u"The output lost an attachment."},
        {"a subtitle made default",
         [](MediaInfo& m) { m.streams[5].dispositions.push_back("default"); }, u"o.mkv",
         u"Subtitle track 2 became the default."},
        {"the default audio no longer", [](MediaInfo& m) { m.streams[1].dispositions.clear(); },
         u"o.mkv", u"Audio track 1 is no longer the default."},
        {"a flag lost", [](MediaInfo& m) { m.streams[2].dispositions.clear(); }, u"o.mkv",
         u"Audio track 2 lost its comment flag."},
        {"a language lost", [](MediaInfo& m) { m.streams[4].language.clear(); }, u"o.mkv",
         u"Subtitle track 1 lost its language."},
        {"a title changed", [](MediaInfo& m) { m.streams[3].title += " (cut)"; }, u"o.mkv",
         u"Audio track 3 changed its title."},
        {"a copied track re-encoded", [](MediaInfo& m) { m.streams[5].codec = "subrip"; }, u"o.mkv",
         u"Subtitle track 2 changed."},
        {"chapters lost", [](MediaInfo& m) { m.chapters = 0; }, u"o.mkv",
         u"The output lost its chapters."},
        {"an extra track", [](MediaInfo& m) { m.streams.push_back(m.streams[4]); }, u"o.mkv",
         u"The output has a subtitle track too many."},
        // AVI keeps no languages, flags or chapters: only what it keeps counts.
        {"AVI without languages",
         [](MediaInfo& m) {
             // Rows above make these same three edits for an ".mkv" output and get a difference
             // for each; here the ".avi" name alone makes them acceptable.
             m.streams[4].language.clear();
             m.streams[1].dispositions.clear();
             m.chapters = 0;
         },
         u"o.avi", u""},
    };
    for (const Case& c : cases) {
        // Starts from a fresh copy for every row, or the changes would pile up and later rows
        // would report an earlier difference.
        MediaInfo output = input;
        c.change(output);
        const OutputJudgement judgement = judge_output(input, plan, output, c.output);
        EXPECT_EQ(judgement.difference, c.difference) << c.name;
        // The expected verdict follows from the text: no difference means Complete, and any text
        // means Differs.
        EXPECT_EQ(judgement.verdict,
                  *c.difference == u'\0' ? OutputVerdict::Complete : OutputVerdict::Differs)
            << c.name;
    }
}

}  // namespace
}  // namespace tessarin
