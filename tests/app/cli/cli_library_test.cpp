// tessarin-cli with its library memory on disk: a second run reads nothing,
// a touched file is read again, two runs share it, and a run killed while it
// writes leaves it usable. The prober is a stand-in that counts its runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli_test_support.h"
#include "media_fixture.h"

extern char** environ;

namespace tessarin {
namespace {

using namespace tessarin::testing;
namespace fs = std::filesystem;

class CliLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = make_temp_folder("program");
        m_program = private_program(program, TESSARIN_FAKE_PROBER);
        m_count = program + "/readings";
        m_library = program + "/library.sqlite";
        setenv("FAKE_PROBER_COUNT", m_count.c_str(), 1);
        m_films = make_temp_folder("films");
    }
    void TearDown() override { unsetenv("FAKE_PROBER_COUNT"); }

    void makeFilms(int count) const {
        for (int i = 0; i < count; ++i) {
            std::ofstream(m_films + "/film" + std::to_string(i) + ".mkv") << i;
        }
    }

    std::vector<std::string> arguments() const {
        return {m_program, "--json", "--library", m_library, m_films};
    }

    // The files the prober read since the last call; its version asks aside.
    int takeReadings() const {
        std::ifstream file(m_count);
        int readings = 0;
        for (std::string line; std::getline(file, line);) {
            readings += line != "json";
        }
        fs::remove(m_count);
        return readings;
    }

    // Runs the program; its summary event.
    nlohmann::json run(std::vector<std::string> more = {}) const {
        std::vector<std::string> all = arguments();
        all.insert(all.end() - 1, more.begin(), more.end());
        const ProgramResult result = run_program(all);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        return nlohmann::json::parse(last_line(result.output));
    }

    std::string m_program;
    std::string m_count;
    std::string m_library;
    std::string m_films;
};

TEST_F(CliLibraryTest, ASecondRunReadsNothingAndATouchedFileIsReadAgain) {
    makeFilms(20);
    EXPECT_EQ(run().at("remembered"), 0);
    EXPECT_EQ(takeReadings(), 20);

    EXPECT_EQ(run().at("remembered"), 20);
    EXPECT_EQ(takeReadings(), 0);

    fs::last_write_time(m_films + "/film3.mkv",
                        fs::last_write_time(m_films + "/film3.mkv") + std::chrono::seconds(2));
    const nlohmann::json touched = run();
    EXPECT_EQ(touched.at("remembered"), 19);
    EXPECT_EQ(touched.at("text"),
              "0 converted, 20 skipped, 0 could not be read, 0 failed (19 remembered, not read "
              "again)");
    EXPECT_EQ(takeReadings(), 1);

    const ProgramResult without = run_program({m_program, "--json", "--no-library", m_films});
    EXPECT_EQ(nlohmann::json::parse(last_line(without.output)).at("remembered"), 0);
    EXPECT_EQ(takeReadings(), 20);
}

TEST_F(CliLibraryTest, AFileWhoseOutputExistsIsSkippedBeforeItIsRead) {
    makeFilms(3);
    std::ofstream(m_films + "/[Mirelo]film1.mkv") << "converted before";
    const ProgramResult result = run_program(arguments());
    EXPECT_EQ(takeReadings(), 2);
    bool skipped = false;
    for (const std::string& line : lines_of(result.output)) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event.at("event") == "planned" && event.at("input") == m_films + "/film1.mkv") {
            skipped = event.at("reason") == "the output exists" && event.at("action") == "skip";
        }
    }
    EXPECT_TRUE(skipped) << result.output;
    // Asked to overwrite, it reads the file; the others are remembered.
    EXPECT_EQ(run({"--existing", "overwrite"}).at("remembered"), 2);
    EXPECT_EQ(takeReadings(), 1);
}

TEST_F(CliLibraryTest, TwoRunsAtOnceShareIt) {
    makeFilms(60);
    nlohmann::json first;
    nlohmann::json second;
    std::thread other([&] { first = run(); });
    second = run();
    other.join();
    EXPECT_EQ(first.at("skipped"), 60);
    EXPECT_EQ(second.at("skipped"), 60);
    takeReadings();
    EXPECT_EQ(run().at("remembered"), 60);
    EXPECT_EQ(takeReadings(), 0);
    EXPECT_FALSE(fs::exists(m_library + ".damaged"));
}

TEST_F(CliLibraryTest, ARunKilledWhileItWritesLeavesItUsable) {
    constexpr int kFilms = 400;
    makeFilms(kFilms);
    std::vector<std::string> all = arguments();
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Killed once it has read a quarter, while the readings go on being kept.
    for (int polls = 0; polls < 6000; ++polls) {
        std::ifstream file(m_count);
        int lines = 0;
        for (std::string line; std::getline(file, line);) {
            ++lines;
        }
        if (lines >= kFilms / 4) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    const int readBeforeKill = takeReadings();

    const nlohmann::json summary = run();
    const int readAgain = takeReadings();
    EXPECT_FALSE(fs::exists(m_library + ".damaged"));
    EXPECT_GT(summary.at("remembered").get<int>(), kFilms / 4 - 10);
    EXPECT_LE(summary.at("remembered").get<int>(), readBeforeKill);
    EXPECT_EQ(summary.at("remembered").get<int>() + readAgain, kFilms);
}

}  // namespace
}  // namespace tessarin
