// Command-line program: the run as plain lines, for pipes, logs and cron. Each
// is one line: names and texts in their display form, no control character.
#include <cmath>
#include <cstdio>

#include "cli_report.h"
#include "console.h"
#include "display_text.h"
#include "utf16.h"

namespace tessarin {

// Builds the text of each event as a string without its line end, and prints those strings in the
// plain report. The line functions are free functions declared in the header, so other reports can
// use the same wording. An empty string from the planned line means there is nothing to print, and
// callers must test for it. The base class's default answers to a watch are defined here too, and
// the plain report inherits them.
std::string clock_text(double seconds) {
    // Rounds down, then lifts negatives to zero: 3723.9 becomes 3723 and prints as 01:02:03, and
    // -0.5 prints as 00:00:00.
    const auto total = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    char buffer[32];
    // Hours are not wrapped into days and %02 is only a minimum width, so 360000 seconds print as
    // 100:00:00.
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
    return buffer;
}

std::string cli_planned_line(const CliFile& file, bool dryRun) {
    const std::string input = display_utf8(file.input);
    const std::string plan = display_utf8(decision_text(file.media, file.decision));
    switch (file.action()) {
        case FileAction::Convert:
            // In a real run the file gets its line when it starts, so a line here would tell it
            // twice.
            if (!dryRun) {
                return {};
            }
            return "would convert " + input + " to " + display_utf8(file.output) + ": " + plan +
                   "; sound: " + display_utf8(sound_row(file.decision.plan.sound).display_name) +
                   (file.overwrite() ? "; replacing it" : "");
        case FileAction::Skip:
            return "skipped " + input + ": " + plan;
        case FileAction::Unreadable:
            return "could not read " + input + ": " + plan;
        case FileAction::Refuse:
            return "failed " + input + ": " + plan;
    }
    return {};
}

std::string cli_started_line(const CliFile& file) {
    return "converting " + display_utf8(file.input) + ": " +
           display_utf8(decision_text(file.media, file.decision));
}

// The reason is printed for a failure only; for the other outcomes it is dropped.
std::string cli_ended_line(const CliFile& file, FileOutcome outcome, const std::u16string& reason) {
    const std::string input = display_utf8(file.input);
    switch (outcome) {
        case FileOutcome::Converted:
            return "converted " + input + " to " + display_utf8(file.output);
        case FileOutcome::Failed:
            return "failed " + input + ": " + display_utf8(reason);
        case FileOutcome::Stopped:
            return "stopped " + input;
        case FileOutcome::Skipped:
            // Unlike the "skipped" of the planned line, which gives the decision's reason, this
            // one is for a file planned for conversion that the stopped run left out.
            return "skipped " + input + ": the run was stopped";
    }
    return input;
}

std::string cli_watching_line(const std::vector<std::u16string>& folders) {
    std::string line = "watching " + std::to_string(folders.size()) +
                       (folders.size() == 1 ? " folder: " : " folders: ");
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // The separator goes before each folder but the first, so none trails.
        line += (i > 0 ? ", " : "") + display_utf8(folders[i]);
    }
    return line + " (stop with Ctrl+C)";
}

// Quiet comes as an argument because the base class holds no state of its own.
void CliReport::watching(const std::vector<std::u16string>& folders, bool quiet) {
    if (!quiet) {
        write_output(cli_watching_line(folders) + "\n");
    }
}

// Has no quiet flag: as an error it is written whatever the user chose.
void CliReport::folderGone(const std::u16string& folder) {
    write_error("tessarin-cli: " + display_utf8(folder) +
                " went away; watching goes on for the rest\n");
}

namespace {

// Leaves the wording to the functions above and decides only whether to print. Quiet holds back
// the planned, started and ended lines.
class LineReport : public CliReport {
public:
    explicit LineReport(bool quiet) : m_quiet(quiet) {}

    void planned(const CliFile& file, bool dryRun) override {
        const std::string line = cli_planned_line(file, dryRun);
        if (!m_quiet && !line.empty()) {
            write_output(line + "\n");
        }
    }

    void started(const CliFile& file) override {
        if (!m_quiet) {
            write_output(cli_started_line(file) + "\n");
        }
    }

    // Empty on purpose: in a pipe or log each update would stay as one more line.
    void progress(const CliFile&, const FileProgress&) override {}

    void ended(const CliFile& file, FileOutcome outcome, const std::u16string& reason) override {
        if (!m_quiet) {
            write_output(cli_ended_line(file, outcome, reason) + "\n");
        }
    }

    // Printed even when quiet, as the summary is what that mode keeps.
    void summary(const CliSummary& summary) override {
        write_output(utf8_from_utf16(summary.counts.text()) + "\n");
    }

private:
    bool m_quiet;
};

}  // namespace

std::unique_ptr<CliReport> make_line_report(bool quiet) {
    return std::make_unique<LineReport>(quiet);
}

}  // namespace tessarin
