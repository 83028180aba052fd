// Command-line program: each file found, with the list's decision for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "list_decision.h"
#include "media_info.h"

namespace tessarin {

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
    FileDecision decision;

    FileAction action() const { return decision.action; }
    // Its output exists and is to be replaced.
    bool overwrite() const {
        return decision.action == FileAction::Convert && decision.outputExists;
    }
};

// Where input's output goes: beside it, or in outputDir (below it, the
// input's place under its root, with the subfolders mirrored).
std::u16string cli_output_path(const CliInput& input,
                               const std::optional<std::u16string>& outputDir);

// The files' decisions, in their order, numbered from first: early[i] when
// inputs[i] was decided before reading, else from media[i], what the prober
// read of it.
std::vector<CliFile> plan_cli_files(const CliOptions& options, const std::vector<CliInput>& inputs,
                                    const std::vector<std::optional<FileDecision>>& early,
                                    const std::vector<MediaInfo>& media, int first = 0);

}  // namespace tessarin
