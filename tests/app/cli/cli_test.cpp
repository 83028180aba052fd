// tessarin-cli run as scripts and terminals run it: the built program on a
// folder of clips the real ffmpeg makes.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "media_fixture.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;
namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string last_line(const std::string& text) {
    const auto lines = lines_of(text);
    return lines.empty() ? std::string() : lines.back();
}

// The outputs, final or partial, in folder and below.
std::vector<std::string> outputs_in(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind("[Mirelo]", 0) == 0)
            found.push_back(fs::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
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

    ProgramResult cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), TESSARIN_CLI);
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
        const ProgramResult shown =
            run_in_terminal({TESSARIN_CLI, "-r", "--jobs", "2", m_folder}, environment);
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
    EXPECT_EQ(last_line(plain.output), "3 converted, 0 skipped, 0 could not be read, 0 failed");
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
