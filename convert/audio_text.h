// Conversion: an audio stream in a few words.
#pragma once

#include <string>

#include "media_info.h"

namespace tessarin {

// One stream: "AC3 5.1 eng".
std::u16string stream_text(const StreamInfo& stream);

}  // namespace tessarin
