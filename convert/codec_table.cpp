// Conversion: looking up the codec table.
#include "codec_table.h"

#include <algorithm>

#include "ascii_case.h"

namespace tessarin {

std::u16string_view codec_note(std::u16string_view display_name) {
    for (const CodecRow& row : kCodecTable) {
        if (row.display_name == display_name) {
            return row.note;
        }
    }
    return {};
}

int codec_index_for(std::u16string_view codec_name) {
    for (std::size_t i = 0; i < kCodecTable.size(); ++i) {
        const CodecRow& row = kCodecTable[i];
        if (!row.match_name.empty() && equal_ignoring_ascii_case(codec_name, row.match_name)) {
            return static_cast<int>(i);
        }
    }
    return kCodecMp2;
}

int proposed_codec_for(std::u16string_view extension) {
    // MPEG-PS holds MP2 of the four.
    if (equal_ignoring_ascii_case(extension, u"vob") ||
        equal_ignoring_ascii_case(extension, u"mpg") ||
        equal_ignoring_ascii_case(extension, u"mpeg"))
        return kCodecMp2;
    if (equal_ignoring_ascii_case(extension, u"mkv"))
        return kCodecVorbis;
    if (equal_ignoring_ascii_case(extension, u"avi"))
        return kCodecVorbis;
    return kCodecAac;
}

std::u16string_view encoder_arguments_for(std::u16string_view codec_name) {
    return kCodecTable[static_cast<std::size_t>(codec_index_for(codec_name))].encoder_arguments;
}

std::u16string_view encoder_for(std::u16string_view codec_name) {
    const std::u16string_view arguments = encoder_arguments_for(codec_name);
    return arguments.substr(0, arguments.find(u' '));
}

int kept_sample_rate(std::u16string_view codec_name, int source_rate) {
    // The rates FFmpeg's AAC and MP2 encoders list; FLAC's takes any rate
    // its header can say, Vorbis any rate.
    static constexpr int kAacRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                        22050, 16000, 12000, 11025, 8000,  7350};
    static constexpr int kMp2Rates[] = {48000, 44100, 32000, 24000, 22050, 16000};
    if (source_rate <= 0) {
        return 0;
    }
    bool taken = true;
    switch (codec_index_for(codec_name)) {
        case kCodecAac:
            taken = std::ranges::find(kAacRates, source_rate) != std::end(kAacRates);
            break;
        case kCodecMp2:
            taken = std::ranges::find(kMp2Rates, source_rate) != std::end(kMp2Rates);
            break;
        case kCodecFlac:
            taken = source_rate < 65535 || (source_rate < 655350 && source_rate % 10 == 0);
            break;
        default:
            break;
    }
    return taken ? source_rate : 0;
}

}  // namespace tessarin
