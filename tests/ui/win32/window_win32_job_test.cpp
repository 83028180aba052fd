// Whole runs through the Win32 window under Wine: the real bin\ffmpeg.exe on
// clips made at build time, and the fake transcoder where a run must hang.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <fstream>
#include <utility>

#include "codec_table.h"
#include "transcoder_path.h"
#include "window_win32_fixture.h"

namespace tessarin::testing {
namespace {

constexpr char16_t kCompletion[] =
    u"Transcoding complete!\nPlease transfer the output video to Mirelo's Documents by "
    u"iTunes.\nDo you want to show the output video?";
constexpr char16_t kExitQuestion[] = u"Transcoding is in progress. Do you want to exit?";

std::u16string program_folder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string folder = from_wide(path, length);
    return folder.substr(0, folder.find_last_of(u'\\'));
}

std::u16string ffmpeg_path() {
    return program_folder() + u"\\bin\\ffmpeg.exe";
}

std::string narrow(const std::u16string& text) {
    std::string result;
    for (const char16_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// Runs a command line to its end; its standard output and error, joined.
std::string run(const std::u16string& command_line, DWORD* exit_code = nullptr) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    CreatePipe(&read_end, &write_end, &inherit, 0);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    std::wstring command(command_line.begin(), command_line.end());
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(write_end);
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (started && ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(read_end);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        if (exit_code)
            GetExitCodeProcess(process.hProcess, exit_code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return output;
}

std::u16string quoted(const std::u16string& text) {
    return u"\"" + text + u"\"";
}

// A short clip of H.264 (MPEG-2 in a VOB) and AC3 5.1, made by the Linux
// ffmpeg at build time: the shipped ffmpeg.exe has neither generators nor
// video encoders.
void make_clip(const std::u16string& path) {
    const std::u16string extension = path.substr(path.find_last_of(u'.'));
    const std::u16string clip = program_folder() + u"\\test-clips\\clip" + extension;
    ASSERT_TRUE(CopyFileW(reinterpret_cast<const wchar_t*>(clip.c_str()),
                          reinterpret_cast<const wchar_t*>(path.c_str()), FALSE))
        << narrow(clip);
}

// "Audio: vorbis, 48000 Hz, stereo, fltp" or "Video: h264 (Constrained
// Baseline), ..." from FFmpeg's description of a file.
std::string stream_description(const std::u16string& path, const char* kind) {
    const std::string output = run(quoted(ffmpeg_path()) + u" -hide_banner -i " + quoted(path));
    const std::size_t start = output.find(kind);
    return start == std::string::npos ? output
                                      : output.substr(start, output.find('\n', start) - start);
}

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

TEST_F(Win32WindowJobTest, EachDefaultCodecConvertsARealClip) {
    struct Case {
        const char16_t* file;
        int codec;  // -1: the proposed one
        const char* expected_audio;
    };
    const Case cases[] = {
        {u"movie one.mkv", -1, "Audio: vorbis"},
        {u"movie.mp4", -1, "Audio: aac"},
        {u"movie.vob", -1, "Audio: mp2"},
        {u"flac.mkv", kCodecFlac, "Audio: flac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.file));
        messages.clear();
        prompts.messages.clear();
        prompts.shownInFolder.clear();
        const std::u16string input = m_folder + u"\\" + c.file;
        make_clip(input);
        chooseInput(input);
        if (c.codec >= 0)
            chooseCodec(c.codec);
        const std::u16string output = text(IDC_OUTPUT_VIDEO);
        prompts.answers = {IDYES};
        click(IDC_TRANSCODE);
        pumpUntil([this] { return finished(); });

        ASSERT_GE(messages.size(), 4u);
        EXPECT_EQ(messages.front(), WM_JOB_STARTED);
        EXPECT_EQ(messages[messages.size() - 2], WM_JOB_ENDED);
        EXPECT_GT(count(WM_JOB_PROGRESS), 0);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, kCompletion);
        EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::YesNo);
        EXPECT_EQ(prompts.shownInFolder, std::vector<std::u16string>{output});
        // The display went away full; its last texts stay in the controls.
        EXPECT_FALSE(visible(IDC_PROGRESS));
        EXPECT_FALSE(visible(IDC_FPS_TEXT));
        EXPECT_FALSE(visible(IDC_TIME_LEFT));
        EXPECT_EQ(SendMessageW(item(IDC_PROGRESS), PBM_GETPOS, 0, 0), 100);
        EXPECT_NE(text(IDC_FPS_TEXT).find(u" fps"), std::u16string::npos);
        EXPECT_NE(text(IDC_TIME_LEFT).find(u"remaining"), std::u16string::npos);
        EXPECT_NE(window_text(item(IDC_PROGRESS)).find(u" %"), std::u16string::npos);
        EXPECT_TRUE(enabled(IDC_TRANSCODE));

        const std::string audio = stream_description(output, "Audio: ");
        EXPECT_EQ(audio.rfind(c.expected_audio, 0), 0u) << audio;
        EXPECT_NE(audio.find("stereo"), std::string::npos) << audio;
        // The video as it came in; that the copy is bit for bit the same, the
        // windows_real_conversion test checks through the same engine and ffmpeg.exe.
        const std::string video = stream_description(output, "Video: ");
        EXPECT_EQ(video.rfind("Video: ", 0), 0u) << video;
        EXPECT_EQ(video, stream_description(input, "Video: "));
    }
}

// Another input chosen while a run goes on is for the next run; the end of
// this one shows the file this one wrote.
TEST_F(Win32WindowJobTest, TheEndOfARunShowsTheOutputItWrote) {
    const std::u16string first = m_folder + u"\\long.mkv";
    const std::u16string second = m_folder + u"\\my clip.mkv";
    make_clip(first);
    ASSERT_TRUE(CopyFileW(reinterpret_cast<const wchar_t*>(first.c_str()),
                          reinterpret_cast<const wchar_t*>(second.c_str()), FALSE));
    chooseInput(first);
    const std::u16string output = text(IDC_OUTPUT_VIDEO);
    bool chosen = false;
    m_window->logic().setMessageObserver([&](unsigned message) {
        messages.push_back(message);
        if (message == WM_JOB_PROGRESS && !std::exchange(chosen, true))
            chooseInput(second);
    });
    prompts.answers = {IDYES};
    click(IDC_TRANSCODE);
    pumpUntil([this] { return finished(); });

    EXPECT_TRUE(chosen);
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), m_folder + u"\\[Mirelo]my clip.mkv");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kCompletion);
    EXPECT_EQ(prompts.shownInFolder, std::vector<std::u16string>{output});
    const std::string audio = audio_description(output);
    EXPECT_EQ(audio.rfind("Audio: vorbis", 0), 0u) << audio;
    const std::u16string other = m_folder + u"\\[Mirelo]my clip.mkv";
    EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>(other.c_str())),
              INVALID_FILE_ATTRIBUTES);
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

