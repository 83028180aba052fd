// Command-line program: what tessarin-cli is asked to do, read from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "list_decision.h"

namespace tessarin {

struct CliOptions {
    std::vector<std::u16string> paths;  // files and folders, as given
    bool recursive = false;
    // The codec, sound and originals; existing outputs are skipped unless
    // --existing overwrite.
    ListChoices choices{std::nullopt, Sound::Standard, false, ExistingOutputs::Skip};
    int jobs = 1;
    std::optional<std::u16string> outputDir;
    bool dryRun = false;
    bool json = false;
    bool quiet = false;
    // The library memory's database; nothing: the user's default one.
    std::optional<std::u16string> library;
    bool noLibrary = false;
    // After the paths' files, each movie that arrives under the folders
    // among them, until interrupted.
    bool watch = false;
};

// Either options to run, or a text to print and the status to end with:
// --help and --version (status 0, on standard output), a usage error (2, on
// standard error).
struct CliParse {
    std::optional<CliOptions> options;
    int status = 0;
    std::string text;
};

// arguments: the program's, its name first, as bytes: on POSIX as the system
// gave them, on Windows the wide arguments as WTF-8 (name_from_bytes).
CliParse parse_cli_options(const std::vector<std::string>& arguments);

}  // namespace tessarin
