// Conversion: the four output audio codecs, their encoders and notes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

// A codec is this value everywhere; its names are for people and programs.
enum class Codec { Flac, Aac, Vorbis, Mp2 };

struct CodecRow {
    Codec codec;
    std::u16string_view display_name;  // as the windows show it: "VORBIS"
    std::string_view name;             // as the command line spells it: "vorbis"
    std::string_view stream_codec;     // FFprobe's name of what it writes
    std::u16string_view encoder_arguments;
    std::u16string_view note;
};

// Positions in the codec lists follow this order, which is the enum's.
inline constexpr std::array<CodecRow, 4> kCodecTable = {{
    {Codec::Flac, u"FLAC", "flac", "flac", u"flac -ac 2 -ab 128000",
     u"High transcoding speed, large output file, may not work on some input videos."},
    // FFmpeg's own AAC encoder: libvo_aacenc left FFmpeg in 2016.
    {Codec::Aac, u"AAC", "aac", "aac", u"aac -ac 2 -ab 128000",
     u"Slower transcoding speed, small output file."},
    {Codec::Vorbis, u"VORBIS", "vorbis", "vorbis", u"libvorbis -ac 2 -ab 128000",
     u"High transcoding speed, small output file, only supports stereo output."},
    {Codec::Mp2, u"MP2", "mp2", "mp2", u"mp2 -ac 2 -ab 128000", u"Suitable for VOB video files."},
}};

constexpr int codec_index(Codec codec) {
    return static_cast<int>(codec);
}
constexpr const CodecRow& codec_row(Codec codec) {
    return kCodecTable[static_cast<std::size_t>(codec)];
}
static_assert(codec_row(Codec::Mp2).codec == Codec::Mp2, "the table follows the enum");

// The codec at a position of the codec list; nothing outside it.
std::optional<Codec> codec_at(int index);

// The codec a name spells ("vorbis", "VORBIS"), ignoring ASCII case; nothing
// for any other name.
std::optional<Codec> codec_named(std::u16string_view name);

// The codec the main window proposes for an input's extension (no dot),
// compared ignoring ASCII case: the rule "by file type".
Codec proposed_codec_for(std::u16string_view extension);

// The rule above in words: "VORBIS for .mkv and .avi, MP2 for .vob, .mpg and
// .mpeg, AAC for the others".
std::u16string by_file_type_text();

// FFmpeg's encoder, the first of its arguments: "libvorbis".
std::u16string_view encoder_for(Codec codec);

// The rate a converted stream gets: its own where kept, else 48 kHz, or
// 44.1 kHz for that family's rates; 0 when source_rate is unknown.
int output_sample_rate(Codec codec, int source_rate);

}  // namespace tessarin
