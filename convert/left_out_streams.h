// Conversion: the streams a copy leaves out on purpose, because the output's
// muxer cannot take them back or writes them anew, each with its reason.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "media_info.h"

namespace tessarin {

enum class LeftOut {
    DvdNavigation,   // the DVD muxer writes new navigation packets
    ProgrammeGuide,  // MPEG-TS muxers write an EIT table back as a data track of no kind
    TrueHdCore,      // the AC3 core FFmpeg lists beside the TrueHD track it belongs to
};

// Why stream number index of info is left out of the output; nothing when
// it goes in.
std::optional<LeftOut> left_out_reason(const MediaInfo& info, std::size_t index);

// The row's words: "programme guide left out".
std::u16string_view left_out_words(LeftOut reason);

// Why no output can be made of info by copying its streams: one that FFmpeg
// names no codec for ("FFmpeg cannot copy audio track 2, whose codec it does
// not know"), which every muxer refuses; nothing when each can be copied or
// is left out. An attachment needs no codec.
std::optional<std::u16string> copy_refusal(const MediaInfo& info);

}  // namespace tessarin
