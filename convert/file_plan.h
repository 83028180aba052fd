// Conversion: what is done to a file once its streams are read.
#pragma once

#include <string_view>

#include "media_info.h"

namespace tessarin {

// The streams the player cannot play: AC3, E-AC3, DTS, TrueHD.
bool needs_conversion(const MediaInfo& info);

// The list's codec choice: By file type, then the codec table in its order.
inline constexpr int kByFileType = 0;
inline constexpr std::u16string_view kByFileTypeName = u"By file type";

// The codec input is converted to under choice, by its display name.
std::u16string_view list_codec_for(int choice, std::u16string_view input);

}  // namespace tessarin
