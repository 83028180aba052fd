// Window logic: the drop-down lists' items and the values their positions stand for.
#include "window_choices.h"

#include <algorithm>

#include "list_runner.h"
#include "utf16.h"

namespace tessarin {

// Builds the items of each drop-down list and converts between a position in the list and the
// value it stands for. Nothing is stored: the codec and sound lists follow their tables, and the
// file counts are computed. The order in which a list is built and its two conversions must
// therefore change together.
std::vector<ChoiceItem> codec_choices() {
    std::vector<ChoiceItem> items;
    for (const CodecRow& row : kCodecTable) {
        items.push_back({std::u16string(row.display_name), std::u16string(row.note)});
    }
    return items;
}

std::optional<Codec> codec_of_choice(int index) {
    return codec_at(index);
}

int choice_of_codec(Codec codec) {
    return codec_index(codec);
}

std::vector<ChoiceItem> list_codec_choices() {
    std::vector<ChoiceItem> items = {
        {std::u16string(kByFileTypeText),
         u"The main window's choice for each file type: " + by_file_type_text() + u"."}};
    for (ChoiceItem& item : codec_choices()) {
        items.push_back(std::move(item));
    }
    return items;
}

// Position 1 is table row 0. Position 0 asks codec_at for -1 and relies on getting nothing back.
std::optional<Codec> list_codec_of_choice(int index) {
    return codec_at(index - 1);
}

int list_choice_of_codec(const std::optional<Codec>& codec) {
    return codec ? codec_index(*codec) + 1 : 0;
}

std::vector<ChoiceItem> sound_choices() {
    std::vector<ChoiceItem> items;
    for (const SoundRow& row : kSoundTable) {
        items.push_back({std::u16string(row.display_name), std::u16string(row.note)});
    }
    return items;
}

Sound sound_of_choice(int index) {
    // Checked before the cast, which would turn -1, a list's "no selection", into a huge index.
    if (index < 0 || index >= static_cast<int>(kSoundTable.size())) {
        return Sound::Standard;
    }
    return kSoundTable[static_cast<std::size_t>(index)].sound;
}

int choice_of_sound(Sound sound) {
    return sound_index(sound);
}

std::vector<ChoiceItem> files_at_once_choices() {
    std::vector<ChoiceItem> items;
    for (int files = 1; files <= most_files_at_once(); ++files) {
        items.push_back({utf16_from_utf8(std::to_string(files)), {}});
    }
    return items;
}

// Position 0 means 1 file. With a most of 8, position 9 gives 10, held to 8.
int files_at_once_of_choice(int index) {
    return std::clamp(index + 1, 1, most_files_at_once());
}

// A count above the most selects the last item: 12 with a most of 8 gives position 7.
int choice_of_files_at_once(int files) {
    return std::clamp(files, 1, most_files_at_once()) - 1;
}

}  // namespace tessarin
