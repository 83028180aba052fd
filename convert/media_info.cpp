// Conversion: reading FFmpeg's "Input #0" block: the duration and the audio streams.
#include "media_info.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "progress_parser.h"

namespace tessarin {
namespace {

constexpr std::size_t kLineLimit = 2048;

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// "Stream #0:1(eng): Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s"
bool read_audio_stream(std::string_view line, AudioStreamInfo& stream) {
    constexpr std::string_view kAudio = ": Audio: ";
    const std::size_t audio = line.find(kAudio);
    if (audio == std::string_view::npos) {
        return false;
    }
    // The language follows the stream's number and any container id: "#0:1[0x101](eng)".
    const std::string_view head = line.substr(0, audio);
    if (!head.empty() && head.back() == ')') {
        const std::size_t open = head.rfind('(');
        if (open != std::string_view::npos) {
            stream.language = std::string(head.substr(open + 1, head.size() - open - 2));
        }
    }
    std::string_view rest = line.substr(audio + kAudio.size());
    const std::size_t codec_end = rest.find_first_of(" ,");
    stream.codec = std::string(rest.substr(0, codec_end));
    // The layout follows the sample rate; parentheses in the codec's own
    // description may hold commas, the rate never does.
    const std::size_t hz = rest.find(" Hz, ");
    if (hz != std::string_view::npos) {
        std::string_view layout = rest.substr(hz + 5);
        layout = layout.substr(0, layout.find(','));
        stream.channels = channels_of_layout(trimmed(layout));
    }
    return true;
}

}  // namespace

int channels_of_layout(std::string_view layout) {
    struct Named {
        std::string_view name;
        int channels;
    };
    // FFmpeg 5.1's names of the standard layouts.
    static constexpr std::array<Named, 30> kLayouts = {{
        {"mono", 1},
        {"stereo", 2},
        {"2.1", 3},
        {"3.0", 3},
        {"3.0(back)", 3},
        {"4.0", 4},
        {"quad", 4},
        {"quad(side)", 4},
        {"3.1", 4},
        {"5.0", 5},
        {"5.0(side)", 5},
        {"4.1", 5},
        {"5.1", 6},
        {"5.1(side)", 6},
        {"6.0", 6},
        {"6.0(front)", 6},
        {"hexagonal", 6},
        {"6.1", 7},
        {"6.1(back)", 7},
        {"6.1(front)", 7},
        {"7.0", 7},
        {"7.0(front)", 7},
        {"7.1", 8},
        {"7.1(wide)", 8},
        {"7.1(wide-side)", 8},
        {"7.1(top)", 8},
        {"octagonal", 8},
        {"downmix", 2},
        {"hexadecagonal", 16},
        {"22.2", 24},
    }};
    for (const Named& named : kLayouts) {
        if (layout == named.name) {
            return named.channels;
        }
    }
    constexpr std::string_view kChannels = " channels";
    if (layout.size() > kChannels.size() &&
        layout.substr(layout.size() - kChannels.size()) == kChannels) {
        int count = 0;
        const char* end = layout.data() + layout.size() - kChannels.size();
        const auto [stop, error] = std::from_chars(layout.data(), end, count);
        if (error == std::errc{} && stop == end) {
            return count;
        }
    }
    return 0;
}

void read_media_line(MediaInfo& info, const char* raw_line) {
    if (info.finished) {
        return;
    }
    const std::string_view line = trimmed(raw_line);
    if (!info.opened) {
        info.opened = starts_with(line, "Input #0");
        return;
    }
    if (starts_with(line, "Input #") || starts_with(line, "Output #") ||
        starts_with(line, "Stream mapping:")) {
        info.finished = true;
        return;
    }
    if (starts_with(line, "Duration: N/A")) {
        info.duration = 0;
        return;
    }
    if (starts_with(line, "Duration:")) {
        char copy[kLineLimit];
        const std::size_t length = std::min(line.size(), kLineLimit - 1);
        std::memcpy(copy, line.data(), length);
        copy[length] = '\0';
        info.duration = parse_duration_line(copy);
        return;
    }
    AudioStreamInfo stream;
    if (starts_with(line, "Stream #") && read_audio_stream(line, stream)) {
        info.audio.push_back(std::move(stream));
    }
}

}  // namespace tessarin
