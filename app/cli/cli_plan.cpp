// Command-line program: the list's decisions for each file, made without asking.
#include "cli_plan.h"

#include "container_table.h"
#include "file_ops.h"
#include "output_name.h"
#include "path_helpers.h"

namespace tessarin {

std::u16string cli_output_path(const CliInput& input,
                               const std::optional<std::u16string>& outputDir) {
    if (!outputDir) {
        return proposed_output_path(input.path);
    }
    std::u16string output = *outputDir;
    if (!output.empty() && output.back() != kNativeSeparator && output.back() != u'/') {
        output += kNativeSeparator;
    }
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

std::vector<CliFile> plan_cli_files(const CliOptions& options, const std::vector<CliInput>& inputs,
                                    const std::vector<MediaInfo>& media) {
    std::vector<CliFile> files;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        CliFile file;
        file.index = static_cast<int>(i);
        file.input = inputs[i].path;
        file.output = cli_output_path(inputs[i], options.outputDir);
        file.media = media[i];
        file.codec = list_codec_for(options.codecChoice, file.input);
        if (file_name_of_path(file.input).starts_with(kOutputPrefix)) {
            // Named among other files by a glob, it would be converted again.
            file.action = CliAction::Skip;
            file.reason = u"an output of Tessarin";
        } else if (!file.media.opened) {
            file.action = CliAction::Unreadable;
            file.reason = u"FFmpeg cannot read it";
        } else if (!needs_conversion(file.media)) {
            file.action = CliAction::Skip;
            file.reason = u"already plays";
        } else if (const auto refusal = container_refusal(file.codec, file.output)) {
            file.action = CliAction::Refuse;
            file.reason = *refusal;
        } else if (is_same_file(file.input, file.output)) {
            file.action = CliAction::Refuse;
            file.reason = u"the output would be the input";
        } else if (path_entry_exists(file.output) && !options.overwrite) {
            file.action = CliAction::Skip;
            file.reason = u"the output exists";
        } else {
            file.overwrite = path_entry_exists(file.output);
            if (options.keepOriginal) {
                file.originalRefusal = original_refusal(file.media, file.output);
            }
        }
        file.plan =
            list_plan(file.media, file.codec, options.keepOriginal && !file.originalRefusal);
        file.plan.sound = options.sound;
        files.push_back(std::move(file));
    }
    return files;
}

std::u16string cli_plan_text(const CliFile& file) {
    if (file.action != CliAction::Convert) {
        return file.reason;
    }
    std::u16string text = plan_text(file.media, file.plan);
    if (file.originalRefusal) {
        text += u" (" + *file.originalRefusal + u")";
    }
    return text;
}

}  // namespace tessarin
