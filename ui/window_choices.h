// Window logic: what each drop-down list offers, in its order. A choice is
// known by its position, never by its text, which a translation changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "codec_table.h"
#include "sound_mix.h"

namespace tessarin {

struct ChoiceItem {
    std::u16string text;
    std::u16string tip;  // empty when the item has none
};

// The main window's codecs: the codec table in its order.
std::vector<ChoiceItem> codec_choices();
std::optional<Codec> codec_of_choice(int index);
int choice_of_codec(Codec codec);

// The list's codecs: "By file type" first (nothing), then the codec table.
inline constexpr std::u16string_view kByFileTypeText = u"By file type";
std::vector<ChoiceItem> list_codec_choices();
// Nothing for "By file type" and for an index outside the list.
std::optional<Codec> list_codec_of_choice(int index);
int list_choice_of_codec(const std::optional<Codec>& codec);

// The sounds, each with its note as its tip.
std::vector<ChoiceItem> sound_choices();
// Standard for an index outside the list.
Sound sound_of_choice(int index);
int choice_of_sound(Sound sound);

// "Files at once": 1 to most_files_at_once().
std::vector<ChoiceItem> files_at_once_choices();
int files_at_once_of_choice(int index);
int choice_of_files_at_once(int files);

}  // namespace tessarin
