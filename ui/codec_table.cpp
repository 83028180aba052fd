// Window logic: looking up the codec table.
#include "codec_table.h"

#include "ascii_case.h"

namespace tessarin {

// Both lookups take the first matching row of the table; the note needs the exact name, the
// encoder arguments ignore ASCII case.
std::u16string_view codec_note(std::u16string_view display_name) {
    for (const CodecRow& row : kCodecTable) {
        if (row.display_name == display_name) {
            return row.note;
        }
    }
    return {};
}

std::u16string_view encoder_arguments_for(std::u16string_view codec_name) {
    for (const CodecRow& row : kCodecTable) {
        // Rows with an empty match_name never match; unmatched names get the kCodecMp2 row's
        // arguments.
        if (!row.match_name.empty() && equal_ignoring_ascii_case(codec_name, row.match_name)) {
            return row.encoder_arguments;
        }
    }
    return kCodecTable[kCodecMp2].encoder_arguments;
}

}  // namespace tessarin
