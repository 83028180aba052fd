// How the transcoder's process lives and ends on POSIX systems.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_end_posix.h"
#include "exit_code.h"
#include "job_runner.h"
#include "media_fixture.h"
#include "transcode_job.h"

namespace tessarin {
namespace {

using testing::create_recording_job;
using testing::JobRecord;

const std::string kFake = TESSARIN_FAKE_TRANSCODER;

// Long enough that only a hang runs into it.
constexpr auto kHang = std::chrono::seconds(30);

pid_t read_pid(const std::string& path) {
    pid_t pid = 0;
    const auto give_up = std::chrono::steady_clock::now() + kHang;
    while (!(std::ifstream(path) >> pid) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
}

// A zombie counts as gone: it no longer runs.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_field, name, state;
    return stat >> pid_field >> name >> state && state != "Z";
}

// Whether any process of the group still runs (zombies do not).
bool group_running(pid_t group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t parent = 0;
        pid_t process_group = 0;
        if (fields >> state >> parent >> process_group && process_group == group && state != "Z") {
            return true;
        }
    }
    return false;
}

template <typename Predicate>
bool becomes_false_in_time(Predicate still) {
    const auto give_up = std::chrono::steady_clock::now() + kHang;
    while (still() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !still();
}

std::uint32_t run(const std::vector<std::string>& arguments) {
    return testing::run_to_exit_code(arguments);
}

TEST(ChildEnd, NeverConfusesASignalOrAnUnknownEndWithSuccessOrStop) {
    using Kind = ChildEnd::Kind;
    EXPECT_EQ(exit_code_of({Kind::Exited, 0, false}), 0u);
    EXPECT_EQ(exit_code_of({Kind::Exited, 255, false}), 255u);
    EXPECT_EQ(exit_code_of({Kind::Signalled, SIGKILL, true}), kStoppedExitCode);
    EXPECT_EQ(exit_code_of({Kind::Signalled, SIGKILL, false}), 128u + SIGKILL);
    EXPECT_EQ(exit_code_of({Kind::Exited, 9, true}), 9u);  // it ended by itself first
    EXPECT_EQ(exit_code_of({Kind::Unknown, 0, false}), kJobFailedExitCode);
    EXPECT_EQ(exit_code_of({Kind::Unknown, 0, true}), kStoppedExitCode);
}

TEST(ChildProcess, ASignalEndsTheJobWith128PlusItsNumber) {
    for (const int signal_number : {SIGSEGV, SIGTERM}) {
        EXPECT_EQ(run({kFake, "signal", std::to_string(signal_number)}),
                  128u + static_cast<std::uint32_t>(signal_number));
    }
}

TEST(ChildProcess, TerminateEndsTheWholeProcessGroup) {
    JobRecord record;
    TranscodeJob* job =
        create_recording_job({kFake, "out", "started\n", "grandchild", "hang"}, &record);
    ASSERT_NE(job, nullptr);
    transcode_job_start(job);
    testing::wait_until_launched(job);
    const auto group = static_cast<pid_t>(job->child.process());
    transcode_job_terminate(job);
    transcode_job_join(job);
    EXPECT_EQ(job->exit_code, kStoppedExitCode);
    EXPECT_TRUE(becomes_false_in_time([group] { return group_running(group); }));
    transcode_job_free(job);
}

// Only a job that asks for it (the main window's) ends the program; any
// other fails alone and keeps the system's cause.
TEST(ChildProcessDeathTest, AProgramThatCannotStartFailsTheJobOrEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = ::testing::TempDir() + "/no such ffmpeg";
    const struct {
        std::string program;
        int cause;
    } cases[] = {{missing, ENOENT}, {::testing::TempDir(), EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::u16string command = testing::command_of({c.program, "-i", "x"});
        EXPECT_EXIT(testing::run_with_launch_failure(command, LaunchFailure::Fatal),
                    ::testing::ExitedWithCode(255), "Cannot create transcoding process");
        const testing::LaunchOutcome failed =
            testing::run_with_launch_failure(command, LaunchFailure::FailJob);
        EXPECT_EQ(failed.exit_code, kJobFailedExitCode);
        EXPECT_TRUE(failed.launch_failed);
        EXPECT_EQ(failed.launch_error, static_cast<std::uint32_t>(c.cause));
    }
}

// With SIGCHLD ignored the kernel reaps the child and its status is lost; a
// lost status must not read as success.
TEST(ChildProcess, AStatusLostToAnIgnoredSigchldIsAFailure) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGCHLD, &ignore, &previous);
    const std::uint32_t exit_code = run({kFake, "exit", "7"});
    sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(exit_code, kJobFailedExitCode);
}

// A helper that left the transcoder's process group still holds the pipe.
TEST(ChildProcess, TheOutputEndsWithTheTranscoderThoughAHelperHoldsThePipe) {
    const std::string folder = testing::make_temp_folder("detach");
    struct Case {
        std::string helper_pid_file;
        std::vector<std::string> then;
        bool terminate;
        std::uint32_t exit_code;
    };
    const Case cases[] = {
        {folder + "/helper1", {"hang"}, true, kStoppedExitCode},
        {folder + "/helper2", {"exit", "0"}, false, 0},
    };
    for (const Case& c : cases) {
        // The line comes before the helper exists, so it is read for sure.
        std::vector<std::string> arguments{kFake, "out", "working\n", "detach", c.helper_pid_file};
        arguments.insert(arguments.end(), c.then.begin(), c.then.end());
        JobRecord record;
        TranscodeJob* job = create_recording_job(arguments, &record);
        ASSERT_NE(job, nullptr);
        transcode_job_start(job);
        const pid_t helper = read_pid(c.helper_pid_file);
        ASSERT_GT(helper, 0);
        if (c.terminate) {
            transcode_job_terminate(job);
        }
        auto joined = std::async(std::launch::async, [job] { transcode_job_join(job); });
        const bool ended = joined.wait_for(kHang) == std::future_status::ready;
        kill(helper, SIGKILL);  // lets a hung reader go, so the test ends
        joined.wait();
        EXPECT_TRUE(ended) << c.then[0];
        EXPECT_EQ(job->exit_code, c.exit_code);
        EXPECT_EQ(record.samples.size(), 1u);
        transcode_job_free(job);
    }
}

// Tessarin killed outright, with no chance to clean up: its transcoder dies too.
TEST(ChildProcess, TheTranscoderDiesWithItsParent) {
    const std::string pid_file = testing::make_temp_folder("orphan") + "/pid";
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        run({kFake, "pidfile", pid_file, "hang"});
        _exit(0);
    }
    const pid_t transcoder = read_pid(pid_file);
    ASSERT_GT(transcoder, 0);
    EXPECT_TRUE(running(transcoder));
    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    EXPECT_TRUE(becomes_false_in_time([transcoder] { return running(transcoder); }));
    if (running(transcoder)) {
        kill(transcoder, SIGKILL);
    }
}

}  // namespace
}  // namespace tessarin
