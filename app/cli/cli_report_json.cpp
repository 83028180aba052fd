// Command-line program: the run as JSON lines, one object an event, for
// scripts and job logs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cli_report.h"
#include "console.h"
#include "system_names.h"
#include "utf16.h"

namespace tessarin {
namespace {

using Clock = std::chrono::steady_clock;

// A file's progress is told at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// Base64 (RFC 4648, padded), which every scripting language reads.
std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each group of three bytes, the last one perhaps partial, becomes four digits: 4 bytes give 6
    // / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // The cast to unsigned char matters where char is signed: a byte such as 0xC3 would
        // otherwise be negative and spill ones over the rest of the group.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out += kDigits[(group >> 18) & 0x3F];
        out += kDigits[(group >> 12) & 0x3F];
        // A short last group is padded to four characters. The single byte "M", 0x4D, gives digits
        // 19 and 16, then two pads: "TQ==".
        out += left > 1 ? kDigits[(group >> 6) & 0x3F] : '=';
        out += left > 2 ? kDigits[group & 0x3F] : '=';
    }
    return out;
}

// A name twice: readable (a byte that is no UTF-8 as U+FFFD; control
// characters escaped as JSON escapes them), and whole, as base64 of its bytes
// (on Windows of its WTF-8), so that a script can find the file again.
void put_name(nlohmann::json& line, const char* key, const std::u16string& name) {
    line[key] = utf8_from_utf16(name);
    // The second key is derived from the first: "output" is joined by "output_bytes".
    line[std::string(key) + "_bytes"] = base64(bytes_of_name(name));
}

// These words are what scripts match on, so changing one changes the output format. A refused file
// is told as "fail" here, while a conversion that failed has the verdict "failed".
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

// Each event becomes one object with an "event" field, printed at once. The progress times are
// kept without a lock, which holds because CliReport is called from one thread at a time.
class JsonReport : public CliReport {
public:
    void planned(const CliFile& file, bool dryRun) override {
        nlohmann::json line = head("planned", file);
        put_name(line, "output", file.output);
        line["action"] = action_name(file.action());
        line["dry_run"] = dryRun;
        line["remembered"] = file.media.remembered;
        const FilePlan& plan = file.decision.plan;
        // The fields depend on the action: a file to convert carries its codec, plan and sound,
        // any other a reason instead. Readers must look at "action" first.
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
        // An index not seen before gets a default time point, the clock's epoch, so a file's first
        // progress is held back only if the clock itself reads under 500 ms.
        auto& last = m_lastProgress[file.index];
        if (now - last < kProgressInterval) {
            return;
        }
        last = now;
        nlohmann::json line = head("progress", file);
        line["percent"] = std::clamp(progress.percent, 0.0, 100.0);
        line["fps"] = progress.fps;
        // Guards the division: at 0 percent there is no estimate and the field is left out.
        // Otherwise the rest is scaled from the time so far: 30 s at 25 percent gives 30 * 75 / 25
        // = 90 s.
        if (progress.percent > 0) {
            line["remaining_seconds"] =
                progress.elapsed_us / 1e6 * (100 - progress.percent) / progress.percent;
        }
        print(line);
    }

    void ended(const CliFile& file, FileOutcome outcome, const std::u16string& reason) override {
        nlohmann::json line = head("ended", file);
        put_name(line, "output", file.output);
        line["verdict"] = verdict_name(outcome);
        // The field is absent, not empty, when there is no reason.
        if (!reason.empty()) {
            line["reason"] = utf8_from_utf16(reason);
        }
        print(line);
    }

    void summary(const CliSummary& summary) override {
        const ListSummary& counts = summary.counts;
        // A braced list of pairs that each begin with a string is built by the library as an
        // object, not as an array.
        print({{"event", "summary"},
               {"dry_run", counts.dryRun},
               {"to_convert", counts.toConvert},
               {"converted", counts.converted},
               {"skipped", counts.skipped},
               {"could_not_be_read", counts.unreadable},
               {"failed", counts.failed},
               {"stopped", counts.stopped},
               {"remembered", counts.remembered},
               {"exit_status", summary.status},
               {"text", utf8_from_utf16(counts.text())}});
    }

    // The quiet flag is ignored, so a script gets the event either way.
    void watching(const std::vector<std::u16string>& folders, bool) override {
        nlohmann::json line = {{"event", "watching"}};
        // Made as arrays from the start, so that no folders would print as [] and not as null.
        // Both are filled in step: entry i of each is the same folder.
        nlohmann::json names = nlohmann::json::array();
        nlohmann::json bytes = nlohmann::json::array();
        for (const std::u16string& folder : folders) {
            nlohmann::json name;
            put_name(name, "folder", folder);
            names.push_back(name["folder"]);
            bytes.push_back(name["folder_bytes"]);
        }
        line["folders"] = names;
        line["folders_bytes"] = bytes;
        print(line);
    }

    // Replaces the default line on standard error, so that the event stays in the JSON stream.
    void folderGone(const std::u16string& folder) override {
        nlohmann::json line = {{"event", "folder_gone"}};
        put_name(line, "folder", folder);
        print(line);
    }

private:
    static nlohmann::json head(const char* event, const CliFile& file) {
        // The library keeps an object's keys sorted, so the printed order is alphabetical, not the
        // order of assignment.
        nlohmann::json line = {{"event", event}, {"index", file.index}};
        put_name(line, "input", file.input);
        return line;
    }

    static void print(const nlohmann::json& line) {
        // Every text is valid UTF-8 by now; a stray byte would be replaced, not refused.
        write_output(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    }

    // Keyed by the file's index, which goes on counting from pass to pass, so a later batch of a
    // watch does not meet an earlier file's time.
    std::map<int, Clock::time_point> m_lastProgress;
};

}  // namespace

// Takes no quiet flag, and cli_main tests --json first, so --json with --quiet prints every event.
std::unique_ptr<CliReport> make_json_report() {
    return std::make_unique<JsonReport>();
}

}  // namespace tessarin
