// Start-up looks for bin\ffmpeg.exe and bin\ffprobe.exe beside the executable.
#include <gtest/gtest.h>
#include <windows.h>

#include "path_helpers.h"
#include "tessarin_app.h"
#include "transcoder_location.h"
#include "transcoder_path.h"
#include "win32_test_support.h"

namespace tessarin {
namespace {

// Thrown in place of ending the process, so that the test itself survives the exit and can check
// its status.
struct ExitRequested {
    int status;
};

// Stands in for the system during start-up: it supplies the executable's path, which decides where
// bin is looked for, and records messages and windows instead of showing them.
class RecordingPlatform : public StartUpPlatform {
public:
    explicit RecordingPlatform(std::u16string executable) : m_executable(std::move(executable)) {}
    std::u16string executablePath() override { return m_executable; }
    void fatalMessage(std::u16string_view text) override { messages.emplace_back(text); }
    // Throwing keeps the [[noreturn]] promise, since control never goes back to the caller.
    [[noreturn]] void exitProcess(int status) override { throw ExitRequested{status}; }
    int runMainWindow() override {
        ++windows;
        return 0;
    }

    std::vector<std::u16string> messages;
    int windows = 0;

private:
    std::u16string m_executable;
};

TEST(StartUp, FindsTheTranscoderBesideTheRunningExecutable) {
    // Uses the test's own executable, so a bin folder with both programs has to lie beside it.
    RecordingPlatform platform(executable_path());
    // False is the result on success too; that start-up went through shows in the window count and
    // the absence of messages.
    EXPECT_FALSE(CTessarinApp().InitInstance(platform));
    EXPECT_EQ(platform.windows, 1);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(get_transcoder_path(), testing::program_folder() + u"\\bin\\ffmpeg.exe");
    EXPECT_EQ(get_prober_path(), testing::program_folder() + u"\\bin\\ffprobe.exe");
}

TEST(StartUp, WithoutTheTranscoderShowsOnlyTheFatalMessageAndExitsWithOne) {
    const std::u16string folder = testing::make_temp_folder_w(u"app");
    RecordingPlatform platform(folder + u"\\tessarin.exe");
    try {
        CTessarinApp().InitInstance(platform);
        // Reached only if InitInstance came back without calling exitProcess.
        ADD_FAILURE() << "returned without a transcoder";
    } catch (const ExitRequested& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(platform.windows, 0);
    // Both programs are missing at this point, yet only ffmpeg.exe is reported: the first one
    // missing ends start-up.
    EXPECT_EQ(platform.messages,
              std::vector<std::u16string>{
                  u"Fatal error. \nCannot find ffmpeg.exe. Please re-install Tessarin."});

    // Any entry passes, even a folder of that name; then the prober is missing.
    ASSERT_TRUE(CreateDirectoryW(testing::wide(folder + u"\\bin").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(testing::wide(folder + u"\\bin\\ffmpeg.exe").c_str(), nullptr));
    // Drops the first run's message, so that the comparison below sees the second run's alone.
    platform.messages.clear();
    try {
        CTessarinApp().InitInstance(platform);
        ADD_FAILURE() << "returned without a prober";
    } catch (const ExitRequested& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(platform.messages,
              std::vector<std::u16string>{
                  u"Fatal error. \nCannot find ffprobe.exe. Please re-install Tessarin."});
    ASSERT_TRUE(
        CreateDirectoryW(testing::wide(folder + u"\\bin\\ffprobe.exe").c_str(), nullptr));
    // With both entries there the same platform gets through, and its window count goes from 0 to
    // 1.
    EXPECT_FALSE(CTessarinApp().InitInstance(platform));
    EXPECT_EQ(platform.windows, 1);
    // Read through a free function, so the path found outlives the temporary CTessarinApp.
    EXPECT_EQ(get_transcoder_path(), folder + u"\\bin\\ffmpeg.exe");
}

}  // namespace
}  // namespace tessarin
