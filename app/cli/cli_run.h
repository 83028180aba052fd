// Command-line program: one run over the paths given, from the scan to the summary.
#pragma once

#include "cli_options.h"
#include "cli_report.h"

namespace tessarin {

// Exit statuses beyond 0 (every planned file converted and checked, or
// nothing to do) and 2 (bad usage, or a PATH that does not exist).
// A file failed or could not be read; or FFmpeg is missing beside the program.
inline constexpr int kCliFailedStatus = 1;
inline constexpr int kCliUsageStatus = 2;
inline constexpr int kCliInterruptedStatus = 130;
// Standard output's reader went away (a closed pipe): the running files were
// stopped as for an interruption. 128 + SIGPIPE, as a shell tells a program
// killed by it.
inline constexpr int kCliOutputClosedStatus = 141;

// Scans, reads, plans and converts as options say, told to report; the
// transcoder and the prober must be set. Returns the exit status.
int run_cli(const CliOptions& options, CliReport& report);

}  // namespace tessarin
