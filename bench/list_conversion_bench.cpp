// Benchmark tool: the list's conversion core without a window, timing how
// long it takes to read a folder and to convert it.
//   list_conversion_bench [--transcoder PATH] [--jobs N] [--memory] read DIR
//       from the list's start until every row is read
//   list_conversion_bench [--transcoder PATH] [--jobs N] [--memory] convert DIR [--codec NAME]
//       reads, then times Convert until the list's end (outputs that exist
//       are overwritten)
//   list_conversion_bench [--transcoder PATH] command INPUT [--codec NAME]
//       the arguments of the command line the list runs for INPUT, each
//       ended by a NUL, for a shell to run the same command
// --jobs: files read and converted at once (default: one a core).
// --memory: with read and convert, the program's resident size too: at the
// start, after reading, the most while converting, and at the end.
// The transcoder is PATH, else the one in bin/ beside this program, where
// Tessarin looks for its own.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "build_command_line.h"
#include "child_process.h"
#include "codec_table.h"
#include "command_line.h"
#include "file_ops.h"
#include "file_plan.h"
#include "folder_scan.h"
#include "job_run.h"
#include "list_decision.h"
#include "list_runner.h"
#include "output_name.h"
#include "path_helpers.h"
#include "resident_memory.h"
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
    std::optional<Codec> codec;  // nothing: by file type
    int jobs = default_files_at_once();
    bool memory = false;
};

std::optional<Options> parse(const std::vector<std::u16string>& arguments) {
    Options options;
    std::vector<std::u16string> rest;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--transcoder" && i + 1 < arguments.size()) {
            options.transcoder = arguments[++i];
        } else if (arguments[i] == u"--jobs" && i + 1 < arguments.size()) {
            options.jobs = std::atoi(utf8_from_utf16(arguments[++i]).c_str());
            if (options.jobs < 1) {
                return std::nullopt;
            }
        } else if (arguments[i] == u"--memory") {
            options.memory = true;
        } else if (arguments[i] == u"--codec" && i + 1 < arguments.size()) {
            options.codec = codec_named(arguments[++i]);
            if (!options.codec) {
                return std::nullopt;
            }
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

// Hears the runner on its threads and counts what the list would show.
class CountingObserver : public ListObserver {
public:
    explicit CountingObserver(bool sampleMemory) : m_sampleMemory(sampleMemory) {}

    void fileRead(std::uint64_t, int index, const MediaInfo& info) override {
        std::lock_guard lock(m_mutex);
        read[static_cast<std::size_t>(index)] = info;
    }
    void readingEnded(std::uint64_t) override { finish(); }
    // Sampled as each file starts, when the others are running.
    void fileStarted(int) override {
        if (!m_sampleMemory) {
            return;
        }
        const auto memory = resident_memory();
        std::lock_guard lock(m_mutex);
        if (memory && memory->current_kib > mostWhileConverting) {
            mostWhileConverting = memory->current_kib;
        }
    }
    void fileProgress(int, const FileProgress&) override {}
    void fileChecking(int) override {}
    void fileEnded(int, FileOutcome outcome, const std::u16string&) override {
        std::lock_guard lock(m_mutex);
        ++outcomes[static_cast<std::size_t>(outcome)];
    }
    void listEnded() override { finish(); }

    // Until a reading or a list has ended.
    void waitForEnd() {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [this] { return m_ends > 0; });
        --m_ends;
    }

    std::vector<MediaInfo> read;
    int outcomes[4] = {};                  // by FileOutcome
    std::int64_t mostWhileConverting = 0;  // kB

private:
    void finish() {
        std::lock_guard lock(m_mutex);
        ++m_ends;
        m_ended.notify_all();
    }

    const bool m_sampleMemory;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_ends = 0;
};

