// Conversion: an audio stream in a few words.
#include "audio_text.h"

#include "utf16.h"

namespace tessarin {
namespace {

// The match is exact and case-sensitive; a codec outside the table is shown under the name it came
// with.
std::u16string codec_display_name(std::string_view codec) {
    struct Named {
        std::string_view codec;
        std::u16string_view name;
    };
    static constexpr Named kNames[] = {
        {"ac3", u"AC3"},       {"eac3", u"E-AC3"}, {"dts", u"DTS"}, {"truehd", u"TrueHD"},
        {"aac", u"AAC"},       {"mp3", u"MP3"},    {"mp2", u"MP2"}, {"flac", u"FLAC"},
        {"vorbis", u"Vorbis"}, {"opus", u"Opus"},
    };
    for (const Named& named : kNames) {
        if (named.codec == codec) {
            return std::u16string(named.name);
        }
    }
    return utf16_from_utf8(std::string(codec));
}

// Goes by the count alone: 6 gives "5.1" and 4 gives "4 ch". Zero gives an empty text, which the
// caller leaves out.
std::u16string channels_text(int channels) {
    switch (channels) {
        case 0:
            return {};
        case 1:
            return u"mono";
        case 2:
            return u"stereo";
        case 6:
            return u"5.1";
        case 7:
            return u"6.1";
        case 8:
            return u"7.1";
        default:
            return utf16_from_utf8(std::to_string(channels)) + u" ch";
    }
}

}  // namespace

// Each part after the codec brings its own leading space, so a missing one leaves no gap: "dts"
// with 0 channels and language "und" gives just "DTS".
std::u16string stream_text(const StreamInfo& stream) {
    std::u16string text = codec_display_name(stream.codec);
    // Appended piece by piece: GCC 12 warns wrongly of overlap in u" " + temporary.
    if (const std::u16string channels = channels_text(stream.channels); !channels.empty()) {
        text += u' ';
        text += channels;
    }
    // "und" is the ISO 639 code for an undetermined language, so it is treated like no language.
    if (!stream.language.empty() && stream.language != "und") {
        text += u' ';
        text += utf16_from_utf8(stream.language);
    }
    return text;
}

}  // namespace tessarin
