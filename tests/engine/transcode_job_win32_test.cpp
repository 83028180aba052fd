// What only Windows jobs have: CreateProcessW's whole command line, the
// job object, the full 32-bit exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "exit_code.h"
#include "job_runner.h"
#include "transcode_job.h"
#include "utf16.h"
#include "win32_test_support.h"

namespace tessarin {
namespace {

using testing::command_of;
using testing::fake_transcoder;
using testing::fake_transcoder_path;

// The fake transcoder at another path, given the steps.
std::u16string command_for(const std::u16string& program, std::vector<std::string> steps) {
    steps.insert(steps.begin(), utf8_from_utf16(program));
    return command_of(steps);
}

std::uint32_t run_to_the_end(const std::u16string& command) {
    return testing::run_to_exit_code(command);
}

// Fails only on a hang.
bool wait_for_file(const std::u16string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (GetFileAttributesW(testing::wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Sleep(10);
    }
    Sleep(50);  // the writer may still be writing
    return true;
}

// A C runtime's exit(-1) reaches the window as it is.
TEST(TranscodeJobWin32, HandsOverTheWholeExitCode) {
    EXPECT_EQ(run_to_the_end(command_of(fake_transcoder({"exit", "4294967295"}))), 0xFFFFFFFFu);
}

// The command line is the child's whole command line: nothing re-quotes or
// splits it on the way, whatever the paths hold.
TEST(TranscodeJobWin32, TheCommandLineReachesTheChildUnchanged) {
    const std::u16string folder =
        testing::make_temp_folder_w(u"Tessarin & Co ^ 100% \u00e9t\u00e9");
    const std::u16string program = folder + u"\\fake transcoder \u00fc.exe";
    ASSERT_TRUE(CopyFileW(testing::wide(fake_transcoder_path()).c_str(),
                          testing::wide(program).c_str(), FALSE));
    const std::u16string record = folder + u"\\command line.txt";
    const std::vector<std::string> arguments = {
        "C:\\Videos\\My Movie.mkv",
        "Tom & Jerry ^ 50% off %PATH%.mkv",
        "\xe6\x97\xa5\xe6\x9c\xac \xc3\x84rger \xf0\x9f\x8e\xac.mkv",  // CJK, umlaut, an emoji
        "C:\\Trailing\\",
        "C:\\Two trailing\\\\",
        "say \"hi\"",
        "",
    };
    std::vector<std::string> steps = {"cmdline", utf8_from_utf16(record)};
    steps.insert(steps.end(), arguments.begin(), arguments.end());
    const std::u16string command = command_for(program, steps);

    EXPECT_EQ(run_to_the_end(command), 0u);
    EXPECT_EQ(testing::read_file_utf8(record), utf8_from_utf16(command));
    const std::vector<std::u16string> received = split_command_line(command);
    ASSERT_EQ(received.size(), arguments.size() + 3);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        EXPECT_EQ(utf8_from_utf16(received[i + 3]), arguments[i]);
    }
}

// Killing or crashing the program that runs a job ends the transcoder too.
TEST(TranscodeJobWin32, TheTranscoderDiesWithItsParent) {
    const std::u16string folder = testing::make_temp_folder_w(u"orphan");
    const std::u16string transcoder_pid = folder + u"\\transcoder.pid";
    const std::u16string grandchild_pid = folder + u"\\grandchild.pid";
    const auto parent = [&] {
        TranscodeJob* job = transcode_job_create(
            command_of(fake_transcoder({"spawn", utf8_from_utf16(grandchild_pid), "pid",
                                        utf8_from_utf16(transcoder_pid), "hang"})),
            nullptr, nullptr);
        transcode_job_start(job);
        wait_for_file(transcoder_pid);
        wait_for_file(grandchild_pid);
        TerminateProcess(GetCurrentProcess(), 9);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(parent(), ::testing::ExitedWithCode(9), "");
    for (const std::u16string& pid_file : {transcoder_pid, grandchild_pid}) {
        ASSERT_TRUE(wait_for_file(pid_file));
        const DWORD pid = std::stoul(testing::read_file_utf8(pid_file));
        const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        if (process == nullptr)
            continue;  // already gone
        const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
        if (!ended)
            TerminateProcess(process, 1);
        CloseHandle(process);
        EXPECT_TRUE(ended) << "pid file " << utf8_from_utf16(pid_file);
    }
}

// Only a job that asks for it (the main window's) ends the program; any
// other fails alone and keeps the system's cause.
TEST(TranscodeJobDeathTest, AProgramThatCannotStartFailsTheJobOrEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::u16string folder = testing::make_temp_folder_w(u"missing");
    for (const std::u16string& program : {folder + u"\\no such ffmpeg.exe", folder}) {
        SCOPED_TRACE(utf8_from_utf16(program));
        const std::u16string command = command_for(program, {"-i", "x"});
        EXPECT_EXIT(testing::run_with_launch_failure(command, LaunchFailure::Fatal),
                    ::testing::ExitedWithCode(-1), "Cannot create transcoding process");
        const testing::LaunchOutcome failed =
            testing::run_with_launch_failure(command, LaunchFailure::FailJob);
        EXPECT_EQ(failed.exit_code, kJobFailedExitCode);
        EXPECT_TRUE(failed.launch_failed);
        EXPECT_NE(failed.launch_error, 0u);
    }
    EXPECT_EQ(testing::run_with_launch_failure(command_for(folder + u"\\no such ffmpeg.exe", {}),
                                               LaunchFailure::FailJob)
                  .launch_error,
              static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace tessarin
