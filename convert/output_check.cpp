// Conversion: judging a finished run's output against its input.
#include "output_check.h"

#include <algorithm>
#include <cmath>

#include "command_line.h"

namespace tessarin {

std::u16string describe_command_line(std::u16string_view transcoder, std::u16string_view path) {
    return join_command_line(
        {std::u16string(transcoder), u"-hide_banner", u"-i", std::u16string(path)});
}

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
    if (output.audio.size() < input.audio.size()) {
        return OutputVerdict::NoSound;
    }
    for (const AudioStreamInfo& stream : output.audio) {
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
