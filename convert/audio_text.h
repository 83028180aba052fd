// Conversion: a file's audio streams in a few words.
#pragma once

#include <string>

#include "media_info.h"

namespace tessarin {

// What the prober says of the audio: "AC3 5.1 eng, AAC stereo"; "none"
// without audio.
std::u16string audio_text(const MediaInfo& info);

// One stream: "AC3 5.1 eng".
std::u16string stream_text(const StreamInfo& stream);

}  // namespace tessarin
