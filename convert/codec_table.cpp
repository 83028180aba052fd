// Conversion: looking up the codec table, and the rule "by file type".
#include "codec_table.h"

#include <algorithm>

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

int kept_sample_rate(Codec codec, int source_rate) {
    // The rates FFmpeg's AAC and MP2 encoders list; FLAC's takes any rate
    // its header can say, Vorbis any rate.
    static constexpr int kAacRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                        22050, 16000, 12000, 11025, 8000,  7350};
    static constexpr int kMp2Rates[] = {48000, 44100, 32000, 24000, 22050, 16000};
    if (source_rate <= 0) {
        return 0;
    }
    bool taken = true;
    switch (codec) {
        case Codec::Aac:
            taken = std::ranges::find(kAacRates, source_rate) != std::end(kAacRates);
            break;
        case Codec::Mp2:
            taken = std::ranges::find(kMp2Rates, source_rate) != std::end(kMp2Rates);
            break;
        case Codec::Flac:
            taken = source_rate < 65535 || (source_rate < 655350 && source_rate % 10 == 0);
            break;
        case Codec::Vorbis:
            break;
    }
    return taken ? source_rate : 0;
}

}  // namespace tessarin
