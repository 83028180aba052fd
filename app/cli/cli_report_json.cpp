// Command-line program: the run as JSON lines, one object an event, for
// scripts and job logs.
#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>

#include "cli_report.h"
#include "console.h"
#include "utf16.h"

namespace tessarin {
namespace {

using Clock = std::chrono::steady_clock;

// A file's progress is told at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

const char* action_name(FileAction action) {
    switch (action) {
        case FileAction::Convert:
            return "convert";
        case FileAction::Skip:
            return "skip";
        case FileAction::Unreadable:
            return "unreadable";
        case FileAction::Refuse:
            return "fail";
    }
    return "";
}

const char* verdict_name(FileOutcome outcome) {
    switch (outcome) {
        case FileOutcome::Converted:
            return "converted";
        case FileOutcome::Failed:
            return "failed";
        case FileOutcome::Stopped:
            return "stopped";
        case FileOutcome::Skipped:
            return "skipped";
    }
    return "";
}

class JsonReport : public CliReport {
public:
    void planned(const CliFile& file, bool dryRun) override {
        nlohmann::json line = head("planned", file);
        line["output"] = utf8_from_utf16(file.output);
        line["action"] = action_name(file.action());
        line["dry_run"] = dryRun;
        const FilePlan& plan = file.decision.plan;
        if (file.action() == FileAction::Convert) {
            line["codec"] = utf8_from_utf16(codec_row(plan.codec).display_name);
            line["plan"] = utf8_from_utf16(plan_text(file.media, plan));
            line["keep_original"] = plan.keep_original;
            line["sound"] = sound_row(plan.sound).name;
            line["overwrite"] = file.overwrite();
        } else {
            line["reason"] = utf8_from_utf16(file.decision.reason);
        }
        print(line);
    }

    void started(const CliFile& file) override { print(head("started", file)); }

    void progress(const CliFile& file, const FileProgress& progress) override {
        const auto now = Clock::now();
        auto& last = m_lastProgress[file.index];
        if (now - last < kProgressInterval) {
            return;
        }
        last = now;
        nlohmann::json line = head("progress", file);
        line["percent"] = std::clamp(progress.percent, 0.0, 100.0);
        line["fps"] = progress.fps;
        if (progress.percent > 0) {
            line["remaining_seconds"] =
                progress.elapsed_us / 1e6 * (100 - progress.percent) / progress.percent;
        }
        print(line);
    }

    void ended(const CliFile& file, FileOutcome outcome, const std::u16string& reason) override {
        nlohmann::json line = head("ended", file);
        line["output"] = utf8_from_utf16(file.output);
        line["verdict"] = verdict_name(outcome);
        if (!reason.empty()) {
            line["reason"] = utf8_from_utf16(reason);
        }
        print(line);
    }

    void summary(const CliSummary& summary) override {
        const ListSummary& counts = summary.counts;
        print({{"event", "summary"},
               {"dry_run", counts.dryRun},
               {"to_convert", counts.toConvert},
               {"converted", counts.converted},
               {"skipped", counts.skipped},
               {"could_not_be_read", counts.unreadable},
               {"failed", counts.failed},
               {"stopped", counts.stopped},
               {"exit_status", summary.status},
               {"text", utf8_from_utf16(counts.text())}});
    }

private:
    static nlohmann::json head(const char* event, const CliFile& file) {
        return {{"event", event}, {"index", file.index}, {"input", utf8_from_utf16(file.input)}};
    }

    static void print(const nlohmann::json& line) {
        // A name that is not valid UTF-8 is written with replacement characters, not refused.
        write_output(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    }

    std::map<int, Clock::time_point> m_lastProgress;
};

}  // namespace

std::unique_ptr<CliReport> make_json_report() {
    return std::make_unique<JsonReport>();
}

}  // namespace tessarin
