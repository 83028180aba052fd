// Conversion: what is done to each stream of a file once it is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec_table.h"
#include "left_out_streams.h"
#include "media_info.h"
#include "sound_mix.h"

namespace tessarin {

// The audio the player cannot play: AC3, E-AC3, DTS, TrueHD.
bool player_cannot_play(const StreamInfo& stream);

// Whether any audio stream of info needs converting.
bool needs_conversion(const MediaInfo& info);

enum class StreamAction {
    Copy,      // as it is
    Convert,   // re-encoded to the plan's codec, stereo
    Drop,      // an MP4 or MOV chapter track, which the muxer writes anew
    LeaveOut,  // left out on purpose, for a reason the row tells (left_out_streams.h)
    Attach,    // a Matroska cover image, copied out and attached again as it was
};

struct FilePlan {
    std::vector<StreamAction> actions;  // one per stream of the input, in its order
    Codec codec = Codec::Mp2;           // the converted streams'
    bool keep_original = false;         // each converted stream followed by its original
    Sound sound = Sound::Standard;      // how the converted streams fold to stereo
};

// The list's plan: the audio the player cannot play is converted, every other
// stream copied.
FilePlan list_plan(const MediaInfo& info, Codec codec, Sound sound, bool keep_original);

// Why the container at output cannot keep the originals of info's audio the
// player cannot play: ".mp4 cannot keep the TrueHD stereo original";
// nothing when it can.
std::optional<std::u16string> original_refusal(const MediaInfo& info, std::u16string_view output);

// The main window's plan: every audio stream converted to the chosen codec.
FilePlan window_plan(const MediaInfo& info, Codec codec, Sound sound);

// One stream of the output, as the plan makes it from a stream of the input.
struct OutputStream {
    const StreamInfo* source = nullptr;  // the input's stream
    bool converted = false;
    bool original_kept = false;  // the copy that follows a converted stream
    std::string title;           // as the output gets it
    std::vector<std::string> dispositions;
    bool attached = false;  // a cover image given to the muxer as an attachment
};

// The output's streams in their order, the cover images to attach last.
// Each keeps the flags it had in the input; a kept original is titled
// "... (original)" and is not the default.
std::vector<OutputStream> output_streams(const MediaInfo& info, const FilePlan& plan);

// The row's words for a plan: "AC3 5.1 eng → AAC, AAC stereo kept"; with
// the originals kept, "AC3 5.1 eng → AAC and kept"; a stream Clear dialogue
// cannot fold, "DTS 24 ch → AAC (Standard sound)"; then what is left out:
// "…, programme guide left out".
std::u16string plan_text(const MediaInfo& info, const FilePlan& plan);

// Under Clear dialogue, the words for the converted streams whose channel
// layout it does not fold, which are converted with Standard: "Clear dialogue
// does not know the channel layout of DTS 24 ch; its sound is Standard.";
// nothing when there are none.
std::optional<std::u16string> standard_sound_note(const MediaInfo& info, const FilePlan& plan);

}  // namespace tessarin