TEST_F(Win32WindowJobTest, CancelStopsTheRunSilently) {
    useHangingFake();
    chooseInput(m_folder + u"\\in.mkv");
    click(IDC_TRANSCODE);
    const DWORD pid = fakePid();
    pumpUntil([this] { return count(WM_JOB_PROGRESS) > 0; });
    EXPECT_TRUE(visible(IDC_PROGRESS));
    EXPECT_NE(text(IDC_FPS_TEXT).find(u" fps"), std::u16string::npos);
    EXPECT_FALSE(enabled(IDC_TRANSCODE));

    click(IDC_STOP);
    pumpUntil([this] { return finished(); });
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(enabled(IDC_TRANSCODE));
    EXPECT_FALSE(visible(IDC_PROGRESS));
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(m_window->ended());
}

TEST_F(Win32WindowJobTest, ClosingDuringARunAsksFirst) {
    useHangingFake();
    chooseInput(m_folder + u"\\in.mkv");
    click(IDC_TRANSCODE);
    const DWORD pid = fakePid();
    pumpUntil([this] { return m_window->logic().isBusy(); });

    prompts.answers = {IDNO};
    SendMessageW(dialog(), WM_CLOSE, 0, 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kExitQuestion);
    EXPECT_FALSE(m_window->ended());
    // The run goes on: still busy, the transcoder still there.
    pumpPending();
    EXPECT_TRUE(m_window->logic().isBusy());
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(process);

    prompts.answers = {IDYES};
    SendMessageW(dialog(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_window->ended());
    EXPECT_EQ(m_window->result(), IDCANCEL);
    m_window.reset();  // what the end of the modal run does
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(prompts.messages.size(), 2u);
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
            if (HWND done = shown_dialog(dialog(), u"Transcoding complete!")) {
                exitShownOverCompletion = exitShownOverCompletion || exit != nullptr;
                ++completions;
                SendMessageW(done, WM_COMMAND, IDNO, 0);
            } else if (exit != nullptr && completions > 0) {
                exitLeftOver = true;
                SendMessageW(exit, WM_COMMAND, IDNO, 0);
            } else if (exit != nullptr && !std::exchange(ended, true)) {
                HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
                TerminateProcess(process, 0);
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
