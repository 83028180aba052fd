// Conversion: what a list does with each file, decided once for the list
// window, tessarin-cli and its dry run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codec_table.h"
#include "file_plan.h"
#include "media_info.h"
#include "sound_mix.h"

namespace tessarin {

// What becomes of an output that exists already.
enum class ExistingOutputs {
    Ask,  // the caller asks once the list is to run
    Skip,
    Overwrite,
};

// The list's choices, the same for every file of it.
struct ListChoices {
    std::optional<Codec> codec;  // nothing: by file type
    Sound sound = Sound::Standard;
    bool keepOriginal = false;
    ExistingOutputs existing = ExistingOutputs::Ask;
};

// The codec input is converted to: the one chosen, else by its type.
Codec list_codec_for(const std::optional<Codec>& choice, std::u16string_view input);

enum class FileAction {
    Convert,
    Skip,        // already plays, an output of Tessarin, or its output exists
    Unreadable,  // FFmpeg cannot read it
    Refuse,      // its container cannot hold the codec, or the output is the input
};

struct FileDecision {
    FileAction action = FileAction::Convert;
    std::u16string reason;  // why it is skipped, unreadable or refused
    // Made for every file, so one the user ticks anyway converts as planned.
    FilePlan plan;
    // Why the originals asked for are not kept; nothing when they are.
    std::optional<std::u16string> originalRefusal;
    // The output exists: replaced (Overwrite) or to be asked about (Ask).
    bool outputExists = false;
};

// Reasons a file is skipped, unreadable or refused, as the lists show them.
inline constexpr std::u16string_view kTessarinOutputReason = u"an output of Tessarin";
inline constexpr std::u16string_view kUnreadableReason = u"FFmpeg cannot read it";
inline constexpr std::u16string_view kPlaysAlreadyReason = u"already plays";
inline constexpr std::u16string_view kOutputExistsReason = u"the output exists";
inline constexpr std::u16string_view kSameFileReason = u"the output would be the input";

// What is done to input before it is read, when that is known from names
// alone: an output of Tessarin is skipped, and so is a file whose output
// exists when existing outputs are skipped. Nothing: it must be read first.
std::optional<FileDecision> decide_before_reading(std::u16string_view input,
                                                  std::u16string_view output,
                                                  const ListChoices& choices);

// What is done to input, read as info, when the list converts it to output.
// Looks whether the output exists and whether it is the input.
FileDecision decide_list_file(std::u16string_view input, std::u16string_view output,
                              const MediaInfo& info, const ListChoices& choices);

// "AC3 5.1 eng → VORBIS, AAC stereo kept", with why the originals are not
// kept; for a file not converted, the reason.
std::u16string decision_text(const MediaInfo& info, const FileDecision& decision);

}  // namespace tessarin
