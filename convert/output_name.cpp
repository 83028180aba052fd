// Conversion: naming an output beside its input.
#include "output_name.h"

#include "path_helpers.h"

namespace tessarin {

std::u16string proposed_output_path(std::u16string_view input) {
    std::u16string output = dir_of_path(input);
    output += kNativeSeparator;
    output += kOutputPrefix;
    output += file_name_of_path(input);
    return output;
}

}  // namespace tessarin
