// Conversion: looking up the codec table, and the rule "by file type".
#include "codec_table.h"

#include <algorithm>
#include <array>

#include "ascii_case.h"

namespace tessarin {
namespace {

struct ProposedCodec {
    std::u16string_view extension;
    Codec codec;
};

// Grouped by codec, in the order the rule is told.
constexpr ProposedCodec kProposedCodecs[] = {
    {u"mkv", Codec::Vorbis},
    {u"avi", Codec::Vorbis},
    // MPEG-PS holds MP2 of the four.
    {u"vob", Codec::Mp2},
    {u"mpg", Codec::Mp2},
    {u"mpeg", Codec::Mp2},
};
constexpr Codec kOtherTypesCodec = Codec::Aac;

struct EncoderRates {
    Codec codec;
    std::array<int, 14> rates;  // zeros after the last
};

// Measured with FFmpeg 5.1: stereo at 128 kbit/s from each rate of 8, 11.025,
// 12, 16, 22.05, 24, 32, 44.1, 48, 64, 88.2, 96, 176.4 and 192 kHz, the
// output read back. At the others the encoder refuses (libvorbis: "encoder
// setup failed") or FFmpeg picks another rate of its own. FLAC took every one.
constexpr EncoderRates kEncoderRates[] = {
    {Codec::Aac,
     {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}},
    {Codec::Vorbis, {16000, 22050, 24000, 32000, 44100, 48000}},
    {Codec::Mp2, {16000, 22050, 24000, 32000, 44100, 48000}},
};

// source_rate when the codec's encoder takes it at 128 kbit/s stereo, so the
// output keeps it; 0 when it does not or source_rate is unknown.
int kept_sample_rate(Codec codec, int source_rate) {
    if (source_rate <= 0) {
        return 0;
    }
    // FLAC's header says any rate up to 655 kHz (in tens of Hz above 65535).
    if (codec == Codec::Flac) {
        const bool said = source_rate < 65535 || (source_rate < 655350 && source_rate % 10 == 0);
        return said ? source_rate : 0;
    }
    for (const EncoderRates& row : kEncoderRates) {
        if (row.codec == codec) {
            return std::ranges::find(row.rates, source_rate) != row.rates.end() ? source_rate : 0;
        }
    }
    return 0;
}

}  // namespace

std::optional<Codec> codec_at(int index) {
    if (index < 0 || index >= static_cast<int>(kCodecTable.size())) {
        return std::nullopt;
    }
    return kCodecTable[static_cast<std::size_t>(index)].codec;
}

std::optional<Codec> codec_named(std::u16string_view name) {
    for (const CodecRow& row : kCodecTable) {
        if (equal_ignoring_ascii_case(name, row.display_name)) {
            return row.codec;
        }
    }
    return std::nullopt;
}

Codec proposed_codec_for(std::u16string_view extension) {
    for (const ProposedCodec& proposed : kProposedCodecs) {
        if (equal_ignoring_ascii_case(extension, proposed.extension)) {
            return proposed.codec;
        }
    }
    return kOtherTypesCodec;
}

std::u16string by_file_type_text() {
    std::u16string text;
    const std::size_t count = std::size(kProposedCodecs);
    for (std::size_t first = 0; first < count;) {
        const Codec codec = kProposedCodecs[first].codec;
        std::size_t end = first;
        while (end < count && kProposedCodecs[end].codec == codec) {
            ++end;
        }
        text += codec_row(codec).display_name;
        text += u" for ";
        for (std::size_t i = first; i < end; ++i) {
            if (i > first) {
                text += i + 1 == end ? u" and " : u", ";
            }
            text += u'.';
            text += kProposedCodecs[i].extension;
        }
        text += u", ";
        first = end;
    }
    text += codec_row(kOtherTypesCodec).display_name;
    text += u" for the others";
    return text;
}

std::u16string_view encoder_for(Codec codec) {
    const std::u16string_view arguments = codec_row(codec).encoder_arguments;
    return arguments.substr(0, arguments.find(u' '));
}

int output_sample_rate(Codec codec, int source_rate) {
    if (source_rate <= 0) {
        return 0;
    }
    if (const int kept = kept_sample_rate(codec, source_rate); kept != 0) {
        return kept;
    }
    // 88.2 and 176.4 kHz are CD rates doubled; 11.025 kHz and 22.05 kHz a share.
    return source_rate % 11025 == 0 ? 44100 : 48000;
}

}  // namespace tessarin
