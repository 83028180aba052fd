// Whole runs through the window: real ffmpeg where it can show the behaviour,
// the fake transcoder where a run must hang or print chosen lines.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "codec_table.h"
#include "media_fixture.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "window_fixture.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

constexpr char16_t kCompletion[] =
    u"Transcoding complete!\nPlease transfer the output video to Mirelo's Documents by "
    u"iTunes.\nDo you want to show the output video?";
constexpr char16_t kExitQuestion[] = u"Transcoding is in progress. Do you want to exit?";
constexpr char16_t kFailure[] =
    u"An error occurs while transcoding this video. \nPlease check the input/output path, or "
    u"select other audio codec and try again.";

class WindowJobTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        m_folder = make_temp_folder("job");
    }
    void TearDown() override { unsetenv("FAKE_TRANSCODER_STEPS"); }

    void onMessage(unsigned message) override {
        WindowTest::onMessage(message);
        if (message == WM_JOB_PROGRESS) {
            fpsBeforeProgress.push_back(text(IDC_FPS_TEXT));
            progressWasVisible = progressWasVisible || visible(IDC_PROGRESS);
            if (auto action = std::exchange(onFirstProgress, nullptr))
                action();
        }
    }

    // The fake stands in for ffmpeg behind the same command line.
    void useFake(const std::string& steps) {
        set_transcoder_path(utf16_from_utf8(TESSARIN_FAKE_TRANSCODER));
        set_prober_path(utf16_from_utf8(TESSARIN_FAKE_PROBER));
        setenv("FAKE_TRANSCODER_STEPS", steps.c_str(), 1);
    }

    void startRun(const std::string& input) {
        chooseInput(utf16_from_utf8(input));
        dlg().OnTranscode();
    }

    int count(unsigned message) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), message));
    }

    // The pid the fake wrote, once it wrote it.
    pid_t fakePid() {
        pid_t pid = 0;
        pumpUntil([&] { return bool(std::ifstream(m_pidFile) >> pid); });
        return pid;
    }
    static bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

    std::string m_folder;
    std::string m_pidFile;
    std::vector<std::u16string> fpsBeforeProgress;
    bool progressWasVisible = false;
    std::function<void()> onFirstProgress;
};

TEST_F(WindowJobTest, EachDefaultCodecConvertsARealClip) {
    struct Case {
        const char* file;
        const char* source_audio;
        int codec;  // -1: the proposed one
        const char* expected_audio;
    };
    const Case cases[] = {
        {"movie one.mkv", "ac3", -1, "vorbis"},
        {"movie.mp4", "ac3", -1, "aac"},
        {"movie.vob", "ac3", -1, "mp2"},
        {"flac.mkv", "ac3", codec_index(Codec::Flac), "flac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        prompts.messages.clear();
        prompts.shownInFolder.clear();
        const std::string input = m_folder + "/" + c.file;
        make_clip(input, c.source_audio, 4);
        chooseInput(utf16_from_utf8(input));
        if (c.codec >= 0)
            combo()->setCurrentIndex(c.codec);
        const std::u16string output = text(IDC_OUTPUT_VIDEO);
        prompts.answers = {IDYES};
        dlg().OnTranscode();
        pumpUntil([this] { return finished(); });

        ASSERT_GE(messages.size(), 4u);
        EXPECT_EQ(messages.front(), WM_JOB_STARTED);
        EXPECT_EQ(messages[messages.size() - 2], WM_JOB_ENDED);
        EXPECT_EQ(count(WM_JOB_PROGRESS), static_cast<int>(messages.size()) - 3);
        EXPECT_TRUE(progressWasVisible);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, kCompletion);
        EXPECT_EQ(prompts.shownInFolder, std::vector<std::u16string>{output});
        EXPECT_FALSE(visible(IDC_PROGRESS));
        EXPECT_FALSE(visible(IDC_FPS_TEXT));
        EXPECT_EQ(static_cast<QProgressBar*>(m_window.widget(IDC_PROGRESS))->value(), 100);
        EXPECT_TRUE(enabled(IDC_TRANSCODE));
        EXPECT_FALSE(dlg().isBusy());

        const std::string output8 = utf8_from_utf16(output);
        EXPECT_EQ(stream_md5(output8, "v:0"), stream_md5(input, "v:0"));
        const AudioInfo audio = probe_audio(output8);
        EXPECT_EQ(audio.codec, c.expected_audio);
        EXPECT_EQ(audio.channels, 2);
    }
}

