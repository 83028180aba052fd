// Command-line program: what is done to each file found, decided from its reading.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "file_plan.h"
#include "media_info.h"

namespace tessarin {

enum class CliAction {
    Convert,
    Skip,        // already plays, or its output exists
    Unreadable,  // FFmpeg cannot read it
    Refuse,      // its container cannot hold the codec, or the output is the input
};

// A file found under a PATH.
struct CliInput {
    std::u16string path;
    std::u16string root;  // the folder given that holds it; empty for a file given
};

struct CliFile {
    int index = 0;
    std::u16string input;
    std::u16string output;
    MediaInfo media;
    CliAction action = CliAction::Convert;
    std::u16string reason;  // why it is skipped, unreadable or refused
    std::u16string codec;   // "VORBIS"
    FilePlan plan;
    bool overwrite = false;                         // its output exists and is to be replaced
    std::optional<std::u16string> originalRefusal;  // why its originals are not kept
};

// Where input's output goes: beside it, or in outputDir (below it, the
// input's place under its root, with the subfolders mirrored).
std::u16string cli_output_path(const CliInput& input,
                               const std::optional<std::u16string>& outputDir);

// The files' actions, in their order; media[i] is what the prober read of inputs[i].
std::vector<CliFile> plan_cli_files(const CliOptions& options, const std::vector<CliInput>& inputs,
                                    const std::vector<MediaInfo>& media);

// "AC3 5.1 eng → VORBIS, AAC stereo kept" for a file to convert; else its reason.
std::u16string cli_plan_text(const CliFile& file);

}  // namespace tessarin
