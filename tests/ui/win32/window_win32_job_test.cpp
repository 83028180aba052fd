// Whole runs through the Win32 window under Wine: the real bin\ffmpeg.exe on
// clips made at build time, and the fake transcoder where a run must hang;
// what Windows adds to a run: the keyboard, the taskbar button, the system's
// boxes and their loops. The runs' logic the window logic's tests check.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "sound_mix.h"
#include "transcoder_path.h"
#include "win32_clips.h"
#include "window_win32_fixture.h"

namespace tessarin::testing {
namespace {

constexpr char16_t kCompletion[] =
    u"Transcoding complete!\nPlease transfer the output video to Mirelo's Documents by "
    u"iTunes.\nDo you want to show the output video?";
constexpr char16_t kExitQuestion[] = u"Transcoding is in progress. Do you want to exit?";

class Win32WindowJobTest : public Win32WindowTest {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder =
            from_wide(temp, wcslen(temp)) + u"tessarin-window-win32-" +
            narrow_to_u16(std::string(test->name()) + "-" + std::to_string(GetCurrentProcessId()));
        // Wine reuses process ids: a folder of an earlier run may be there.
        remove_folder(m_folder);
        CreateDirectoryW(reinterpret_cast<const wchar_t*>(m_folder.c_str()), nullptr);
        set_transcoder_path(ffmpeg_path());
        Win32WindowTest::SetUp();
    }
    void TearDown() override {
        Win32WindowTest::TearDown();
        SetEnvironmentVariableW(L"FAKE_TRANSCODER_STEPS", nullptr);
        remove_folder(m_folder);
    }
    static void remove_folder(const std::u16string& folder) {
        WIN32_FIND_DATAW found{};
        const std::u16string pattern = folder + u"\\*";
        HANDLE search = FindFirstFileW(reinterpret_cast<const wchar_t*>(pattern.c_str()), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::u16string path =
                    folder + u"\\" + from_wide(found.cFileName, wcslen(found.cFileName));
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()));
    }
    static std::u16string narrow_to_u16(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }

    // The fake stands in for ffmpeg.exe behind the same command line.
    void useHangingFake() {
        m_pidFile = m_folder + u"\\pid";
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_pidFile.c_str()));
        set_transcoder_path(program_folder() + u"\\fake_transcoder.exe");
        set_prober_path(program_folder() + u"\\fake_prober.exe");
        const std::string steps =
            "pid|" + narrow(m_pidFile) + "|out|frame=  1 fps= 12 time=00:00:01.00\\r|hang";
        SetEnvironmentVariableA("FAKE_TRANSCODER_STEPS", steps.c_str());
    }
    DWORD fakePid() {
        DWORD pid = 0;
        pumpUntil([&] {
            std::ifstream file(narrow(m_pidFile));
            return bool(file >> pid);
        });
        return pid;
    }
    static bool processGone(DWORD pid) {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (process == nullptr)
            return true;
        // Terminating is asynchronous: allow it a generous moment.
        const bool gone = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
        CloseHandle(process);
        return gone;
    }
    int count(unsigned message) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), message));
    }

    std::u16string m_folder;
    std::u16string m_pidFile;
};

// Each sound through the shipped ffmpeg.exe, which has Clear dialogue's
// filters: the run completes, and Clear dialogue's audio is not FFmpeg's own
// fold. The run is drawn in the real controls: the bar full at the end, the
// last texts left in them, all three hidden.
TEST_F(Win32WindowJobTest, EachSoundConvertsARealClip) {
    std::vector<std::string> audio;
    for (const SoundRow& row : kSoundTable) {
        SCOPED_TRACE(row.name);
        prompts.messages.clear();
        messages.clear();
        const std::u16string input =
            m_folder + u"\\" + narrow_to_u16(std::string(row.name)) + u".mkv";
        make_clip(input);
        chooseInput(input);
        chooseSound(row.sound);
        const std::u16string output = text(IDC_OUTPUT_VIDEO);
        prompts.answers = {IDNO};
        click(IDC_TRANSCODE);
        pumpUntil([this] { return finished(); });

        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, kCompletion);
        EXPECT_GT(count(WM_JOB_PROGRESS), 0);
        EXPECT_FALSE(visible(IDC_PROGRESS));
        EXPECT_FALSE(visible(IDC_FPS_TEXT));
        EXPECT_FALSE(visible(IDC_TIME_LEFT));
        EXPECT_EQ(SendMessageW(item(IDC_PROGRESS), PBM_GETPOS, 0, 0), 100);
        EXPECT_NE(text(IDC_FPS_TEXT).find(u" fps"), std::u16string::npos);
        EXPECT_NE(text(IDC_TIME_LEFT).find(u"remaining"), std::u16string::npos);
        EXPECT_NE(window_text(item(IDC_PROGRESS)).find(u" %"), std::u16string::npos);
        EXPECT_TRUE(enabled(IDC_TRANSCODE));
        EXPECT_EQ(stream_fields(output, u"a"), "codec_name=vorbis|channels=2");
        const std::string video = stream_fields(output, u"v");
        EXPECT_EQ(video.rfind("codec_name=", 0), 0u) << video;
        EXPECT_EQ(video, stream_fields(input, u"v"));
        // The shipped ffmpeg.exe has no hashing muxer; ffprobe.exe hashes the packets.
        DWORD status = 0xDEADBEEF;  // kept when ffprobe.exe does not start
        audio.push_back(run(quoted(program_folder() + u"\\bin\\ffprobe.exe") +
                                u" -v error -select_streams a:0 -show_packets -show_data_hash MD5"
                                u" -show_entries packet=data_hash -of csv=p=0 " +
                                quoted(output),
                            &status));
        EXPECT_EQ(audio.back().rfind("MD5:", 0), 0u)
            << "status " << std::hex << status << ": " << audio.back();
    }
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_NE(audio[0], audio[1]);
}

