// Benchmark tool: runs one command through the engine's job, as the window
// does, so its cost can be compared with running the same command directly.
//   run_job PROGRAM [ARGS...]      the arguments, quoted, as the command
//   run_job [--transcoder PATH] [--force] [--sound NAME] --codec NAME INPUT OUTPUT
//       the window's command line for PATH (default: the transcoder in bin/
//       beside run_job), refused as the window refuses it unless --force,
//       then the window's check of the output; --sound: standard (the
//       default) or clear-dialogue
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_line.h"
#include "container_table.h"
#include "conversion_run.h"
#include "job_run.h"
#include "output_check.h"
#include "output_check_text.h"
#include "path_helpers.h"
#include "sound_mix.h"
#include "transcode_job.h"
#include "transcoder_location.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "utf16_arguments.h"

namespace {

// Exit status for an output that was refused without --force, apart from 1 for a failed job or
// check and 2 for wrong usage. In command mode the command's own exit code is passed on, so a 4
// there can be the command's.
constexpr int kRefusedStatus = 4;

// codec_mode tells which fields count: codec, sound, input and output when it is set, command when
// it is not.
struct Options {
    bool codec_mode = false;
    bool force = false;
    tessarin::Sound sound = tessarin::Sound::Standard;
    std::u16string transcoder;
    tessarin::Codec codec = tessarin::Codec::Vorbis;
    std::u16string input, output;
    std::vector<std::u16string> command;
};

// Reads this tool's options only up to the first argument that is not one of them, so a command
// keeps its own flags: in "run_job prog --force" the --force belongs to prog. What follows is
// either --codec with its three values or the whole command.
std::optional<Options> parse(const std::vector<std::u16string>& arguments) {
    Options options;
    std::size_t i = 1;
    for (; i < arguments.size(); ++i) {
        if (arguments[i] == u"--force") {
            options.force = true;
        } else if (arguments[i] == u"--transcoder" && i + 1 < arguments.size()) {
            options.transcoder = arguments[++i];
        } else if (arguments[i] == u"--sound" && i + 1 < arguments.size()) {
            const auto sound = tessarin::sound_named(tessarin::utf8_from_utf16(arguments[++i]));
            if (!sound) {
                return std::nullopt;
            }
            options.sound = *sound;
        } else {
            break;
        }
    }
    if (i < arguments.size() && arguments[i] == u"--codec") {
        // Exactly --codec, NAME, INPUT and OUTPUT must be left: with "--force" first, i is 2 and
        // the size has to be 6.
        if (arguments.size() - i != 4) {
            return std::nullopt;
        }
        const auto codec = tessarin::codec_named(arguments[i + 1]);
        if (!codec) {
            return std::nullopt;
        }
        options.codec_mode = true;
        options.codec = *codec;
        options.input = arguments[i + 2];
        options.output = arguments[i + 3];
        return options;
    }
    // Nothing left to run is a usage error, and so is an option that only means something with
    // --codec. "--sound standard" passes, as it equals the default.
    if (i == arguments.size() || options.force || !options.transcoder.empty() ||
        options.sound != tessarin::Sound::Standard) {
        return std::nullopt;
    }
    options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    return options;
}

// Counts one output line; the context is the counter that main() passes as &lines and prints after
// the run.
int count_line(tessarin::TranscodeJob* job) {
    ++*static_cast<std::uint64_t*>(job->callback_context);
    return 0;
}

// Empty means that the job could not be created. A command that started and then failed still
// gives a result, with its exit code. Without a counter no callback is set.
std::optional<tessarin::JobRun> run(const std::u16string& command, double duration,
                                    std::uint64_t* lines) {
    tessarin::JobRun result = tessarin::run_transcoder(
        command, lines != nullptr ? count_line : nullptr, lines, duration, nullptr);
    if (!result.created) {
        return std::nullopt;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessarin;
    prepare_for_child_processes();
    const auto options = parse(utf16_arguments(argc, argv));
    if (!options) {
        std::fprintf(
            stderr,
            "usage: %s PROGRAM [ARGS...]\n"
            "       %s [--transcoder PATH] [--force] [--sound NAME] --codec NAME INPUT OUTPUT\n",
            argv[0], argv[0]);
        return 2;
    }
    std::optional<std::u16string> command;
    // In command mode both keep their defaults, and the run gets the default duration of input.
    MediaInfo input;
    FilePlan plan;
    if (options->codec_mode) {
        set_transcoder_path(!options->transcoder.empty()
                                ? options->transcoder
                                : dir_of_path(executable_path()) +
                                      std::u16string(transcoder_relative_path()));
        // The refusal is printed even with --force, which only keeps the program from stopping
        // here.
        if (const auto refusal = container_refusal(options->codec, options->output)) {
            std::printf("refused: %s\n", utf8_from_utf16(*refusal).c_str());
            if (!options->force) {
                return kRefusedStatus;
            }
        }
        // The window reads its input first, as the check needs it.
        input = probe_file(get_prober_path(), options->input, nullptr).info;
        // The same input and plan serve the conversion and later the check, so the output is
        // judged against what was asked for.
        plan = window_plan(input, options->codec, options->sound);
    } else {
        // If no command line comes back, neither branch below runs, result stays empty and the
        // program ends with "cannot create the job".
        command = join_command_line(options->command);
    }

    std::uint64_t lines = 0;
    // Started after probing and planning, so the wall time covers the run alone.
    const auto start = std::chrono::steady_clock::now();
    std::optional<JobRun> result;
    if (options->codec_mode) {
        // The window's run: its covers copied out and in again.
        result = run_conversion(options->input, options->output, input, plan, count_line, &lines,
                                nullptr);
        // A job that was not created is turned into an empty result, as run() does, so one test
        // below covers both modes.
        if (!result->created) {
            result.reset();
        }
    } else if (command) {
        result = run(*command, input.duration, &lines);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!result) {
        std::fprintf(stderr, "cannot create the job\n");
        return 1;
    }
    std::printf("lines: %llu\n", static_cast<unsigned long long>(lines));
    std::printf("exit code: %u\n", static_cast<unsigned>(result->exit_code));
    std::printf("wall time: %.3f s\n", elapsed.count());
    // A plain command ends here with its own exit code, whatever it is; a conversion goes on to
    // the check only after exit code 0.
    if (!options->codec_mode || result->exit_code != 0) {
        return static_cast<int>(result->exit_code);
    }

    // The window's check, timed on its own.
    const auto check_start = std::chrono::steady_clock::now();
    const OutputCheck check =
        check_output(get_prober_path(), input, plan, options->output, nullptr);
    const std::chrono::duration<double> check_elapsed =
        std::chrono::steady_clock::now() - check_start;
    const OutputJudgement& judgement = check.judgement;
    std::printf("check time: %.3f s\n", check_elapsed.count());
    // A transcoder that exited with 0 can still fail here, and the program then returns 1.
    if (judgement.verdict != OutputVerdict::Complete) {
        std::printf("check: failed: %s\n",
                    utf8_from_utf16(output_check_message(judgement, options->codec)).c_str());
        return 1;
    }
    std::printf("check: complete\n");
    return 0;
}
