// Command-line program: how a run is told, on a terminal, as lines or as JSON.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli_plan.h"
#include "list_runner.h"
#include "list_summary.h"

namespace tessarin {

struct CliSummary {
    ListSummary counts;  // and their words, the list window's
    int status = 0;      // the exit status
};

// Hears a run; the run calls it from one thread at a time.
class CliReport {
public:
    virtual ~CliReport() = default;
    // Each file found, once read, with what will be done to it.
    virtual void planned(const CliFile& file, bool dryRun) = 0;
    virtual void started(const CliFile& file) = 0;
    virtual void progress(const CliFile& file, const FileProgress& progress) = 0;
    // A converted file's output was checked; reason says why one failed.
    virtual void ended(const CliFile& file, FileOutcome outcome, const std::u16string& reason) = 0;
    virtual void summary(const CliSummary& summary) = 0;
    // A watch began on folders, after the files they held; by default a
    // plain line, unless quiet.
    virtual void watching(const std::vector<std::u16string>& folders, bool quiet);
    // A watched folder went away; watching goes on for the rest. By default
    // a line on standard error.
    virtual void folderGone(const std::u16string& folder);
};

// One plain line when a file starts and one when it ends; no progress. quiet:
// the summary alone.
std::unique_ptr<CliReport> make_line_report(bool quiet);
// The lines above, with the running files and the total redrawn in place below them.
std::unique_ptr<CliReport> make_live_report(bool colour);
// One JSON object per line.
std::unique_ptr<CliReport> make_json_report();

// "01:02:03".
std::string clock_text(double seconds);

// The plain line for a file planned, when there is one to print: the
// skipped, unreadable and refused, and every file of a dry run.
std::string cli_planned_line(const CliFile& file, bool dryRun);
std::string cli_started_line(const CliFile& file);
// "watching 2 folders: /srv/films, /srv/tv (stop with Ctrl+C)".
std::string cli_watching_line(const std::vector<std::u16string>& folders);
std::string cli_ended_line(const CliFile& file, FileOutcome outcome, const std::u16string& reason);

}  // namespace tessarin
