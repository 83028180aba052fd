// Benchmark tool: the list window's logic without a window, timing how long
// it takes to read a folder and to convert it.
//   list_conversion_bench [--transcoder PATH] read DIR
//       from the list's start until every row is read
//   list_conversion_bench [--transcoder PATH] convert DIR [--codec NAME]
//       reads, then times Convert until the list's end (outputs that exist
//       are overwritten)
//   list_conversion_bench [--transcoder PATH] command INPUT [--codec NAME]
//       the arguments of the command line the list runs for INPUT, each
//       ended by a NUL, for a shell to run the same command
// The transcoder is PATH, else the one in bin/ beside this program, where
// Tessarin looks for its own.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "batch_list.h"
#include "build_command_line.h"
#include "child_process.h"
#include "codec_table.h"
#include "command_line.h"
#include "output_name.h"
#include "path_helpers.h"
#include "transcoder_location.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "utf16_arguments.h"

namespace {

using namespace tessarin;

struct Options {
    std::u16string transcoder;
    std::u16string mode;
    std::u16string path;
    int codecChoice = kByFileType;
};

// The list's codec choice for a name: kByFileType, or 1 + the codec's row.
std::optional<int> codec_choice(std::u16string_view name) {
    for (std::size_t i = 0; i < kCodecTable.size(); ++i) {
        if (equal_ignoring_ascii_case(name, kCodecTable[i].display_name)) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

std::optional<Options> parse(const std::vector<std::u16string>& arguments) {
    Options options;
    std::vector<std::u16string> rest;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--transcoder" && i + 1 < arguments.size()) {
            options.transcoder = arguments[++i];
        } else if (arguments[i] == u"--codec" && i + 1 < arguments.size()) {
            const auto choice = codec_choice(arguments[++i]);
            if (!choice) {
                return std::nullopt;
            }
            options.codecChoice = *choice;
        } else {
            rest.push_back(arguments[i]);
        }
    }
    if (rest.size() != 2 ||
        (rest[0] != u"read" && rest[0] != u"convert" && rest[0] != u"command")) {
        return std::nullopt;
    }
    options.mode = rest[0];
    options.path = rest[1];
    return options;
}

// Shows nothing; every question gets its first button, the summary its last
// (OK, so nothing is shown in a folder).
class HeadlessView : public BatchListView {
public:
    void setTitle(std::u16string_view) override {}
    void setRowCount(int) override {}
    void showRow(int, const BatchRow&) override {}
    void setNote(std::u16string_view) override {}
    void setOverall(int, std::u16string_view) override {}
    void setRunning(bool) override {}
    void setConvertEnabled(bool) override {}
    int selectedRow() const override { return -1; }
    int ask(std::u16string_view text, const std::vector<std::u16string>& buttons) override {
        if (buttons.back() == u"OK") {
            summary = text;
            return static_cast<int>(buttons.size()) - 1;
        }
        return 0;
    }
    void showInFolder(std::u16string_view) override {}
    void endDialog(int) override {}

    std::u16string summary;
};

// The window's thread is this program's main thread: it waits for tasks and runs them.
class MainThreadQueue {
public:
    WindowQueue& queue() { return m_queue; }

    void serveUntil(const std::function<bool()>& done) {
        while (!done()) {
            std::unique_lock lock(m_mutex);
            m_woken.wait(lock, [this] { return m_wakes > 0; });
            m_wakes = 0;
            lock.unlock();
            m_queue.runPending();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    int m_wakes = 0;
    WindowQueue m_queue{[this] {
        std::lock_guard lock(m_mutex);
        ++m_wakes;
        m_woken.notify_all();
    }};
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the list runs for input: its codec, then the window's command line.
int print_command(const std::u16string& input, int codecChoice) {
    const auto command =
        build_command_line(input, proposed_output_path(input), list_codec_for(codecChoice, input));
    if (!command) {
        return 1;
    }
    for (const std::u16string& argument : split_command_line(*command)) {
        const std::string text = utf8_from_utf16(argument);
        std::fwrite(text.c_str(), 1, text.size() + 1, stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_for_child_processes();
    const auto options = parse(utf16_arguments(argc, argv));
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--transcoder PATH] read DIR\n"
                     "       %s [--transcoder PATH] convert DIR [--codec NAME]\n"
                     "       %s [--transcoder PATH] command INPUT [--codec NAME]\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    set_transcoder_path(!options->transcoder.empty()
                            ? options->transcoder
                            : dir_of_path(executable_path()) +
                                  std::u16string(transcoder_relative_path()));
    if (options->mode == u"command") {
        return print_command(options->path, options->codecChoice);
    }

    MainThreadQueue window;
    HeadlessView view;
    BatchList list(view, window.queue());

    const auto read_start = std::chrono::steady_clock::now();
    list.OnInitDialog({options->path});
    window.serveUntil([&] { return !list.isReading(); });
    const double read_seconds = seconds_since(read_start);
    const std::size_t files = list.rows().size();
    int unreadable = 0;
    int to_convert = 0;
    for (const BatchRow& row : list.rows()) {
        unreadable += row.action == RowAction::CannotRead;
        to_convert += row.checked;
    }
    std::printf("files: %zu (%d to convert, %d unreadable)\n", files, to_convert, unreadable);
    std::printf("read time: %.3f s\n", read_seconds);
    if (files > 0) {
        std::printf("read per file: %.4f s\n", read_seconds / static_cast<double>(files));
    }
    if (options->mode == u"read") {
        return 0;
    }

    list.OnCodecChosen(options->codecChoice);
    const auto convert_start = std::chrono::steady_clock::now();
    list.OnConvert();
    window.serveUntil([&] { return !list.isRunning(); });
    const double convert_seconds = seconds_since(convert_start);
    std::printf("summary: %s\n", utf8_from_utf16(view.summary).c_str());
    std::printf("wall time: %.3f s\n", convert_seconds);
    int converted = 0;
    for (const BatchRow& row : list.rows()) {
        converted += row.outcome == RowOutcome::Converted;
    }
    return converted == to_convert ? 0 : 1;
}
