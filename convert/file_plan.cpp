// Conversion: what is done to a file once its streams are read.
#include "file_plan.h"

#include <algorithm>

#include "codec_table.h"
#include "path_helpers.h"

namespace tessarin {

bool needs_conversion(const MediaInfo& info) {
    return std::any_of(info.streams.begin(), info.streams.end(), [](const StreamInfo& stream) {
        return stream.type == StreamType::Audio &&
               (stream.codec == "ac3" || stream.codec == "eac3" || stream.codec == "dts" ||
                stream.codec == "truehd");
    });
}

std::u16string_view list_codec_for(int choice, std::u16string_view input) {
    const int codec =
        choice == kByFileType ? proposed_codec_for(extension_of_path(input)) : choice - 1;
    return kCodecTable[static_cast<std::size_t>(codec)].display_name;
}

}  // namespace tessarin
