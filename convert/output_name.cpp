// Conversion: naming an output beside its input.
#include "output_name.h"

#include <string>

#include "path_helpers.h"

namespace tessarin {

std::u16string proposed_output_path(std::u16string_view input) {
    std::u16string output = dir_of_path(input);
    // A bare name stays in the current folder, not the root.
    if (!output.empty()) {
        output += kNativeSeparator;
    }
    output += kOutputPrefix;
    output += file_name_of_path(input);
    return output;
}

std::u16string partial_output_path(std::u16string_view output, int attempt) {
    std::u16string partial = path_without_extension(output);
    partial += u".part";
    if (attempt > 1) {
        for (const char c : std::to_string(attempt)) {
            partial += static_cast<char16_t>(c);
        }
    }
    const std::u16string extension = extension_of_path(output);
    if (!extension.empty()) {
        partial += u'.';
        partial += extension;
    }
    return partial;
}

}  // namespace tessarin
