// Conversion: what FFmpeg says of a file it opens, read from its description lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tessarin {

struct AudioStreamInfo {
    // Lets tables write {"ac3", 6} without naming the language.
    AudioStreamInfo(std::string codec_name = {}, int channel_count = 0, std::string tag = {})
        : codec(std::move(codec_name)), channels(channel_count), language(std::move(tag)) {}
    std::string codec;     // FFmpeg's codec name: "ac3", "vorbis", ...
    int channels = 0;      // 0 when the layout is unknown
    std::string language;  // "eng" from "Stream #0:1(eng)"; empty when not tagged
};

// The first input of an FFmpeg run, as its "Input #0" block describes it.
struct MediaInfo {
    bool opened = false;  // an "Input #0" line was seen
    double duration = 0;  // seconds; 0 when FFmpeg does not know it
    std::vector<AudioStreamInfo> audio;
    bool finished = false;  // past the first input's block
};

// Lets one trimmed output line add to info. Pure; ignores every line that is
// not part of the first input's description.
void read_media_line(MediaInfo& info, const char* line);

// "stereo" -> 2, "5.1(side)" -> 6, "3 channels" -> 3; 0 when unknown.
int channels_of_layout(std::string_view layout);

}  // namespace tessarin
