// Reading the streams' real lengths from FFprobe's packet listings, recorded
// from FFmpeg 5.1, and judging an output's lengths by them.
#include "stream_lengths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_plan.h"
#include "media_info.h"
#include "output_check.h"

namespace tessarin {
namespace {

std::string read_sample(const std::string& name) {
    std::ifstream file(std::string(TESSARIN_PROBE_SAMPLES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The listing fed in pieces of the given size, as a pipe hands it over.
StreamLengths read_listing(const std::string& listing, std::size_t piece,
                           std::vector<bool> continuous, bool closes_jumps) {
    PacketListReader reader(std::move(continuous), closes_jumps);
    for (std::size_t at = 0; at < listing.size(); at += piece) {
        reader.feed(std::string_view(listing).substr(at, piece));
    }
    return reader.finish(true);
}

// A Matroska film: B-frames (no decoding time on the first packets), AC3,
// and a subtitle that starts half a second in.
constexpr const char* kFilm =
    "0,0.005000,N/A,0.100000\n"
    "0,0.405000,N/A,0.100000\n"
    "0,0.205000,0.005000,0.100000\n"
    "1,0.000000,0.000000,0.032000\n"
    "1,0.032000,0.032000,0.032000\n"
    "0,0.105000,0.105000,0.100000\n"
    "2,0.505000,0.505000,0.500000\n"
    "1,0.064000,0.064000,0.032000\n"
    "0,0.305000,0.205000,0.100000\n"
    "1,0.096000,0.096000,0.032000\n";

TEST(StreamLengths, ReadsEachStreamsSpanFromAListing) {
    struct Case {
        const char* name;
        std::string listing;
        bool closes_jumps;
        std::vector<double> lengths;  // by stream index; negative: no packets
        bool jumped;
    };
    const Case cases[] = {
        {"a Matroska film", kFilm, false, {0.505, 0.128, 1.005}, false},
        // Two one-second recordings joined with cat: the second's times
        // start 5000 s before the first's (and wrap past 2^33 ticks). 32
        // AC3 frames of 32 ms each; the video follows the audio's shift.
        {"TS recordings joined", read_sample("joined.ts.packets.csv"), true, {2.029, 2.048}, true},
        {"the same read as one recording",
         read_sample("joined.ts.packets.csv"),
         false,
         {90444.728, 90444.747},
         false},
        {"side data, N/A and a line cut off",
         "1,1.400000,1.400000,0.032000,\n\n1,N/A,N/A,0.032000\n0,1.405333,1.405333,N/A\n1,1.43",
         true,
         {0.005333, 0.032},
         false},
        {"no packets", "", true, {}, false},
        {"no number where one belongs",
         "x,1.0,1.0,0.1\n1,one,1.0,0.1\n-1,1.0,1.0,0.1\n",
         false,
         {-1, 0.1},
         false},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
            const StreamLengths lengths =
                read_listing(c.listing, piece, {true, true, false}, c.closes_jumps);
            EXPECT_TRUE(lengths.read) << c.name;
            EXPECT_EQ(lengths.jumped, c.jumped) << c.name;
            for (std::size_t i = 0; i < c.lengths.size(); ++i) {
                EXPECT_NEAR(lengths.length(static_cast<int>(i)), c.lengths[i], 0.002)
                    << c.name << ", stream " << i << ", pieces of " << piece;
            }
            EXPECT_LT(lengths.length(static_cast<int>(c.lengths.size())), 0) << c.name;
        }
    }
}

TEST(StreamLengths, KnowsWhichFormatsFFmpegClosesUp) {
    EXPECT_TRUE(format_closes_jumps("mpegts"));
    EXPECT_TRUE(format_closes_jumps("mpeg"));
    EXPECT_FALSE(format_closes_jumps("matroska,webm"));
    EXPECT_FALSE(format_closes_jumps("mov,mp4,m4a,3gp,3g2,mj2"));
}

TEST(StreamLengths, DoubtsADeclaredLengthTheBytesCannotHold) {
    // 25 hours in 140 kB, beside a 448 kb/s AC3 stream.
    const MediaInfo joined = parse_probe_output(read_sample("joined.ts.json"));
    ASSERT_TRUE(joined.opened);
    EXPECT_NEAR(joined.declared_duration, 90444.747, 0.001);
    EXPECT_EQ(joined.size, 139872u);
    EXPECT_EQ(joined.stated_bit_rate, 448000);
    EXPECT_TRUE(declared_duration_doubtful(joined));
    // A Matroska film whose streams state no rate is not doubted.
    const MediaInfo film = parse_probe_output(read_sample("rich.mkv.json"));
    EXPECT_FALSE(declared_duration_doubtful(film));
    MediaInfo cut = film;
    cut.stated_bit_rate = 8 * 1000 * 1000;
    cut.declared_duration = 100;
    cut.size = 55 * 1000 * 1000;  // 55 % of what 100 s need
    EXPECT_TRUE(declared_duration_doubtful(cut));
    cut.size = 95 * 1000 * 1000;
    EXPECT_FALSE(declared_duration_doubtful(cut));
}

// A film of declared length with one video and one AC3 stream, as read.
MediaInfo film_of(double declared) {
    MediaInfo info;
    info.opened = true;
    info.duration = declared;
    info.declared_duration = declared;
    for (const StreamType type : {StreamType::Video, StreamType::Audio}) {
        StreamInfo stream;
        stream.index = static_cast<int>(info.streams.size());
        stream.type = type;
        stream.codec = type == StreamType::Video ? "h264" : "ac3";
        stream.channels = type == StreamType::Audio ? 6 : 0;
        info.streams.push_back(stream);
    }
    return info;
}

// Lengths whose streams start at start and end at the given ends.
StreamLengths spans(double start, const std::vector<double>& ends, bool jumped = false) {
    StreamLengths lengths;
    lengths.read = true;
    lengths.jumped = jumped;
    for (const double end : ends) {
        lengths.spans.push_back({end >= 0, start, start + end});
    }
    return lengths;
}

TEST(OutputCheck, JudgesEachStreamsLengthAgainstItsSource) {
    struct Case {
        const char* name;
        double declared;
        StreamLengths input;
        StreamLengths output;
        OutputVerdict verdict;
    };
    const Case cases[] = {
        {"a faithful copy", 600, spans(1.4, {600, 600}), spans(0, {600, 600.02}),
         OutputVerdict::Complete},
        {"within 0.5 % of 10 minutes", 600, spans(0, {600, 600}), spans(0, {597.1, 600}),
         OutputVerdict::Complete},
        {"the video cut short", 600, spans(0, {600, 600}), spans(0, {596.9, 600}),
         OutputVerdict::Shorter},
        {"the audio longer", 600, spans(0, {600, 600}), spans(0, {600, 603.1}),
         OutputVerdict::Longer},
        {"a stream with no packets left", 600, spans(0, {600, 600}), spans(0, {600, -1}),
         OutputVerdict::Shorter},
        {"a download cut short, copied whole", 600, spans(0, {330, 330}), spans(0, {330, 330}),
         OutputVerdict::Complete},
        {"a download cut short, its output shorter still", 600, spans(0, {330, 330}),
         spans(0, {200, 200}), OutputVerdict::IncompleteInput},
        {"joined recordings, copied through", 93600, spans(5001, {6, 6}, true), spans(0, {6, 6}),
         OutputVerdict::Complete},
        {"joined recordings, not copied through", 93600, spans(5001, {6, 6}, true),
         spans(0, {3, 3}), OutputVerdict::JumpNotCopied},
        {"a short clip's second of grace", 3, spans(0, {3, 3}), spans(0, {2.1, 3}),
         OutputVerdict::Complete},
        {"a short clip beyond it", 3, spans(0, {3, 3}), spans(0, {1.9, 3}), OutputVerdict::Shorter},
        {"an input stream without packets is not judged", 3, spans(0, {-1, 3}), spans(0, {-1, 3}),
         OutputVerdict::Complete},
    };
    for (const Case& c : cases) {
        const MediaInfo input = film_of(c.declared);
        const FilePlan plan = window_plan(input, Codec::Aac, Sound::Standard);
        MediaInfo output = film_of(c.declared);
        output.streams[1].codec = "aac";
        EXPECT_EQ(judge_lengths(input, plan, output, c.input, c.output).verdict, c.verdict)
            << c.name;
    }
}

}  // namespace
}  // namespace tessarin
