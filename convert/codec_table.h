// Conversion: the four output audio codecs, their encoders and notes.
#pragma once

#include <array>
#include <string_view>

namespace tessarin {

struct CodecRow {
    std::u16string_view display_name;
    std::u16string_view match_name;  // empty: serves every name no other row matches
    std::u16string_view encoder_arguments;
    std::u16string_view note;
};

// Positions in the codec list follow this order.
inline constexpr std::array<CodecRow, 4> kCodecTable = {{
    {u"FLAC", u"flac", u"flac -ac 2 -ab 128000",
     u"High transcoding speed, large output file, may not work on some input videos."},
    // FFmpeg's own AAC encoder: libvo_aacenc left FFmpeg in 2016.
    {u"AAC", u"aac", u"aac -ac 2 -ab 128000", u"Slower transcoding speed, small output file."},
    {u"VORBIS", u"vorbis", u"libvorbis -ac 2 -ab 128000",
     u"High transcoding speed, small output file, only supports stereo output."},
    {u"MP2", u"", u"mp2 -ac 2 -ab 128000", u"Suitable for VOB video files."},
}};

inline constexpr int kCodecFlac = 0;
inline constexpr int kCodecAac = 1;
inline constexpr int kCodecVorbis = 2;
inline constexpr int kCodecMp2 = 3;

// The note of the row whose display name equals name exactly; empty otherwise.
std::u16string_view codec_note(std::u16string_view display_name);

// The row a codec name selects, compared ignoring ASCII case; the row with
// an empty match name serves every other name.
int codec_index_for(std::u16string_view codec_name);

// The codec the main window proposes for an input's extension (no dot),
// compared ignoring ASCII case.
int proposed_codec_for(std::u16string_view extension);

// The encoder arguments for a codec name, compared ignoring ASCII case.
std::u16string_view encoder_arguments_for(std::u16string_view codec_name);

// FFmpeg's encoder for a codec name, the first of its arguments: "libvorbis".
std::u16string_view encoder_for(std::u16string_view codec_name);

// source_rate when the codec's encoder takes it, so the output keeps it;
// 0 when it does not (FFmpeg then picks one) or source_rate is unknown.
int kept_sample_rate(std::u16string_view codec_name, int source_rate);

}  // namespace tessarin