void print_memory(const char* when) {
    if (const auto memory = resident_memory()) {
        std::printf("memory %s: peak %lld kB, current %lld kB\n", when,
                    static_cast<long long>(memory->peak_kib),
                    static_cast<long long>(memory->current_kib));
    } else {
        std::printf("memory %s: not told by this system\n", when);
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the list runs for input: read, planned, then its command line.
int print_command(const std::u16string& input, const std::optional<Codec>& codec) {
    const MediaInfo info = probe_file(get_prober_path(), input, nullptr).info;
    const FilePlan plan = list_plan(info, list_codec_for(codec, input), Sound::Standard, false);
    const auto command = build_command_line(input, proposed_output_path(input), info, plan);
    if (!command) {
        return 1;
    }
    for (const std::u16string& argument : split_command_line(*command)) {
        const std::string text = system_bytes_from_utf16(argument);
        std::fwrite(text.c_str(), 1, text.size() + 1, stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_for_child_processes();
    const auto options = parse(utf16_arguments(argc, argv));
    if (!options) {
        std::fprintf(
            stderr,
            "usage: %s [--transcoder PATH] [--jobs N] [--memory] read DIR\n"
            "       %s [--transcoder PATH] [--jobs N] [--memory] convert DIR [--codec NAME]\n"
            "       %s [--transcoder PATH] command INPUT [--codec NAME]\n",
            argv[0], argv[0], argv[0]);
        return 2;
    }
    set_transcoder_path(!options->transcoder.empty()
                            ? options->transcoder
                            : dir_of_path(executable_path()) +
                                  std::u16string(transcoder_relative_path()));
    if (options->mode == u"command") {
        return print_command(options->path, options->codec);
    }

    if (options->memory) {
        print_memory("at the start");
    }
    CountingObserver observer(options->memory);
    ListRunner runner(observer);
    runner.setFilesAtOnce(options->jobs);

    const auto read_start = std::chrono::steady_clock::now();
    const std::vector<std::u16string> inputs = movie_files({options->path}, false);
    observer.read.resize(inputs.size());
    if (!inputs.empty()) {
        runner.read(inputs);
        observer.waitForEnd();
    }
    const double read_seconds = seconds_since(read_start);
    const std::size_t files = inputs.size();
    int unreadable = 0;
    std::vector<PlannedFile> plan;
    for (std::size_t i = 0; i < files; ++i) {
        const MediaInfo& info = observer.read[i];
        unreadable += !info.opened;
        if (info.opened && needs_conversion(info)) {
            const std::u16string output = proposed_output_path(inputs[i]);
            plan.push_back(
                {static_cast<int>(i), inputs[i], info, output,
                 list_plan(info, list_codec_for(options->codec, inputs[i]), Sound::Standard, false),
                 path_entry_exists(output)});
        }
    }
    const int to_convert = static_cast<int>(plan.size());
    std::printf("files: %zu (%d to convert, %d unreadable)\n", files, to_convert, unreadable);
    std::printf("read time: %.3f s\n", read_seconds);
    if (files > 0) {
        std::printf("read per file: %.4f s\n", read_seconds / static_cast<double>(files));
    }
    if (options->memory) {
        print_memory("after reading");
    }
    if (options->mode == u"read") {
        return 0;
    }

    const auto convert_start = std::chrono::steady_clock::now();
    runner.convert(std::move(plan));
    observer.waitForEnd();
    const double convert_seconds = seconds_since(convert_start);
    const int converted = observer.outcomes[static_cast<int>(FileOutcome::Converted)];
    const int failed = observer.outcomes[static_cast<int>(FileOutcome::Failed)];
    std::printf("summary: %d converted, %d skipped, %d could not be read, %d failed\n", converted,
                static_cast<int>(files) - converted - failed - unreadable, unreadable, failed);
    std::printf("wall time: %.3f s\n", convert_seconds);
    if (options->memory) {
        std::printf("memory while converting: most %lld kB as a file started\n",
                    static_cast<long long>(observer.mostWhileConverting));
        print_memory("at the end");
    }
    return converted == to_convert ? 0 : 1;
}