// Clear dialogue through the window: a 5.1 film converts and passes the
// check; a layout it does not know converts with Standard, and the end says so.
TEST_F(WindowJobTest, ClearDialogueConvertsAndSaysWhenALayoutKeepsStandard) {
    struct Case {
        const char* file;
        const char* source_audio;
        std::vector<std::string> extra;
        std::u16string prefix;  // before the completion question
    };
    const Case cases[] = {
        {"film.mkv", "ac3", {}, u""},
        {"sixteen.mkv",
         "pcm_s16le",
         {"-ac", "16"},
         u"Clear dialogue does not know the channel layout of pcm_s16le 16 ch; its sound is "
         u"Standard.\n"},
    };
    dlg().ChooseSound(Sound::ClearDialogue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        prompts.messages.clear();
        const std::string input = m_folder + "/" + c.file;
        make_clip(input, c.source_audio, 4, c.extra);
        chooseInput(utf16_from_utf8(input));
        prompts.answers = {IDNO};
        dlg().OnTranscode();
        pumpUntil([this] { return finished(); });
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, c.prefix + kCompletion);
        const AudioInfo audio = probe_audio(utf8_from_utf16(text(IDC_OUTPUT_VIDEO)));
        EXPECT_EQ(audio.codec, "vorbis");
        EXPECT_EQ(audio.channels, 2);
    }
}

TEST_F(WindowJobTest, ANonMovieInputReportsAFailure) {
    const std::string input = m_folder + "/noise.mkv";
    std::ofstream(input) << std::string(4096, '\x5a');
    startRun(input);
    pumpUntil([this] { return finished(); });
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kFailure);
    EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::Ok);
}

TEST_F(WindowJobTest, CancelStopsTheRunSilently) {
    m_pidFile = m_folder + "/pid";
    useFake("pidfile|" + m_pidFile + "|out|frame=  1 fps= 12 time=00:00:01.00\r|hang");
    startRun(m_folder + "/in.mkv");
    const pid_t pid = fakePid();
    pumpUntil([this] { return count(WM_JOB_PROGRESS) > 0; });
    EXPECT_TRUE(dlg().isBusy());

    // Transcode while busy does nothing, even after a Browse enabled it.
    chooseInput(utf16_from_utf8(m_folder + "/other.mkv"));
    dlg().OnTranscode();
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/[Mirelo]other.mkv"));

    dlg().OnStop();
    pumpUntil([this] { return finished(); });
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(enabled(IDC_TRANSCODE));
    EXPECT_FALSE(visible(IDC_PROGRESS));
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(m_window.result(), 0);  // the window stays
}

TEST_F(WindowJobTest, ClosingDuringARunAsksFirst) {
    m_pidFile = m_folder + "/pid";
    useFake("pidfile|" + m_pidFile + "|out|frame=  1 fps= 12 time=00:00:01.00\r|hang");
    startRun(m_folder + "/in.mkv");
    const pid_t pid = fakePid();
    pumpUntil([this] { return dlg().isBusy(); });

    prompts.answers = {IDNO};
    dlg().OnClose();
    EXPECT_EQ(prompts.messages.back().text, u"Transcoding is in progress. Do you want to exit?");
    EXPECT_EQ(m_window.result(), 0);
    EXPECT_FALSE(processGone(pid));

    prompts.answers = {IDYES};
    dlg().OnClose();
    EXPECT_EQ(m_window.result(), IDCANCEL);
    dlg().OnWindowEnded();  // what the end of the modal run does
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(prompts.messages.size(), 2u);
}

// Transcode has the focus when it is pressed and is disabled at once; the
// keyboard must still reach the window.
TEST_F(WindowJobTest, EscapeFromTheFocusDuringARunAsksTheCloseQuestion) {
    const std::string clip = m_folder + "/clip.mkv";
    make_clip(clip, "ac3", 2);
    HeldClip held(m_folder + "/held.mkv", clip);
    chooseInput(utf16_from_utf8(m_folder + "/held.mkv"));
    auto* transcode = static_cast<QPushButton*>(m_window.widget(IDC_TRANSCODE));
    transcode->setFocus();
    transcode->click();
    pumpUntil([this] { return dlg().isBusy() && !enabled(IDC_TRANSCODE); });

    // The window's focus widget, where a key goes once the window is active.
    QWidget* focus = m_window.focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(focus, transcode);
    prompts.answers = {IDNO};
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &escape);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kExitQuestion);
    EXPECT_EQ(m_window.result(), 0);
    prompts.answers = {IDYES};
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(m_window.widget(IDC_INPUT_VIDEO), &enter);
    EXPECT_EQ(m_window.result(), IDCANCEL);
}

