// tessarin-cli run as scripts and terminals run it: the built program on a
// folder of clips the real ffmpeg makes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli_test_support.h"
#include "ending_observer.h"
#include "job_run.h"
#include "list_runner.h"
#include "media_fixture.h"
#include "output_name.h"
#include "transcoder_path.h"
#include "utf16.h"

extern char** environ;

namespace tessarin {
namespace {

using namespace tessarin::testing;
namespace fs = std::filesystem;

// The outputs, final or partial, in folder and below.
std::vector<std::string> outputs_in(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind("[Mirelo]", 0) == 0 ||
            !partial_of_run_file(entry.path().filename().u16string()).empty())
            found.push_back(fs::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
}

// Every name in folder, hidden ones too.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The processes whose command line names path.
std::vector<std::string> processes_naming(const std::string& path) {
    std::vector<std::string> found;
    for (const auto& process : fs::directory_iterator("/proc")) {
        std::ifstream file(process.path() / "cmdline");
        const std::string command((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
        if (command.find(path) != std::string::npos)
            found.push_back(process.path().filename());
    }
    return found;
}

// Runs program with its standard output piped into reader's standard input,
// as a shell's "program | reader" does; the program's exit status, a death
// by a signal as 128 + its number.
int run_into(const std::vector<std::string>& program, const std::vector<std::string>& reader) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const auto spawn = [](const std::vector<std::string>& arguments, int in, int out) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (in < 0)
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, in, 0);
        if (out < 0)
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, out, 1);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    const pid_t writer = spawn(program, -1, fds[1]);
    const pid_t read_by = spawn(reader, fds[0], -1);
    close(fds[0]);
    close(fds[1]);
    int status = 0;
    while (waitpid(read_by, &status, 0) < 0 && errno == EINTR) {
    }
    while (waitpid(writer, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program with its output on a pseudo-terminal of the given width;
// returns what the terminal received and the exit status.
ProgramResult run_in_terminal(const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment) {
    int master = -1;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramResult result{-1, {}};
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)  // EIO once the program has closed the terminal
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = make_movie_folder("films"); }

    // Each run reads its files: these tests are about what one run says, and
    // run several over the same files; the library memory has its own.
    ProgramResult cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {TESSARIN_CLI, "--no-library"});
        return run_program(arguments);
    }

    std::string m_folder;  // ac3.mkv, aac.mp4, noise.mkv, sub/eac3.mp4
};

TEST_F(CliTest, ExitStatusAndSummaryForEachKindOfRun) {
    const std::string good = make_temp_folder("good");
    make_clip(good + "/ac3.mkv");
    make_clip(good + "/eac3.mp4", "eac3");
    const std::string plays = make_temp_folder("plays");
    make_clip(plays + "/aac.mp4", "aac");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* summary;  // the last line printed; nullptr: none
    };
    const Case cases[] = {
        {{good}, 0, "2 converted, 0 skipped, 0 could not be read, 0 failed"},
        {{plays}, 0, "0 converted, 1 skipped, 0 could not be read, 0 failed"},
        {{"-r", m_folder}, 1, "2 converted, 1 skipped, 1 could not be read, 0 failed"},
        {{m_folder + "/none.mkv", plays},
         2,
         "0 converted, 1 skipped, 0 could not be read, 0 failed"},
        {{"--codec", "opus", good}, 2, nullptr},
        {{"--sound", "loud", good}, 2, nullptr},
        {{}, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.back());
        const ProgramResult result = cli(c.arguments);
        EXPECT_EQ(result.exit_code, c.status);
        if (c.summary != nullptr) {
            EXPECT_EQ(last_line(result.output), c.summary) << result.output;
        } else {
            EXPECT_EQ(result.output, "");
        }
    }
    EXPECT_EQ(outputs_in(good), (std::vector<std::string>{"[Mirelo]ac3.mkv", "[Mirelo]eac3.mp4"}));
    EXPECT_EQ(probe_audio(good + "/[Mirelo]eac3.mp4").codec, "aac");
    EXPECT_EQ(probe_audio(good + "/[Mirelo]ac3.mkv").codec, "vorbis");
    EXPECT_EQ(probe_audio(m_folder + "/sub/[Mirelo]eac3.mp4").channels, 2);
}

