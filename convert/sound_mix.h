// Conversion: the sound choices and the filters "Clear dialogue" adds.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "media_info.h"

namespace tessarin {

enum class Sound {
    Standard,       // FFmpeg's own stereo fold, as every conversion had it
    ClearDialogue,  // the centre kept as loud as the fronts, the loudness evened for phones
};

struct SoundRow {
    Sound sound;
    std::u16string_view display_name;  // as the windows show it
    std::string_view name;             // as the command line and the settings spell it
    std::u16string_view note;
};

// Positions in the windows' sound lists follow this order.
inline constexpr std::array<SoundRow, 2> kSoundTable = {{
    {Sound::Standard, u"Standard", "standard", u"FFmpeg's stereo fold; dialogue may be quiet."},
    {Sound::ClearDialogue, u"Clear dialogue", "clear-dialogue",
     u"Dialogue as loud as the music, loudness evened for phones."},
}};

const SoundRow& sound_row(Sound sound);
// The position of sound's row in kSoundTable.
int sound_index(Sound sound);

// The sound a name spells ("clear-dialogue"); nothing for any other name.
std::optional<Sound> sound_named(std::string_view name);

// The loudness Clear dialogue aims at, integrated (EBU R128), the true peak
// its loudness stage keeps under, and the limit of the limiter after it; the
// encoded output's true peak stays under -1 dBTP.
inline constexpr double kDialogueLoudness = -16.0;  // LUFS
inline constexpr double kDialogueTruePeak = -2.0;   // dBTP
inline constexpr double kDialogueLimit = -3.0;      // dBFS, at 192 kHz

// Whether Clear dialogue knows how to fold stream's channel layout; a layout
// it does not know is converted with Standard.
bool folds_for_dialogue(const StreamInfo& stream);

// The filter chain of one converted stream under sound, output_rate being the
// sample rate it is to keep; empty for Standard and for a layout Clear
// dialogue does not fold. Locale-free.
std::string sound_filters(Sound sound, const StreamInfo& stream, int output_rate);

}  // namespace tessarin
