// Conversion: judging a finished run's output against its input.
#include "output_check.h"

#include <algorithm>
#include <cmath>

namespace tessarin {
namespace {

bool is_codec(std::string_view stream, std::string_view codec) {
    // MP4 has one object type for MPEG-1 audio of any layer, which FFmpeg
    // calls mp3 when it reads the file back.
    return stream == codec || (codec == "mp2" && stream == "mp3");
}

}  // namespace

OutputVerdict judge_output(const MediaInfo& input, const MediaInfo& output,
                           std::string_view codec) {
    if (!output.opened) {
        return OutputVerdict::Unreadable;
    }
    const std::vector<StreamInfo> output_audio = streams_of_type(output, StreamType::Audio);
    if (output_audio.size() < streams_of_type(input, StreamType::Audio).size()) {
        return OutputVerdict::NoSound;
    }
    for (const StreamInfo& stream : output_audio) {
        if (!is_codec(stream.codec, codec) || stream.channels != 2) {
            return OutputVerdict::WrongAudio;
        }
    }
    if (input.duration > 0) {
        const double tolerance = std::max(1.0, input.duration * 0.005);
        if (output.duration < input.duration - tolerance) {
            return OutputVerdict::Shorter;
        }
        if (output.duration > input.duration + tolerance) {
            return OutputVerdict::Longer;
        }
    }
    return OutputVerdict::Complete;
}

}  // namespace tessarin
