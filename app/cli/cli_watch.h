// Command-line program: watching folders for movies that arrive, converting
// each once it is complete.
#pragma once

#include "cli_options.h"
#include "cli_pass.h"

namespace tessarin {

// Watches the folders among options' paths (their subfolders too with -r)
// until interrupted, each batch of complete arrivals converted by passes.
// initial: the files the first pass took on, which are not arrivals. False
// when it could not watch at all, or nothing is left to watch.
bool watch_folders(const CliOptions& options, CliPasses& passes,
                   const std::vector<CliInput>& initial);

}  // namespace tessarin