// Another input chosen while a run goes on is for the next run; the end of
// this one names and shows the file this one wrote.
TEST_F(WindowJobTest, TheEndOfARunShowsTheOutputItWrote) {
    const std::string first = m_folder + "/long.mkv";
    const std::string second = m_folder + "/my clip.mkv";
    make_clip(first, "ac3", 2);
    std::filesystem::copy_file(first, second);
    chooseInput(utf16_from_utf8(first));
    const std::u16string output = text(IDC_OUTPUT_VIDEO);
    onFirstProgress = [&] { chooseInput(utf16_from_utf8(second)); };
    prompts.answers = {IDYES};
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });

    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), utf16_from_utf8(m_folder + "/[Mirelo]my clip.mkv"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kCompletion);
    EXPECT_EQ(prompts.shownInFolder, std::vector<std::u16string>{output});
    EXPECT_EQ(dlg().lastOutputPath(), output);
    EXPECT_EQ(probe_audio(utf8_from_utf16(output)).codec, "vorbis");
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/[Mirelo]my clip.mkv"));
}

// A visible box of Qt's own whose text starts with text; nullptr if none.
QMessageBox* shown_box(std::u16string_view text) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() &&
            box->text().startsWith(QString::fromUtf16(text.data(), text.size())))
            return box;
    }
    return nullptr;
}

// The run ends while the exit question is open: the question goes, the
// completion question comes, and nothing is left to answer after it.
TEST(WindowQuestionsTest, TheEndOfTheRunWithdrawsThePendingExitQuestion) {
    const std::string folder = make_temp_folder("held");
    make_clip(folder + "/held.mkv", "ac3", 2);
    // The transcoder waits for the release; the prober reads the input at once.
    const std::string transcoder = folder + "/held-ffmpeg";
    const std::string release = folder + "/release";
    std::ofstream(transcoder) << "#!/bin/sh\nwhile [ ! -e '" << release
                              << "' ]; do sleep 0.05; done\nexec '" << TESSARIN_FFMPEG
                              << "' \"$@\"\n";
    std::filesystem::permissions(transcoder, std::filesystem::perms::owner_all);
    set_transcoder_path(utf16_from_utf8(transcoder));
    set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
    MainWindowQt window;  // Qt's own boxes
    window.queue().bindToCurrentThread();
    bool finished = false;
    window.logic().setMessageObserver(
        [&](unsigned message) { finished = finished || message == WM_JOB_FINISHED; });
    window.logic().OnInitDialog();
    window.show();
    window.logic().ChooseInput(utf16_from_utf8(folder + "/held.mkv"));
    window.logic().OnTranscode();
    while (!window.logic().isBusy())
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    bool released = false;
    int completions = 0;
    bool exitShownOverCompletion = false;
    bool exitLeftOver = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QMessageBox* exit = shown_box(kExitQuestion);
        if (QMessageBox* done = shown_box(u"Transcoding complete!")) {
            exitShownOverCompletion = exitShownOverCompletion || exit != nullptr;
            ++completions;
            done->button(QMessageBox::No)->click();
        } else if (exit != nullptr && completions > 0) {
            exitLeftOver = true;
            exit->button(QMessageBox::No)->click();
        } else if (exit != nullptr && !released) {
            released = true;
            std::ofstream{release};
        }
    });
    watcher.start(20);
    window.logic().OnClose();  // returns once the exit question has gone
    while (!finished || shown_box(u"") != nullptr)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    watcher.stop();

    EXPECT_TRUE(released);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(exitShownOverCompletion);
    EXPECT_FALSE(exitLeftOver);
    EXPECT_EQ(window.result(), 0);  // the window stays
    EXPECT_FALSE(window.logic().isBusy());
    EXPECT_EQ(probe_audio(folder + "/[Mirelo]held.mkv").codec, "vorbis");
}

TEST_F(WindowJobTest, ASecondRunShowsTheFirstRunsTextsUntilItsOwnProgress) {
    useFake(
        "err|  Duration: 00:00:10.00, start: 0.0\n|out|frame=  9 fps= 31 q=-1.0 size=  1kB "
        "time=00:00:05.00 bitrate=1.0kbits/s\r");
    startRun(m_folder + "/in.mkv");
    pumpUntil([this] { return finished(); });
    EXPECT_EQ(text(IDC_FPS_TEXT), u"31 fps");
    EXPECT_EQ(static_cast<QProgressBar*>(m_window.widget(IDC_PROGRESS))->text().toStdU16String(),
              u"50.00 %");
    ASSERT_EQ(prompts.messages.size(), 1u);  // exit 0: the completion question

    fpsBeforeProgress.clear();
    messages.clear();
    useFake("out|no progress\n|exit|3");
    prompts.answers = {IDYES};
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });
    ASSERT_FALSE(fpsBeforeProgress.empty());
    EXPECT_EQ(fpsBeforeProgress.front(), u"31 fps");
    EXPECT_EQ(text(IDC_FPS_TEXT), u"0 fps");
    EXPECT_EQ(prompts.messages.size(), 2u);  // the overwrite question; exit 3 reports nothing
}

}  // namespace
}  // namespace tessarin
