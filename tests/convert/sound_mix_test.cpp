// Clear dialogue's filters: which layouts it folds and how, and how the plan,
// the command line and the output check carry it.
#include "sound_mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "build_command_line.h"
#include "command_line.h"
#include "file_plan.h"
#include "output_check.h"
#include "transcoder_path.h"

namespace tessarin {
namespace {

// Checks the filter chain that Clear dialogue gives a stream and follows the chosen sound through
// the plan, FFmpeg's arguments, the texts shown for it and the rate check on the output. Streams
// are made by hand and no transcoder runs; the chains are compared as text, or taken apart by
// pan_rows() where the coefficients matter. A stream whose layout cannot be folded gets an empty
// chain, and the later tests rely on that to tell filtered streams from those that keep Standard.
StreamInfo audio(const char* codec, int channels, const char* layout, int rate = 48000) {
    StreamInfo stream;
    stream.type = StreamType::Audio;
    stream.codec = codec;
    stream.channels = channels;
    stream.layout = layout;
    stream.sample_rate = rate;
    return stream;
}

// "pan=stereo|FL=0.3717*FL+0.4424*FC|FR=..." as each output's input
// channels and their coefficients.
std::map<std::string, std::map<std::string, double>> pan_rows(const std::string& chain) {
    std::map<std::string, std::map<std::string, double>> rows;
    // The pan filter comes first in the chain, so the text up to the first comma is all of it. A
    // chain without a pan has no '|' in that part and gives an empty map.
    const std::string pan = chain.substr(0, chain.find(','));
    std::size_t at = pan.find('|');
    while (at != std::string::npos) {
        const std::size_t next = pan.find('|', at + 1);
        // On the last row next is npos and the count becomes huge; substr() cuts it at the end of
        // the text, so no special case is needed.
        const std::string row = pan.substr(at + 1, next - at - 1);
        const std::size_t equals = row.find('=');
        std::string terms = row.substr(equals + 1);
        auto& sums = rows[row.substr(0, equals)];
        // For "0.3717*FL+0.4424*FC", 19 characters long, the terms start at 0 and 10. The last one
        // finds no '+', so min() puts its end at 19, and start becomes 20 and ends the loop.
        for (std::size_t start = 0; start <= terms.size();) {
            const std::size_t plus = std::min(terms.find('+', start), terms.size());
            const std::string term = terms.substr(start, plus - start);
            const std::size_t times = term.find('*');
            // The key is the input channel after the '*', the value the number before it. A term
            // without a '*' is kept under its whole text, normally with the value 0, and the sum
            // check then fails.
            sums[term.substr(times + 1)] = std::strtod(term.substr(0, times).c_str(), nullptr);
            start = plus + 1;
        }
        at = next;
    }
    return rows;
}

TEST(SoundMix, FoldsEachSurroundLayoutWithTheCentreAboveTheFronts) {
    struct Case {
        const char* layout;
        int channels;
        const char* surround;  // the left output's surround channel; "" for none
    };
    // The same place behind the listener is called BL in one layout and SL in another, and 4.0 has
    // a single BC, so the expected name is given per row. The last row spells out its channels
    // instead of using a layout's name.
    const Case cases[] = {
        {"5.1", 6, "BL"}, {"5.1(side)", 6, "SL"},          {"7.1", 8, "SL"},
        {"6.1", 7, "SL"}, {"5.0(side)", 5, "SL"},          {"3.1", 4, ""},
        {"4.0", 4, "BC"}, {"FL+FR+FC+LFE+BL+BR", 6, "BL"},  // FFprobe's spelling of a nameless one
    };
    for (const Case& c : cases) {
        const StreamInfo stream = audio("ac3", c.channels, c.layout);
        ASSERT_TRUE(folds_for_dialogue(stream)) << c.layout;
        const std::string chain = sound_filters(Sound::ClearDialogue, stream, 48000);
        const auto rows = pan_rows(chain);
        ASSERT_EQ(rows.size(), 2u) << chain;
        // Pairs each output with the front channel of its own side, against which the centre is
        // measured.
        for (const auto& [output, front] : {std::pair{"FL", "FL"}, std::pair{"FR", "FR"}}) {
            const auto& row = rows.at(output);
            double sum = 0;
            for (const auto& [channel, coefficient] : row) {
                sum += coefficient;
            }
            // Each output a weighted mean: nothing can clip before the limiter.
            EXPECT_NEAR(sum, 1.0, 0.001) << c.layout << " " << chain;
            // Ratios do not depend on the scaling that brings the sum to 1. With weights of 1,
            // 1.19 and 0.5 the total is 2.69, so the front gets 1 / 2.69 = 0.3717 and the centre
            // 1.19 / 2.69 = 0.4424, a ratio of 1.19 again.
            EXPECT_NEAR(row.at("FC") / row.at(front), 1.19, 0.001) << c.layout;
            // The bass channel is left out of the mix even where the layout has one, as in 5.1.
            EXPECT_EQ(row.count("LFE"), 0u) << c.layout;
        }
        if (*c.surround != '\0') {
            const auto& left = rows.at("FL");
            // A single back centre gets 0.354, which is 0.5 divided by the square root of 2; a
            // left surround gets 0.5. BC is compared as a std::string because == on two char
            // pointers would compare addresses.
            EXPECT_NEAR(left.at(c.surround) / left.at("FL"),
                        c.surround == std::string("BC") ? 0.354 : 0.5, 0.001)
                << c.layout;
        }
        EXPECT_NE(chain.find(",loudnorm=I=-16.0000:LRA=7:TP=-2.0000,alimiter="), std::string::npos)
            << chain;
        // The resampler has to be last: loudnorm can put out 192 kHz, and without this step that
        // rate would reach the encoder.
        EXPECT_TRUE(chain.ends_with(",aresample=48000")) << chain;
    }
}

TEST(SoundMix, MonoAndStereoAreOnlyEvenedAndUnknownLayoutsKeepStandard) {
    struct Case {
        StreamInfo stream;
        bool folds;
        const char* chain;  // under Clear dialogue, at 44100 Hz
    };
    // A missing layout is taken as stereo when there are two channels, but six channels without a
    // layout are not guessed at. A layout that has a name is not judged by its count either:
    // "downmix" has two channels and is still refused. The limiter's 0.7079 is a linear level,
    // about -3 dB.
    const Case cases[] = {
        {audio("ac3", 2, "stereo"), true,
         "loudnorm=I=-16.0000:LRA=7:TP=-2.0000,alimiter=limit=0.7079:level=false:latency=true,"
         "aresample=44100"},
        {audio("ac3", 2, ""), true,
         "loudnorm=I=-16.0000:LRA=7:TP=-2.0000,alimiter=limit=0.7079:level=false:latency=true,"
         "aresample=44100"},
        // Heard on two speakers, a mono source is measured as two.
        {audio("ac3", 1, "mono"), true,
         "loudnorm=I=-16.0000:LRA=7:TP=-2.0000:dual_mono=true,alimiter=limit=0.7079:level=false:"
         "latency=true,aresample=44100"},
        {audio("truehd", 24, "22.2"), false, ""},
        {audio("dts", 16, "hexadecagonal"), false, ""},
        {audio("ac3", 2, "downmix"), false, ""},
        {audio("dts", 6, "6 channels"), false, ""},
        {audio("dts", 6, ""), false, ""},
        {audio("ac3", 3, "FL+FR+TC"), false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folds_for_dialogue(c.stream), c.folds) << c.stream.layout;
        // An unfolded stream has an empty chain here, the same as under Standard, so
        // folds_for_dialogue() and a non-empty chain must agree.
        EXPECT_EQ(sound_filters(Sound::ClearDialogue, c.stream, 44100), c.chain) << c.stream.layout;
        EXPECT_EQ(sound_filters(Sound::Standard, c.stream, 44100), "") << c.stream.layout;
    }
}

TEST(SoundMix, NamesRoundTripAndOthersAreRefused) {
    // Goes from name to sound and from sound back to its row, so a new row that one of the two
    // lookups misses is caught.
    for (const SoundRow& row : kSoundTable) {
        EXPECT_EQ(sound_named(row.name), row.sound);
        EXPECT_EQ(sound_row(row.sound).sound, row.sound);
    }
    // A near miss and an empty name give no value instead of falling back to some default sound.
    EXPECT_EQ(sound_named("Clear dialogue"), std::nullopt);
    EXPECT_EQ(sound_named(""), std::nullopt);
}

// A film: video, AC3 5.1 at 44.1 kHz, a DTS 22.2 track, a commentary in AAC.
MediaInfo film() {
    MediaInfo info;
    info.opened = true;
    info.duration = 60;
    StreamInfo video;
    video.type = StreamType::Video;
    video.codec = "h264";
    info.streams = {video, audio("ac3", 6, "5.1", 44100), audio("dts", 24, "22.2", 96000),
                    audio("aac", 2, "stereo")};
    for (std::size_t i = 0; i < info.streams.size(); ++i) {
        // audio() does not number its streams, so the positions are set here: video 0, AC3 1, DTS
        // 2, AAC 3.
        info.streams[i].index = static_cast<int>(i);
    }
    return info;
}

TEST(SoundMix, TheCommandLineFiltersConvertedStreamsOnly) {
    set_transcoder_path(u"/opt/t/bin/ffmpeg");
    const MediaInfo info = film();
    FilePlan plan = list_plan(info, Codec::Mp2, Sound::Standard, true);
    const auto standard = build_command_line(u"/in.mkv", u"/out.mkv", info, plan);
    // Changes the sound alone, so the two command lines come from the same streams and codecs and
    // any filter in the second is due to Clear dialogue.
    plan.sound = Sound::ClearDialogue;
    const auto arguments =
        split_command_line(*build_command_line(u"/in.mkv", u"/out.mkv", info, plan));
    // Splitting the line back into arguments lets options be compared whole, whatever quoting the
    // line uses.
    std::vector<std::u16string> filtered;
    // Stops one short of the end because a filter option is followed by its value at i + 1.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i].starts_with(u"-filter")) {
            filtered.push_back(arguments[i]);
            // MP2 takes 44.1 kHz, not 96: FFmpeg's other rate for that one.
            EXPECT_NE(arguments[i + 1].find(arguments[i] == u"-filter:1" ? u"aresample=44100"
                                                                         : u"aresample=48000"),
                      std::u16string::npos);
        }
    }
    // Output 1 is the AC3's conversion, 2 its original, 3 the DTS's
    // conversion, which keeps Standard, 4 its original, 5 the AAC copied.
    EXPECT_EQ(filtered, std::vector<std::u16string>{u"-filter:1"});
    // Standard's line is the one every conversion had: no filter at all.
    EXPECT_EQ(standard->find(u"-filter"), std::u16string::npos);
    EXPECT_EQ(
        plan_text(info, plan),
        u"AC3 5.1 → MP2 and kept, DTS 24 ch → MP2 and kept (Standard sound), AAC stereo kept");
    // The note names the one converted stream that cannot be folded. The AAC track is copied and
    // needs no mention.
    EXPECT_EQ(
        standard_sound_note(info, plan),
        u"Clear dialogue does not know the channel layout of DTS 24 ch; its sound is Standard.");
    plan.sound = Sound::Standard;
    // The same film gives no note under Standard, since nothing was asked for that the DTS track
    // did not get.
    EXPECT_EQ(standard_sound_note(info, plan), std::nullopt);
}