TEST_F(CliTest, ADryRunPrintsThePlanAndWritesNothing) {
    const ProgramResult result = cli({"--dry-run", "-r", "--codec", "flac", m_folder});
    EXPECT_EQ(result.exit_code, 1);  // noise.mkv cannot be read
    EXPECT_NE(result.output.find("would convert " + m_folder + "/ac3.mkv to " + m_folder +
                                 "/[Mirelo]ac3.mkv: AC3 5.1 → FLAC"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("skipped " + m_folder + "/aac.mp4: already plays"),
              std::string::npos);
    // FLAC does not go into the MP4 beside it: refused, so failed.
    EXPECT_EQ(last_line(result.output), "1 to convert, 1 skipped, 1 could not be read, 1 failed");
    EXPECT_EQ(outputs_in(m_folder), std::vector<std::string>{});
}

// The sound is part of the plan a dry run prints and the JSON carries; the
// run itself converts with it.
TEST_F(CliTest, TheSoundIsShownInTheDryRunAndTheJson) {
    const std::string input = m_folder + "/ac3.mkv";
    const ProgramResult dry = cli({"-n", "--sound", "clear-dialogue", input});
    EXPECT_EQ(dry.exit_code, 0);
    EXPECT_NE(dry.output.find("would convert " + input + " to " + m_folder +
                              "/[Mirelo]ac3.mkv: AC3 5.1 → VORBIS; sound: Clear dialogue\n"),
              std::string::npos)
        << dry.output;
    EXPECT_NE(cli({"-n", input}).output.find(": AC3 5.1 → VORBIS; sound: Standard\n"),
              std::string::npos);

    const ProgramResult run = cli({"--json", "--sound", "clear-dialogue", input});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const nlohmann::json planned = nlohmann::json::parse(lines_of(run.output).front());
    EXPECT_EQ(planned.at("event"), "planned");
    EXPECT_EQ(planned.at("sound"), "clear-dialogue");
    EXPECT_EQ(probe_audio(m_folder + "/[Mirelo]ac3.mkv").channels, 2);
}

TEST_F(CliTest, OutputFolderMirrorsTheSubfoldersAndExistingOutputsAreSkippedOrReplaced) {
    const std::string out = make_temp_folder("out");
    ASSERT_EQ(cli({"-r", "-o", out, m_folder}).exit_code, 1);
    EXPECT_EQ(outputs_in(out),
              (std::vector<std::string>{"[Mirelo]ac3.mkv", "sub/[Mirelo]eac3.mp4"}));
    EXPECT_EQ(outputs_in(m_folder), std::vector<std::string>{});

    const auto first = fs::last_write_time(out + "/[Mirelo]ac3.mkv");
    const ProgramResult skipped = cli({"-o", out, m_folder + "/ac3.mkv"});
    EXPECT_EQ(skipped.exit_code, 0);
    EXPECT_NE(skipped.output.find("skipped " + m_folder + "/ac3.mkv: the output exists"),
              std::string::npos);
    EXPECT_EQ(fs::last_write_time(out + "/[Mirelo]ac3.mkv"), first);

    const ProgramResult replaced =
        cli({"-o", out, "--existing", "overwrite", "--codec", "mp2", m_folder + "/ac3.mkv"});
    EXPECT_EQ(replaced.exit_code, 0);
    EXPECT_EQ(probe_audio(out + "/[Mirelo]ac3.mkv").codec, "mp2");
}

// Every line parses; each file's events come in order and the summary
// carries the exit status.
TEST_F(CliTest, JsonLinesParseBack) {
    const ProgramResult result = cli({"--json", "-r", m_folder});
    EXPECT_EQ(result.exit_code, 1);
    std::map<std::string, std::vector<std::string>> events;
    nlohmann::json summary;
    for (const std::string& line : lines_of(result.output)) {
        const nlohmann::json event = nlohmann::json::parse(line);
        const std::string name = event.at("event");
        if (name == "summary") {
            summary = event;
            continue;
        }
        const std::string input = fs::path(event.at("input").get<std::string>()).filename();
        if (name != "progress" || events[input].back() != "progress")
            events[input].push_back(name);
        if (name == "planned" && input == "noise.mkv") {
            EXPECT_EQ(event.at("action"), "unreadable");
        }
        if (name == "ended") {
            EXPECT_EQ(event.at("verdict"), "converted");
        }
    }
    using Events = std::vector<std::string>;
    EXPECT_EQ(events["ac3.mkv"], (Events{"planned", "started", "progress", "ended"}));
    EXPECT_EQ(events["aac.mp4"], (Events{"planned"}));
    EXPECT_EQ(summary.at("converted"), 2);
    EXPECT_EQ(summary.at("skipped"), 1);
    EXPECT_EQ(summary.at("could_not_be_read"), 1);
    EXPECT_EQ(summary.at("exit_status"), 1);
}

// Through a pipe: plain lines only. On a terminal: the display moves the
// cursor, in colour unless NO_COLOR says otherwise, and ends with the summary.
TEST_F(CliTest, PlainThroughAPipeLiveOnATerminal) {
    const ProgramResult piped = cli({"-r", m_folder});
    EXPECT_EQ(piped.output.find_first_of("\r\x1b"), std::string::npos) << piped.output;

    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        for (const char* made : {"/[Mirelo]ac3.mkv", "/sub/[Mirelo]eac3.mp4"})
            fs::remove(m_folder + made);
        std::map<std::string, std::string> environment = {{"TERM", "xterm"}};
        if (!colour)
            environment["NO_COLOR"] = "1";
        const ProgramResult shown = run_in_terminal(
            {TESSARIN_CLI, "--no-library", "-r", "--jobs", "2", m_folder}, environment);
        EXPECT_EQ(shown.exit_code, 1);
        EXPECT_NE(shown.output.find(" of 2 done"), std::string::npos) << shown.output;
        EXPECT_NE(shown.output.find("\x1b[J"), std::string::npos);
        EXPECT_EQ(shown.output.find("\x1b[32m") != std::string::npos, colour);
        EXPECT_NE(shown.output.find("2 converted, 1 skipped, 1 could not be read, 0 failed\r\n"),
                  std::string::npos);
    }
}

