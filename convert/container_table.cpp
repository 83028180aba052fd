// Conversion: the container rule, applied to a codec and an output path.
#include "container_table.h"

#include <vector>

#include "ascii_case.h"
#include "output_name.h"
#include "path_helpers.h"

namespace tessarin {
namespace {

// "A", "A or B", "A, B or C".
std::u16string spoken_list(const std::vector<std::u16string_view>& names) {
    std::u16string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first, so with three names i = 1 adds ", "
        // and i = 2 adds " or ".
        if (i > 0) {
            text += i + 1 == names.size() ? u" or " : u", ";
        }
        text += names[i];
    }
    return text;
}

}  // namespace

std::optional<std::u16string> container_refusal(Codec codec, std::u16string_view output_path) {
    const std::u16string extension = output_type_extension(output_path);
    for (const ContainerRow& row : kContainerTable) {
        // A row that holds the codec is passed over like one of another type, so a codec that fits
        // and an unknown extension both end in nullopt below.
        if (!equal_ignoring_ascii_case(extension, row.extension) ||
            row.holds[static_cast<std::size_t>(codec_index(codec))]) {
            continue;
        }
        std::vector<std::u16string_view> fitting;
        // Flags and codec table share positions. Vorbis into .ts collects "AAC or MP2"; each row
        // holds at least one codec, so the list is not empty.
        for (std::size_t i = 0; i < kCodecTable.size(); ++i) {
            if (row.holds[i]) {
                fitting.push_back(kCodecTable[i].display_name);
            }
        }
        return std::u16string(codec_row(codec).display_name) + u" audio cannot be stored in ." +
               std::u16string(row.extension) + u" files. Please choose " + spoken_list(fitting) +
               u".";
    }
    return std::nullopt;
}

}  // namespace tessarin
