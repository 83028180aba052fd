// Conversion: naming an output beside its input, and its partial.
#include "output_name.h"

#include <algorithm>
#include <string>

#include "path_helpers.h"

namespace tessarin {
namespace {

// Builds the names a run writes under and reads them back: the output's path from the input's, the
// hidden partial's from the output's, then from a partial or a cover copy the type or the partial
// it belongs to. Building and reading share the header's suffixes and the leading dot that
// is_partial_name tests, so a change to one side must be made on the other.
std::u16string decimal(int number) {
    std::u16string text;
    for (const char c : std::to_string(number)) {
        text += static_cast<char16_t>(c);
    }
    return text;
}

// A hidden name (no output's: each starts with "[Mirelo]") with our suffix.
bool is_partial_name(std::u16string_view name) {
    // At least one character must stand between the dot and the suffix; the size test also keeps
    // front() off an empty name.
    return name.size() > 1 + kPartialSuffix.size() && name.front() == u'.' &&
           name.ends_with(kPartialSuffix);
}

}  // namespace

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
    std::u16string partial = dir_of_path(output);
    if (!partial.empty()) {
        partial += kNativeSeparator;
    }
    partial += u'.';
    partial += file_name_of_path(output);
    // The number goes before the suffix, so a later attempt's name still ends as is_partial_name
    // expects.
    if (attempt > 1) {
        partial += u'.';
        partial += decimal(attempt);
    }
    partial += kPartialSuffix;
    return partial;
}

std::u16string output_type_extension(std::u16string_view path) {
    const std::u16string name = file_name_of_path(path);
    if (!is_partial_name(name)) {
        return extension_of_path(path);
    }
    // Cut as a view into name; substr on the string itself would return a temporary and leave the
    // view dangling.
    std::u16string_view output = std::u16string_view(name).substr(1);
    output.remove_suffix(kPartialSuffix.size());
    // A later attempt's number; no output's extension is a number.
    const std::size_t dot = output.rfind(u'.');
    // "[Mirelo]x.mkv.2" loses ".2" and gives "mkv". The size test is needed because all_of is true
    // for no characters at all.
    if (dot != std::u16string_view::npos && dot + 1 < output.size() &&
        std::all_of(output.begin() + static_cast<std::ptrdiff_t>(dot) + 1, output.end(),
                    [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        output = output.substr(0, dot);
    }
    return extension_of_path(output);
}

std::u16string partial_of_run_file(std::u16string_view name) {
    // The last match counts, as the output's own name may hold ".cover" too.
    const std::size_t cover = name.rfind(kCoverCopySuffix);
    if (cover != std::u16string_view::npos) {
        const std::u16string_view number = name.substr(cover + kCoverCopySuffix.size());
        // Copies count from 1, so "0", "02" or no number at all is no cover copy.
        if (!number.empty() && number.front() != u'0' &&
            std::all_of(number.begin(), number.end(),
                        [](char16_t c) { return c >= u'0' && c <= u'9'; }) &&
            is_partial_name(name.substr(0, cover))) {
            return std::u16string(name.substr(0, cover));
        }
    }
    return is_partial_name(name) ? std::u16string(name) : std::u16string();
}

}  // namespace tessarin
