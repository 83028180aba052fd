// Conversion: looking up the codec table.
#include "codec_table.h"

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

}  // namespace tessarin