// Ctrl+C while two files convert: both stop, nothing is left running or
// named as an output, and the summary says so.
TEST_F(CliTest, AnInterruptionStopsEveryConversion) {
    const std::string folder = make_temp_folder("long");
    make_clip(folder + "/one.mkv", "ac3", 400);
    make_clip(folder + "/two.mkv", "ac3", 400);
    bool interrupted = false;
    const ProgramResult result = run_program(
        {TESSARIN_CLI, "--jobs", "2", folder}, [&](pid_t pid, const std::string& output) {
            std::size_t starts = 0;
            for (std::size_t at = output.find("converting "); at != std::string::npos;
                 at = output.find("converting ", at + 1))
                ++starts;
            if (!interrupted && starts == 2) {
                interrupted = true;
                kill(pid, SIGINT);
            }
        });
    const std::string& output = result.output;
    ASSERT_TRUE(interrupted) << output;
    // 130 is also what a death by SIGINT reads as; the summary shows it was handled.
    EXPECT_EQ(result.exit_code, 130);
    EXPECT_EQ(last_line(output),
              "0 converted, 0 skipped, 0 could not be read, 0 failed, 2 stopped");
    EXPECT_EQ(outputs_in(folder), std::vector<std::string>{});
    // No transcoder still works on these clips.
    for (const auto& process : fs::directory_iterator("/proc")) {
        std::ifstream file(process.path() / "cmdline");
        std::string command((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
        EXPECT_EQ(command.find(folder + "/one.mkv"), std::string::npos) << process.path();
    }
}

// FFmpeg gone from bin/ while three files convert one at a time: the one
// running converts, the two after it fail with the system's words, and the
// run ends with its summary.
TEST_F(CliTest, ATranscoderThatCannotStartFailsItsFileAndTheRunGoesOn) {
    const std::string program = private_program(make_temp_folder("program"));
    const std::string folder = make_temp_folder("three");
    make_clip(folder + "/a.mkv", "ac3", 120);
    make_clip(folder + "/b.mkv");
    make_clip(folder + "/c.mkv");
    bool removed = false;
    const ProgramResult result = run_program(
        {program, "--json", "--jobs", "1", folder}, [&](pid_t, const std::string& output) {
            if (!removed && output.find("\"event\":\"progress\"") != std::string::npos) {
                removed = true;
                fs::remove(fs::path(program).parent_path() / "bin" / "ffmpeg");
            }
        });
    ASSERT_TRUE(removed) << result.output;
    EXPECT_EQ(result.exit_code, 1) << result.output;
    std::map<std::string, std::pair<std::string, std::string>> ended;  // verdict, reason
    nlohmann::json summary;
    for (const std::string& line : lines_of(result.output)) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event.at("event") == "summary")
            summary = event;
        if (event.at("event") == "ended")
            ended[fs::path(event.at("input").get<std::string>()).filename()] = {
                event.at("verdict"), event.value("reason", "")};
    }
    using Ended = std::pair<std::string, std::string>;
    const Ended cannot_start{"failed", "cannot start FFmpeg: No such file or directory"};
    EXPECT_EQ(ended,
              (std::map<std::string, Ended>{
                  {"a.mkv", {"converted", ""}}, {"b.mkv", cannot_start}, {"c.mkv", cannot_start}}));
    EXPECT_EQ(summary.at("text"), "1 converted, 0 skipped, 0 could not be read, 2 failed");
    EXPECT_EQ(summary.at("exit_status"), 1);
    EXPECT_EQ(names_in(folder),
              (std::vector<std::string>{"[Mirelo]a.mkv", "a.mkv", "b.mkv", "c.mkv"}));
}

