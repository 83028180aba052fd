// Command-line program: the live display on a terminal, one line a running
// file and a total, redrawn in place under the lines of ended files.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "cli_report.h"
#include "console.h"
#include "display_text.h"
#include "list_progress.h"
#include "utf16.h"

namespace tessarin {
namespace {

using Clock = std::chrono::steady_clock;

// The display is redrawn at most this often for progress alone.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

constexpr const char* kGreen = "\x1b[32m";
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kYellow = "\x1b[33m";
constexpr const char* kPlain = "\x1b[0m";

// Terminal columns of one UTF-16 unit: East Asian wide letters and the
// characters beyond the first plane (emoji and rarer ideographs, as two
// surrogates) take two; a rough rule, enough to keep a line on one row.
int columns_of(char16_t unit) {
    // A surrogate falls in none of these ranges, so each half counts one and a pair two.
    const bool wide = (unit >= 0x1100 && unit <= 0x115F) || (unit >= 0x2E80 && unit <= 0xA4CF) ||
                      (unit >= 0xAC00 && unit <= 0xD7A3) || (unit >= 0xF900 && unit <= 0xFAFF) ||
                      (unit >= 0xFE30 && unit <= 0xFE4F) || (unit >= 0xFF00 && unit <= 0xFF60) ||
                      (unit >= 0xFFE0 && unit <= 0xFFE6);
    return wide ? 2 : 1;
}

int columns_of(const std::u16string& text) {
    int columns = 0;
    for (const char16_t unit : text) {
        columns += columns_of(unit);
    }
    return columns;
}

// text cut to fit columns, "…" marking the cut.
std::string fit(const std::string& text, int columns) {
    const std::u16string wide = utf16_from_utf8(text);
    if (columns <= 0) {
        return {};
    }
    if (columns_of(wide) <= columns) {
        return text;
    }
    std::u16string kept;
    // The mark's own column is spent first: "abcdef" in 4 columns keeps "abc" and ends as "abc…",
    // exactly 4 wide. A wide letter that would straddle the limit is left out whole, so the result
    // can be one column short.
    int used = 1;  // the ellipsis
    for (const char16_t unit : wide) {
        if (used + columns_of(unit) > columns) {
            break;
        }
        used += columns_of(unit);
        kept += unit;
    }
    // Never half a surrogate pair.
    if (!kept.empty() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF) {
        kept.pop_back();
    }
    std::string fitted = utf8_from_utf16(kept);
    fitted += "…";
    return fitted;
}

// Lasting lines go out through printAbove(), which takes the display off, writes the line and
// draws the display again beneath it. Writing to the terminal by another path while the display is
// up would make m_drawn wrong, and the next erase() would clear the wrong rows.
class LiveReport : public CliReport {
public:
    explicit LiveReport(bool colour) : m_colour(colour) {}

    void planned(const CliFile& file, bool dryRun) override {
        // Files that will not be converted, and every file of a dry run, stay out of the count. In
        // a dry run m_planned thus stays 0, draw() does nothing, and the lines simply follow one
        // another.
        if (file.action() == FileAction::Convert && !dryRun) {
            ++m_planned;
            m_progressFile[file.index] = m_progress.add(file.media.duration);
        }
        const std::string line = cli_planned_line(file, dryRun);
        if (!line.empty()) {
            const bool trouble =
                file.action() == FileAction::Unreadable || file.action() == FileAction::Refuse;
            printAbove(paint(line, trouble ? kRed : nullptr));
        }
    }

    void started(const CliFile& file) override {
        // Elapsed time counts from the first file to start, not from the scan; a second file
        // starting beside it leaves the clock alone.
        if (m_running.empty() && m_ended == 0) {
            m_start = Clock::now();
        }
        // The file is kept by address, and progress() and ended() find it by that address, so the
        // CliFile must not move or die before ended().
        m_running.push_back({&file, FileProgress{}});
        draw();
    }

    void progress(const CliFile& file, const FileProgress& progress) override {
        for (Running& running : m_running) {
            if (running.file == &file) {
                running.progress = progress;
            }
        }
        // The figures are stored on every call and only the drawing is held back, so a redraw for
        // another reason shows the latest ones.
        setDone(file, progress.percent / 100);
        if (Clock::now() - m_lastDraw >= kRedrawInterval) {
            draw();
        }
    }

    void ended(const CliFile& file, FileOutcome outcome, const std::u16string& reason) override {
        // The file leaves the running list and is counted before printAbove() redraws, so its
        // ended line never stands above a running line of its own.
        std::erase_if(m_running, [&file](const Running& running) { return running.file == &file; });
        ++m_ended;
        // Done whatever the outcome: a failed file has no work left either.
        setDone(file, 1.0);
        const char* colour = outcome == FileOutcome::Converted ? kGreen
                             : outcome == FileOutcome::Failed  ? kRed
                                                               : kYellow;
        printAbove(paint(cli_ended_line(file, outcome, reason), colour));
    }

