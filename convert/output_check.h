// Conversion: whether a finished run's output holds what the run was to write.
#pragma once

#include <string>
#include <string_view>

#include "media_info.h"

namespace tessarin {

enum class OutputVerdict {
    Complete,
    Unreadable,  // FFmpeg cannot open the output
    NoSound,     // fewer audio streams than the input had
    WrongAudio,  // an audio stream in another codec, or not two channels
    Shorter,     // the input changed or was cut during the run
    Longer,
};

// input: the run's own description of its input; output: the transcoder's
// description of the output; codec: FFmpeg's name of the chosen audio codec.
// The durations must agree within the larger of 1 s and 0.5 %.
OutputVerdict judge_output(const MediaInfo& input, const MediaInfo& output, std::string_view codec);

}  // namespace tessarin