// "tessarin-cli --json DIR | head -n 1": the reader goes before the first
// file starts, or (grep) while two transcoders run. Either way the run stops
// as for SIGTERM, no transcoder outlives it, nothing is left behind, and it
// ends with 141.
TEST_F(CliTest, AReaderThatGoesAwayStopsTheRunAndLeavesNothing) {
    const std::string folder = make_temp_folder("read");
    make_clip(folder + "/one.mkv", "ac3", 300);
    make_clip(folder + "/two.mkv", "ac3", 300);
    const std::vector<std::vector<std::string>> readers = {
        {"head", "-n", "1"}, {"grep", "-m", "1", "-F", "\"event\":\"progress\""}};
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.front());
        EXPECT_EQ(run_into({TESSARIN_CLI, "--json", "--jobs", "2", folder}, reader), 141);
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"one.mkv", "two.mkv"}));
        EXPECT_EQ(processes_naming(folder + "/one.mkv"), std::vector<std::string>{});
        EXPECT_EQ(processes_naming(folder + "/two.mkv"), std::vector<std::string>{});
    }
}

// A run killed outright leaves its partial; the next run that writes to the
// folder removes it, and nothing else: not an input named like an old
// partial, not its output, not another hidden file.
TEST_F(CliTest, WhatAKilledRunLeftIsRemovedByTheNextRun) {
    const std::string folder = make_temp_folder("killed");
    make_clip(folder + "/long.mkv", "ac3", 300);
    make_clip(folder + "/x.part.mkv");
    fs::copy_file(folder + "/x.part.mkv", folder + "/y.part.mkv");
    fs::copy_file(folder + "/x.part.mkv", folder + "/[Mirelo]y.part.mkv");
    std::ofstream(folder + "/.hidden") << "mine";
    bool killed = false;
    run_program({TESSARIN_CLI, "--json", folder + "/long.mkv"},
                [&](pid_t pid, const std::string& output) {
                    if (!killed && output.find("\"event\":\"progress\"") != std::string::npos) {
                        killed = true;
                        kill(pid, SIGKILL);
                    }
                });
    ASSERT_TRUE(killed);
    // As before: the partial stays behind a run killed outright.
    std::vector<std::string> expected = {".[Mirelo]long.mkv.tessarin-partial",
                                         ".hidden",
                                         "[Mirelo]y.part.mkv",
                                         "long.mkv",
                                         "x.part.mkv",
                                         "y.part.mkv"};
    EXPECT_EQ(names_in(folder), expected);
    // And a cover copy whose partial is gone already.
    std::ofstream(folder + "/.[Mirelo]gone.mkv.tessarin-partial.cover1") << "cover";

    const ProgramResult next = cli({folder + "/x.part.mkv"});
    EXPECT_EQ(next.exit_code, 0) << next.output;
    expected.erase(expected.begin());
    expected.insert(expected.begin() + 1, "[Mirelo]x.part.mkv");
    EXPECT_EQ(names_in(folder), expected);
}

