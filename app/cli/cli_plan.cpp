// Command-line program: where each file's output goes, and its decision, made without asking.
#include "cli_plan.h"

#include "output_name.h"
#include "path_helpers.h"

namespace tessarin {

// Works out where each input's output goes and pairs it with a decision, taken over from the early
// ones or made now from what was read. CliPasses calls the path function before reading and the
// planning function calls it again afterwards, so the same input and folder must give the same
// path both times.
std::u16string cli_output_path(const CliInput& input,
                               const std::optional<std::u16string>& outputDir) {
    if (!outputDir) {
        return proposed_output_path(input.path);
    }
    std::u16string output = *outputDir;
    if (!output.empty() && output.back() != kNativeSeparator && output.back() != u'/') {
        output += kNativeSeparator;
    }
    // For root /srv/films, 10 characters, and folder /srv/films/a, substr(11) leaves "a", which
    // goes below the output folder. An input given as a file has an empty root and gets no
    // subfolder.
    const std::u16string folder = dir_of_path(input.path);
    std::u16string root = input.root;
    while (root.size() > 1 && (root.back() == kNativeSeparator || root.back() == u'/')) {
        root.pop_back();
    }
    // The input's folder below the root it was found under, mirrored.
    if (!root.empty() && folder.size() > root.size() && folder.compare(0, root.size(), root) == 0) {
        output += folder.substr(root.size() + 1);
        output += kNativeSeparator;
    }
    output += kOutputPrefix;
    output += file_name_of_path(input.path);
    return output;
}

// The three vectors run in parallel: early and media need an entry for each input, even where it
// is unused.
std::vector<CliFile> plan_cli_files(const CliOptions& options, const std::vector<CliInput>& inputs,
                                    const std::vector<std::optional<FileDecision>>& early,
                                    const std::vector<MediaInfo>& media, int first) {
    std::vector<CliFile> files;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        CliFile file;
        // Numbers go on from earlier passes: with first 5, the third input gets 7.
        file.index = first + static_cast<int>(i);
        file.input = inputs[i].path;
        file.output = cli_output_path(inputs[i], options.outputDir);
        if (early[i]) {
            file.decision = *early[i];
        } else {
            // Filled only here, so a file decided early keeps an empty MediaInfo.
            file.media = media[i];
            file.decision = decide_list_file(file.input, file.output, file.media, options.choices);
        }
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace tessarin