// Transcode has the focus when it is pressed and is disabled at once; the
// keyboard must still reach the dialog, as a key reaches the focus window.
TEST_F(Win32WindowJobTest, EscapeFromTheFocusDuringARunAsksTheCloseQuestion) {
    useHangingFake();
    chooseInput(m_folder + u"\\in.mkv");
    SetFocus(item(IDC_TRANSCODE));
    ASSERT_EQ(GetFocus(), item(IDC_TRANSCODE));
    click(IDC_TRANSCODE);
    fakePid();
    pumpUntil([this] { return m_window->logic().isBusy() && !enabled(IDC_TRANSCODE); });

    HWND focus = GetFocus();
    EXPECT_EQ(focus, item(IDC_STOP));
    ASSERT_NE(focus, nullptr);
    prompts.answers = {IDNO};
    PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW(focus, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001));
    pumpPending();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kExitQuestion);
    EXPECT_FALSE(m_window->ended());
    EXPECT_TRUE(m_window->logic().isBusy());
}

// What the shell's taskbar button is told about runs of the fake transcoder.
class Win32TaskbarTest : public Win32WindowJobTest {
protected:
    // The shell's word that the window's button exists.
    void buttonCreated() {
        SendMessageW(dialog(), RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    }
    // Starts a run of whichever transcoder is set, on a fresh output. Not by
    // clicks: a click focuses the button and so brings the window to the front.
    void startRun() {
        DeleteFileW(reinterpret_cast<const wchar_t*>((m_folder + u"\\[Mirelo]in.mkv").c_str()));
        messages.clear();
        m_window->logic().ChooseInput(m_folder + u"\\in.mkv");
        m_window->logic().OnTranscode();
    }
    // Runs the fake with these steps to the end; the final question gets No.
    // The stand-in prober reads the input and the output alike: ten seconds,
    // no streams, so the output check passes.
    void runFake(const std::string& steps) {
        set_transcoder_path(program_folder() + u"\\fake_transcoder.exe");
        set_prober_path(program_folder() + u"\\fake_prober.exe");
        SetEnvironmentVariableA("FAKE_TRANSCODER_STEPS", steps.c_str());
        startRun();
        pumpUntil([this] { return finished(); });
    }
    // Another program's window in front, or the window itself.
    void putInFront(bool ours) {
        if (ours) {
            SetForegroundWindow(dialog());
            pumpUntil([this] { return GetForegroundWindow() == dialog(); });
            return;
        }
        if (m_other == nullptr) {
            m_other =
                CreateWindowExW(0, L"STATIC", L"Another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        }
        SetForegroundWindow(m_other);
        pumpUntil([this] { return GetForegroundWindow() == m_other; });
    }
    void TearDown() override {
        if (m_other != nullptr) {
            DestroyWindow(m_other);
        }
        Win32WindowJobTest::TearDown();
    }
    // The calls without the progress ones.
    std::vector<std::string> withoutProgress() const {
        std::vector<std::string> calls;
        for (const std::string& call : taskbar.calls) {
            if (call.rfind("progress", 0) != 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    HWND m_other = nullptr;
};

TEST_F(Win32TaskbarTest, ProgressFollowsTheBarOnceTheButtonExistsAndClearsAtTheEnd) {
    putInFront(true);
    runFake("exit|0");
    EXPECT_TRUE(taskbar.calls.empty()) << "told before the shell made the button";

    buttonCreated();
    std::string steps = "err|  Duration: 00:00:10.00, start: 0.0\\n";
    for (int second = 1; second <= 10; ++second) {
        steps += "|sleep|20|out|frame= 1 fps= 30 q=-1.0 size= 1kB time=00:00:" +
                 std::string(second < 10 ? "0" : "") + std::to_string(second) +
                 ".00 bitrate= 1.0kbits/s\\r";
    }
    runFake(steps + "|exit|0");
    ASSERT_GE(taskbar.calls.size(), 4u);
    EXPECT_EQ(taskbar.calls[0], "created");
    EXPECT_EQ(taskbar.calls[1], "progress 0/100");
    EXPECT_EQ(taskbar.calls.back(), "clear");
    int previous = 0;
    for (std::size_t i = 2; i + 1 < taskbar.calls.size(); ++i) {
        int done = -1;
        ASSERT_EQ(std::sscanf(taskbar.calls[i].c_str(), "progress %d/100", &done), 1)
            << taskbar.calls[i];
        EXPECT_GT(done, previous);
        EXPECT_LE(done, 100);
        previous = done;
    }
    EXPECT_GE(previous, 90);
    for (HWND window : taskbar.windows) {
        EXPECT_EQ(window, dialog());
    }
}

TEST_F(Win32TaskbarTest, AFailedRunShowsTheErrorUntilItsMessageIsClosed) {
    putInFront(true);
    buttonCreated();
    std::vector<std::string> while_open;
    prompts.whileAsking = [&] { while_open = taskbar.calls; };
    runFake("out|frame= 1 fps= 30 time=00:00:01.00\\r|exit|7");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kJobFailureMessage);
    ASSERT_FALSE(while_open.empty());
    EXPECT_EQ(while_open.back(), "error");
    EXPECT_EQ(taskbar.calls.back(), "clear");

    // The next run starts afresh.
    runFake("exit|0");
    EXPECT_EQ(withoutProgress(), (std::vector<std::string>{"created", "error", "clear", "clear"}));
}

// The button flashes when a run ends behind another window, before the
// window's own box opens; never for a run the user stopped.
TEST_F(Win32TaskbarTest, ARunThatEndsBehindAnotherWindowFlashesTheButton) {
    buttonCreated();
    const struct {
        const char* steps;  // nullptr: a run stopped by Cancel
        bool ours_in_front;
        bool flashes;
    } cases[] = {
        {"exit|0", false, true}, {"exit|7", false, true}, {nullptr, false, false},
        {"exit|0", true, false}, {"exit|7", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.steps ? c.steps : "stopped") +
                     (c.ours_in_front ? ", in front" : ", behind"));
        taskbar.calls.clear();
        prompts.messages.clear();
        bool flashed_before_box = false;
        prompts.whileAsking = [&] {
            flashed_before_box = !taskbar.calls.empty() && taskbar.calls.back() == "flash";
        };
        if (c.steps != nullptr) {
            putInFront(c.ours_in_front);
            runFake(c.steps);
            EXPECT_EQ(flashed_before_box, c.flashes);
        } else {
            useHangingFake();
            startRun();
            pumpUntil([this] { return m_window->logic().isBusy(); });
            putInFront(c.ours_in_front);
            m_window->logic().OnStop();
            pumpUntil([this] { return finished(); });
            EXPECT_TRUE(prompts.messages.empty());
        }
        EXPECT_EQ(std::count(taskbar.calls.begin(), taskbar.calls.end(), "flash"),
                  c.flashes ? 1 : 0);
        EXPECT_EQ(std::count(taskbar.calls.begin(), taskbar.calls.end(), "clear"), 1);
    }
}

TEST_F(Win32TaskbarTest, ClosingTheWindowDuringARunClearsTheProgress) {
    buttonCreated();
    useHangingFake();
    startRun();
    pumpUntil([this] { return count(WM_JOB_PROGRESS) > 0; });
    EXPECT_EQ(taskbar.calls.back(), "progress 0/100");
    prompts.answers = {IDYES};
    SendMessageW(dialog(), WM_CLOSE, 0, 0);
    m_window.reset();  // what the end of the modal run does
    EXPECT_EQ(taskbar.calls.back(), "clear");
}

class Win32WindowModalLoopTest : public Win32WindowJobTest {
protected:
    void SetUp() override {
        m_realPrompts = true;
        Win32WindowJobTest::SetUp();
    }
};

// The window's own loop is not the only one that must serve the job: a
// message box runs its own, and progress keeps arriving behind it.
TEST_F(Win32WindowModalLoopTest, ProgressArrivesWhileTheExitQuestionIsOpen) {
    std::string steps = "pid|" + narrow(m_folder + u"\\pid");
    for (int i = 1; i <= 40; ++i)
        steps += "|out|frame=  " + std::to_string(i) + " fps= 12 time=00:00:01.00\\r|sleep|100";
    set_transcoder_path(program_folder() + u"\\fake_transcoder.exe");
    set_prober_path(program_folder() + u"\\fake_prober.exe");
    SetEnvironmentVariableA("FAKE_TRANSCODER_STEPS", (steps + "|hang").c_str());
    m_pidFile = m_folder + u"\\pid";
    SendMessageW(item(IDC_INPUT_VIDEO), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"in.mkv"));
    const std::u16string output = m_folder + u"\\[Mirelo]in.mkv";
    SendMessageW(item(IDC_OUTPUT_VIDEO), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(output.c_str())));
    EnableWindow(item(IDC_TRANSCODE), TRUE);
    click(IDC_TRANSCODE);
    const DWORD pid = fakePid();
    pumpUntil([this] { return count(WM_JOB_PROGRESS) > 0; });

    // While the box is open, a timer of this thread, served by the box's own
    // loop, watches for progress and then answers No.
    static int progress_when_opened;
    static int ticks;
    static HWND main_window;
    static const std::vector<unsigned>* seen;
    progress_when_opened = -1;
    ticks = 0;
    main_window = dialog();
    seen = &messages;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND box = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (window != main_window && std::wstring(name) == L"#32770" &&
                    IsWindowVisible(window)) {
                    *reinterpret_cast<HWND*>(found) = window;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&box));
        if (box == nullptr)
            return;
        const int progress =
            static_cast<int>(std::count(seen->begin(), seen->end(), WM_JOB_PROGRESS));
        if (progress_when_opened < 0)
            progress_when_opened = progress;
        if (progress > progress_when_opened + 2 || ++ticks > 400)
            PostMessageW(box, WM_COMMAND, IDNO, 0);
    });
    SendMessageW(dialog(), WM_CLOSE, 0, 0);  // returns once the box is answered
    KillTimer(nullptr, timer);

    EXPECT_GE(progress_when_opened, 1);
    EXPECT_GT(count(WM_JOB_PROGRESS), progress_when_opened + 2);
    EXPECT_FALSE(m_window->ended());  // No: the run goes on
    EXPECT_TRUE(m_window->logic().isBusy());
    m_window.reset();
    EXPECT_TRUE(processGone(pid));
}