TEST(SoundMix, TheOutputKeepsTheSourceRateWhereItsCodecTakesIt) {
    struct Case {
        const char* name;
        int source_rate;
        Codec codec;
        int output_rate;
        OutputVerdict verdict;
    };
    // A changed rate is wrong only if the codec could have kept the source's: 96 kHz to 48 is
    // accepted for MP2 and refused for AAC. A source rate of 0 means it is not known, and then
    // there is nothing to compare with.
    const Case cases[] = {
        {"kept", 48000, Codec::Vorbis, 48000, OutputVerdict::Complete},
        {"resampled", 48000, Codec::Vorbis, 44100, OutputVerdict::WrongRate},
        {"loudnorm's own rate", 44100, Codec::Aac, 192000, OutputVerdict::WrongRate},
        {"MP2 cannot keep 96 kHz", 96000, Codec::Mp2, 48000, OutputVerdict::Complete},
        {"AAC keeps 96 kHz", 96000, Codec::Aac, 48000, OutputVerdict::WrongRate},
        {"FLAC keeps 192 kHz", 192000, Codec::Flac, 192000, OutputVerdict::Complete},
        {"an unknown rate", 0, Codec::Aac, 44100, OutputVerdict::Complete},
    };
    for (const Case& c : cases) {
        MediaInfo input;
        input.opened = true;
        input.streams = {audio("ac3", 6, "5.1", c.source_rate)};
        MediaInfo output = input;
        // Replaces the one audio stream by what the codec should have produced, so that the rate
        // is the only thing that can be wrong with the output.
        output.streams[0] =
            audio(codec_row(c.codec).stream_codec.data(), 2, "stereo", c.output_rate);
        // Judged under a Standard plan, so the rate rule is shown to hold without any filters as
        // well.
        EXPECT_EQ(
            judge_output(input, window_plan(input, c.codec, Sound::Standard), output, u"o.mkv")
                .verdict,
            c.verdict)
            << c.name;
    }
}

}  // namespace
}  // namespace tessarin
