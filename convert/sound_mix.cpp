// Conversion: the sound choices and the filters "Clear dialogue" adds.
#include "sound_mix.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace tessarin {
namespace {

// How loud each input channel goes into the left and right outputs before
// each output is scaled to a sum of 1. The centre carries a film's dialogue:
// it goes in 1.5 dB above the fronts, where FFmpeg's own fold puts it 3 dB
// below them. The surrounds, mostly ambience, go in 6 dB below the fronts;
// the LFE is left out, as FFmpeg's fold does, since small speakers cannot
// play it.
struct ChannelWeight {
    std::string_view channel;
    double left;
    double right;
};

constexpr double kCentre = 1.19;
constexpr double kSurround = 0.5;
constexpr double kBackCentre = kSurround * 0.7071;  // split between both sides

constexpr ChannelWeight kChannelWeights[] = {
    {"FL", 1, 0},
    {"FR", 0, 1},
    {"FC", kCentre, kCentre},
    {"LFE", 0, 0},
    {"FLC", 1, 0},
    {"FRC", 0, 1},
    {"BL", kSurround, 0},
    {"BR", 0, kSurround},
    {"SL", kSurround, 0},
    {"SR", 0, kSurround},
    {"BC", kBackCentre, kBackCentre},
};

// FFmpeg's names of the layouts it reports, with their channels, for those
// whose channels all have a weight.
struct NamedLayout {
    std::string_view name;
    std::string_view channels;
};

constexpr NamedLayout kNamedLayouts[] = {
    {"2.1", "FL+FR+LFE"},
    {"3.0", "FL+FR+FC"},
    {"3.0(back)", "FL+FR+BC"},
    {"4.0", "FL+FR+FC+BC"},
    {"quad", "FL+FR+BL+BR"},
    {"quad(side)", "FL+FR+SL+SR"},
    {"3.1", "FL+FR+FC+LFE"},
    {"5.0", "FL+FR+FC+BL+BR"},
    {"5.0(side)", "FL+FR+FC+SL+SR"},
    {"4.1", "FL+FR+FC+LFE+BC"},
    {"5.1", "FL+FR+FC+LFE+BL+BR"},
    {"5.1(side)", "FL+FR+FC+LFE+SL+SR"},
    {"6.0", "FL+FR+FC+BC+SL+SR"},
    {"6.0(front)", "FL+FR+FLC+FRC+SL+SR"},
    {"hexagonal", "FL+FR+FC+BL+BR+BC"},
    {"6.1", "FL+FR+FC+LFE+BC+SL+SR"},
    {"6.1(back)", "FL+FR+FC+LFE+BL+BR+BC"},
    {"6.1(front)", "FL+FR+LFE+FLC+FRC+SL+SR"},
    {"7.0", "FL+FR+FC+BL+BR+SL+SR"},
    {"7.0(front)", "FL+FR+FC+FLC+FRC+SL+SR"},
    {"7.1", "FL+FR+FC+LFE+BL+BR+SL+SR"},
    {"7.1(wide)", "FL+FR+FC+LFE+BL+BR+FLC+FRC"},
    {"7.1(wide-side)", "FL+FR+FC+LFE+FLC+FRC+SL+SR"},
    {"octagonal", "FL+FR+FC+BL+BR+BC+SL+SR"},
};

const ChannelWeight* weight_of(std::string_view channel) {
    for (const ChannelWeight& weight : kChannelWeights) {
        if (weight.channel == channel) {
            return &weight;
        }
    }
    return nullptr;
}

// The weights of layout's channels in its order: by its name, or by its
// channels as FFprobe spells a layout without a name ("FL+FR+FC+LFE+BL+BR");
// empty when a channel has no weight.
std::vector<const ChannelWeight*> layout_weights(std::string_view layout) {
    for (const NamedLayout& named : kNamedLayouts) {
        if (named.name == layout) {
            layout = named.channels;
            break;
        }
    }
    std::vector<const ChannelWeight*> weights;
    while (!layout.empty()) {
        const std::size_t plus = layout.find('+');
        const ChannelWeight* weight = weight_of(layout.substr(0, plus));
        if (weight == nullptr) {
            return {};
        }
        weights.push_back(weight);
        layout = plus == std::string_view::npos ? std::string_view{} : layout.substr(plus + 1);
    }
    return weights;
}

bool is_mono(const StreamInfo& stream) {
    return stream.layout == "mono" || (stream.layout.empty() && stream.channels == 1);
}

bool is_stereo(const StreamInfo& stream) {
    return stream.layout == "stereo" || (stream.layout.empty() && stream.channels == 2);
}

// value with four decimals, whatever the locale.
std::string decimal(double value) {
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4).ptr;
    return std::string(digits, end);
}