// The run ends while the exit question is open: the question goes, the
// completion question comes, and nothing is left to answer after it. The
// fake ends with status 0 when the test chooses.
TEST_F(Win32WindowModalLoopTest, TheEndOfTheRunWithdrawsThePendingExitQuestion) {
    useHangingFake();
    const std::u16string input = m_folder + u"\\in.mkv";
    const std::u16string output = m_folder + u"\\[Mirelo]in.mkv";
    SendMessageW(item(IDC_INPUT_VIDEO), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(input.c_str())));
    SendMessageW(item(IDC_OUTPUT_VIDEO), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(output.c_str())));
    EnableWindow(item(IDC_TRANSCODE), TRUE);
    click(IDC_TRANSCODE);
    const DWORD pid = fakePid();
    pumpUntil([this] { return m_window->logic().isBusy(); });

    bool ended = false;
    int completions = 0;
    bool exitShownOverCompletion = false;
    bool exitLeftOver = false;
    {
        ThreadTicker ticker([&] {
            HWND exit = shown_dialog(dialog(), kExitQuestion);
            if (HWND done = shown_dialog(dialog(), u"An error occurs while transcoding")) {
                exitShownOverCompletion = exitShownOverCompletion || exit != nullptr;
                ++completions;
                SendMessageW(done, WM_COMMAND, IDOK, 0);
            } else if (exit != nullptr && completions > 0) {
                exitLeftOver = true;
                SendMessageW(exit, WM_COMMAND, IDNO, 0);
            } else if (exit != nullptr && !std::exchange(ended, true)) {
                // A failure: an exit 0 would have the output checked, by a
                // fake that hangs again.
                HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
                TerminateProcess(process, 7);
                CloseHandle(process);
            }
        });
        SendMessageW(dialog(), WM_CLOSE, 0, 0);  // returns once the exit question has gone
        pumpUntil([this] { return finished() && shown_dialog(dialog()) == nullptr; });
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(exitShownOverCompletion);
    EXPECT_FALSE(exitLeftOver);
    EXPECT_FALSE(m_window->ended());
    EXPECT_FALSE(m_window->logic().isBusy());
}

}  // namespace
}  // namespace tessarin::testing