// One run converts a held input; a second run, another process, cleans the
// same folder meanwhile: it removes what a dead run left, never the first
// run's partial, which then becomes its output.
TEST_F(CliTest, TwoRunsAtOnceKeepEachOthersPartials) {
    set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
    set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
    const std::string source = make_temp_folder("source");
    make_clip(source + "/held.mkv");
    const MediaInfo media =
        probe_file(get_prober_path(), utf16_from_utf8(source + "/held.mkv"), nullptr).info;
    ASSERT_TRUE(media.opened);
    const std::string folder = make_temp_folder("shared");
    make_clip(folder + "/b.mkv");
    HeldClip held(folder + "/held.mkv", source + "/held.mkv");
    EndingObserver observer;
    ListRunner first(observer);
    first.convert({{0, utf16_from_utf8(folder + "/held.mkv"), media,
                    utf16_from_utf8(folder + "/[Mirelo]held.mkv"),
                    list_plan(media, Codec::Vorbis, Sound::Standard, false), false}});
    const std::string partial = folder + "/.[Mirelo]held.mkv.tessarin-partial";
    while (!fs::exists(partial))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // What a dead run left, made once the first run's own clean-up is done.
    for (const char* left :
         {"/.[Mirelo]dead.mkv.tessarin-partial", "/.[Mirelo]dead.mkv.tessarin-partial.cover1"})
        std::ofstream(folder + left) << "left";

    const ProgramResult second = cli({folder + "/b.mkv"});
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{".[Mirelo]held.mkv.tessarin-partial",
                                                          "[Mirelo]b.mkv", "b.mkv", "held.mkv"}));

    held.release();
    observer.waitForEnd();
    const FileOutcome outcome = observer.outcomes[0];
    const std::u16string reason = observer.wide_reasons[0];
    EXPECT_EQ(outcome, FileOutcome::Converted) << utf8_from_utf16(reason);
    EXPECT_EQ(names_in(folder),
              (std::vector<std::string>{"[Mirelo]b.mkv", "[Mirelo]held.mkv", "b.mkv", "held.mkv"}));
}

// Base64 as RFC 4648 has it, for the JSON's name bytes.
std::string from_base64(const std::string& text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        group = (group << 6) | static_cast<std::uint32_t>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return bytes;
}

