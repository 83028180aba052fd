// Conversion: the muxer each output is written with, named rather than left
// to FFmpeg's guess from the file name, in the input's own flavour.
#pragma once

#include <array>
#include <string_view>

#include "media_info.h"

namespace tessarin {

struct OutputFormat {
    std::u16string_view muxer;  // FFmpeg's name, for -f
    // Muxer options, as name and value pairs; empty names unused.
    std::array<std::u16string_view, 2> options;
};

// The format an output at output_path (or its partial) is written in, input being FFprobe's
// reading of what it is made from. MPEG program streams go by what they hold: a DVD title (NAV
// packets) is written by the DVD muxer, which writes new ones; MPEG-2 video
// as VOB; MPEG-1 video as MPEG-1 system. A type outside the table goes by
// what FFprobe read, else Matroska.
OutputFormat output_format_for(std::u16string_view output_path, const MediaInfo& input);

}  // namespace tessarin