// One output's sum: "0.3717*FL+0.4424*FC+0.1859*SL".
std::string output_sum(const std::vector<const ChannelWeight*>& weights,
                       double ChannelWeight::*side) {
    double total = 0;
    for (const ChannelWeight* weight : weights) {
        total += weight->*side;
    }
    std::string sum;
    for (const ChannelWeight* weight : weights) {
        if (weight->*side == 0) {
            continue;
        }
        if (!sum.empty()) {
            sum += '+';
        }
        sum += decimal(weight->*side / total);
        sum += '*';
        sum += weight->channel;
    }
    return sum;
}

// The pan to stereo for a layout with weights, or empty for one lacking a
// front on either side.
std::string stereo_pan(const std::vector<const ChannelWeight*>& weights) {
    const std::string left = output_sum(weights, &ChannelWeight::left);
    const std::string right = output_sum(weights, &ChannelWeight::right);
    if (left.empty() || right.empty()) {
        return {};
    }
    std::string pan = "pan=stereo|FL=";
    pan += left;
    pan += "|FR=";
    pan += right;
    return pan;
}

// The pan Clear dialogue gives stream: empty for mono and stereo, which it
// leaves as they are; nothing for a layout it does not fold.
std::optional<std::string> dialogue_pan(const StreamInfo& stream) {
    if (is_mono(stream) || is_stereo(stream)) {
        return std::string();
    }
    std::string pan = stereo_pan(layout_weights(stream.layout));
    if (pan.empty()) {
        return std::nullopt;
    }
    return pan;
}

}  // namespace

int sound_index(Sound sound) {
    for (std::size_t i = 0; i < kSoundTable.size(); ++i) {
        if (kSoundTable[i].sound == sound) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

const SoundRow& sound_row(Sound sound) {
    return kSoundTable[static_cast<std::size_t>(sound_index(sound))];
}

std::optional<Sound> sound_named(std::string_view name) {
    for (const SoundRow& row : kSoundTable) {
        if (row.name == name) {
            return row.sound;
        }
    }
    return std::nullopt;
}

bool folds_for_dialogue(const StreamInfo& stream) {
    return dialogue_pan(stream).has_value();
}

std::string sound_filters(Sound sound, const StreamInfo& stream, int output_rate) {
    if (sound != Sound::ClearDialogue) {
        return {};
    }
    const std::optional<std::string> pan = dialogue_pan(stream);
    if (!pan) {
        return {};
    }
    std::string chain = *pan;
    if (!chain.empty()) {
        chain += ',';
    }
    chain += "loudnorm=I=";
    chain += decimal(kDialogueLoudness);
    chain += ":LRA=7:TP=";
    chain += decimal(kDialogueTruePeak);
    // loudnorm measures a mono source as one speaker; it will be heard on two.
    if (is_mono(stream)) {
        chain += ":dual_mono=true";
    }
    // loudnorm works at 192 kHz. The limiter runs there too, where its
    // sample peaks are close to the true peaks between the output's samples,
    // and holds them lower still, as lossy encoders overshoot by up to 2 dB;
    // then back to the rate the output keeps.
    chain += ",alimiter=limit=";
    chain += decimal(std::pow(10.0, kDialogueLimit / 20));
    // Its look-ahead would put the sound 5 ms behind the picture.
    chain += ":level=false:latency=true,aresample=";
    chain += std::to_string(output_rate);
    return chain;
}

}  // namespace tessarin