// Names that are no UTF-8, or hold a newline or a terminal's escape sequence,
// in a folder and on the command line: each file gets its own verdict, its
// output is written beside it under the same bytes, every plain line is one
// line, and no name drives the terminal.
TEST(CliNames, AnyNameGetsItsOwnVerdictAndKeepsItsBytes) {
    const std::string folder = make_temp_folder("names");
    struct Name {
        std::string bytes;
        std::string shown;  // in plain lines
        std::string json;   // the JSON's readable "input", U+FFFD for a byte
    };
    const Name names[] = {
        {"Caf\xE9.mkv", "Caf\\xE9.mkv", "Caf\xEF\xBF\xBD.mkv"},
        {"two\nlines.mkv", "two\\nlines.mkv", "two\nlines.mkv"},
        // Would set a terminal's title.
        {"\x1B]0;owned\x07.mkv", "\\x1B]0;owned\\x07.mkv", "\x1B]0;owned\x07.mkv"},
    };
    for (const Name& name : names)
        make_clip(folder + "/" + name.bytes);
    auto cli = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), TESSARIN_CLI);
        return run_program(arguments);
    };
    auto expect_plain = [](const ProgramResult& result, std::size_t lines) {
        EXPECT_EQ(result.exit_code, 0) << result.output;
        EXPECT_EQ(lines_of(result.output).size(), lines) << result.output;
        EXPECT_EQ(result.output.find_first_of("\x1B\x07\xE9"), std::string::npos);
    };

    // Named on the command line as bytes, and found in the folder.
    const ProgramResult given = cli({"-n", folder + "/" + names[0].bytes});
    expect_plain(given, 2);
    EXPECT_NE(given.output.find("would convert " + folder + "/Caf\\xE9.mkv to " + folder +
                                "/[Mirelo]Caf\\xE9.mkv: AC3 5.1 → VORBIS"),
              std::string::npos)
        << given.output;
    const ProgramResult dry = cli({"-n", folder});
    expect_plain(dry, 4);
    const ProgramResult plain = cli({folder});
    expect_plain(plain, 7);  // converting and converted, each file, and the summary
    // The dry run's readings, recalled by each name's own bytes.
    EXPECT_EQ(last_line(plain.output),
              "3 converted, 0 skipped, 0 could not be read, 0 failed (3 remembered, not read "
              "again)");
    for (const Name& name : names) {
        SCOPED_TRACE(name.shown);
        const std::string in = folder + "/" + name.shown;
        const std::string out = folder + "/[Mirelo]" + name.shown;
        EXPECT_NE(dry.output.find("would convert " + in + " to " + out + ": "), std::string::npos);
        EXPECT_NE(plain.output.find("converted " + in + " to " + out + "\n"), std::string::npos);
        EXPECT_EQ(probe_audio(folder + "/[Mirelo]" + name.bytes).codec, "vorbis");
    }

    // Each JSON line parses; the bytes find the file again.
    const ProgramResult json = cli({"--json", "--existing", "overwrite", folder});
    EXPECT_EQ(json.exit_code, 0);
    std::map<std::string, std::string> verdicts;
    for (const std::string& line : lines_of(json.output)) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event.at("event") != "ended")
            continue;
        const std::string input = from_base64(event.at("input_bytes"));
        verdicts[input] = event.at("verdict");
        const auto name = std::find_if(std::begin(names), std::end(names), [&](const Name& n) {
            return folder + "/" + n.bytes == input;
        });
        ASSERT_NE(name, std::end(names)) << line;
        EXPECT_EQ(event.at("input"), folder + "/" + name->json);
        EXPECT_EQ(from_base64(event.at("output_bytes")), folder + "/[Mirelo]" + name->bytes);
    }
    EXPECT_EQ(verdicts.size(), 3u) << json.output;
    for (const auto& [input, verdict] : verdicts)
        EXPECT_EQ(verdict, "converted") << input;

    // The live display shows the names as the plain lines do.
    const ProgramResult shown =
        run_in_terminal({TESSARIN_CLI, "--existing", "overwrite", folder}, {{"TERM", "xterm"}});
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_NE(shown.output.find("[Mirelo]Caf\\xE9.mkv"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("\\x1B]0;owned\\x07.mkv"), std::string::npos);
    EXPECT_EQ(shown.output.find_first_of("\x07\xE9"), std::string::npos);
    EXPECT_EQ(shown.output.find("\x1B]"), std::string::npos);
}

#ifdef TESSARIN_PARALLEL
// GNU parallel, one file a job, "--sshlogin :" as a remote machine would run
// it: its job log keeps each file's exit status.
TEST_F(CliTest, GnuParallelLogsEachFilesStatus) {
    const std::string log = make_temp_folder("parallel") + "/jobs.log";
    const ProgramResult result =
        run_program({TESSARIN_PARALLEL, "--sshlogin", ":", "--joblog", log, "--jobs", "2",
                     TESSARIN_CLI, "--jobs", "1", ":::", m_folder + "/ac3.mkv",
                     m_folder + "/noise.mkv", m_folder + "/aac.mp4"});
    EXPECT_EQ(result.exit_code, 1);  // parallel: the number of failed jobs
    std::ifstream file(log);
    std::map<std::string, int> statuses;
    std::string line;
    std::getline(file, line);  // the header
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        ASSERT_GE(fields.size(), 9u) << line;
        statuses[fs::path(fields[8].substr(fields[8].rfind(' ') + 1)).filename()] =
            std::stoi(fields[6]);
    }
    EXPECT_EQ(statuses,
              (std::map<std::string, int>{{"ac3.mkv", 0}, {"noise.mkv", 1}, {"aac.mp4", 0}}));
}
#endif

}  // namespace
}  // namespace tessarin