    void summary(const CliSummary& summary) override {
        m_running.clear();
        // With nothing planned draw() returns at once, so no display comes back under the summary.
        m_planned = 0;
        erase();
        write_output(utf8_from_utf16(summary.counts.text()) + "\n");
    }

private:
    struct Running {
        const CliFile* file;
        FileProgress progress;
    };

    void setDone(const CliFile& file, double fraction) {
        // A file that planned() did not count has no entry here and is passed over.
        if (const auto found = m_progressFile.find(file.index); found != m_progressFile.end()) {
            m_progress.setDone(found->second, fraction);
        }
    }

    // Paint only after measuring: columns_of() would count the escape sequences as visible
    // columns.
    std::string paint(const std::string& text, const char* colour) const {
        return m_colour && colour != nullptr ? colour + text + kPlain : text;
    }

    void erase() {
        // With 3 lines drawn the cursor goes up 3 rows to the first column, and all below is
        // cleared. This needs each drawn line to fill one row and the cursor to stand just under
        // the block. Zero must be skipped, since terminals read a count of 0 as 1 and would go up
        // into the lasting lines.
        if (m_drawn > 0) {
            write_output("\x1b[" + std::to_string(m_drawn) + "F\x1b[J");
            m_drawn = 0;
        }
    }

    void printAbove(const std::string& line) {
        erase();
        write_output(line + "\n");
        draw();
    }

    std::string runningLine(const Running& running, int width) const {
        // The clamp keeps the filled part within the bar; beyond 100 the count of dots would turn
        // negative and become a huge size.
        const double percent = std::clamp(running.progress.percent, 0.0, 100.0);
        char figures[64];
        // Time left assumes the pace so far: 30 s elapsed at 25 % gives 30 * 75 / 25 = 90 s. At 0
        // % there is no pace to divide by, hence the dashes. Rounding down keeps 99.9 % from
        // showing as 100.
        std::snprintf(
            figures, sizeof figures, " %3d %% %5d fps %s", static_cast<int>(std::floor(percent)),
            static_cast<int>(std::max(0.0, running.progress.fps)),
            percent > 0
                ? clock_text(running.progress.elapsed_us / 1e6 * (100 - percent) / percent).c_str()
                : "--:--:--");
        // A quarter of the width within limits: 80 columns give a bar of 20, and from 120 on it
        // stays at 30.
        const int barWidth = std::clamp(width / 4, 5, 30);
        const int filled = static_cast<int>(barWidth * percent / 100);
        // Appended, not concatenated: GCC 12 warns falsely (-Wrestrict) of the latter.
        std::string bar = "[";
        bar.append(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(barWidth - filled), '.');
        bar += ']';
        // The 3 are the bar's two brackets and the space before it; the 1 leaves the last column
        // free so the line does not wrap. At 80 columns and 0 %, the figures take 25 and the bar
        // 20, which leaves 31 for the name.
        const int nameWidth =
            width - 1 - static_cast<int>(std::string(figures).size()) - barWidth - 3;
        const std::string name = display_utf8(file_name(running.file->input));
        std::string fitted = fit(name, std::max(nameWidth, 8));
        // Padding is counted in columns, not letters, so the bars line up under names with wide
        // letters too.
        const int pad = std::max(0, nameWidth - columns_of(utf16_from_utf8(fitted)));
        return fitted + std::string(static_cast<std::size_t>(pad), ' ') + " " + paint(bar, kGreen) +
               figures;
    }

    static std::u16string file_name(const std::u16string& path) {
        const std::size_t slash = path.find_last_of(u"/\\");
        return slash == std::u16string::npos ? path : path.substr(slash + 1);
    }

    void draw() {
        if (m_planned == 0) {
            return;
        }
        erase();
        const int width = output_width();
        std::string block;
        int lines = 0;
        for (const Running& running : m_running) {
            block += runningLine(running, width) + "\n";
            ++lines;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - m_start).count();
        std::string total = std::to_string(m_ended) + " of " + std::to_string(m_planned) +
                            " done, " + clock_text(elapsed) + " elapsed";
        const std::optional<double> left = m_progress.remainingSeconds(elapsed);
        // The estimate is left out when there is none yet, and once every planned file has ended.
        if (left && m_ended < m_planned) {
            total += ", " + clock_text(*left) + " remaining";
        }
        // Cut below the full width, because a wrapped line would take two rows where erase()
        // counts one.
        block += fit(total, width - 1) + "\n";
        ++lines;
        write_output(block);
        // Must equal the line ends in block, as erase() goes up by this many rows.
        m_drawn = lines;
        m_lastDraw = Clock::now();
    }

    bool m_colour;
    std::vector<Running> m_running;
    int m_planned = 0;
    int m_ended = 0;
    ListProgress m_progress;
    std::map<int, int> m_progressFile;  // a planned file's number in m_progress, by its index
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastDraw{};
    int m_drawn = 0;  // lines of the display now on the screen
};

}  // namespace

std::unique_ptr<CliReport> make_live_report(bool colour) {
    return std::make_unique<LiveReport>(colour);
}

}  // namespace tessarin
