// Whole runs through the real Qt window: the real ffmpeg's progress drawn in
// the real widgets, the keyboard during a run, and Qt's own boxes.
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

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

class WindowJobTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
        m_folder = make_temp_folder("job");
    }

    void onMessage(unsigned message) override {
        WindowTest::onMessage(message);
        if (message == WM_JOB_PROGRESS) {
            barShown = barShown || !m_window.widget(IDC_PROGRESS)->isHidden();
            barValues.push_back(bar()->value());
        }
    }
    QProgressBar* bar() { return static_cast<QProgressBar*>(m_window.widget(IDC_PROGRESS)); }

    std::string m_folder;
    bool barShown = false;
    std::vector<int> barValues;
};

// The window logic's run as the real widgets draw it: the bar shown and
// filling while it goes on, full and hidden when it ends, and the last texts
// left in the labels.
TEST_F(WindowJobTest, ARealRunIsDrawnInTheRealControls) {
    const std::string input = m_folder + "/movie.mkv";
    make_clip(input, "ac3", 4);
    chooseInput(utf16_from_utf8(input));
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });

    EXPECT_TRUE(barShown);
    ASSERT_FALSE(barValues.empty());
    EXPECT_TRUE(std::is_sorted(barValues.begin(), barValues.end()));
    EXPECT_EQ(bar()->value(), 100);
    EXPECT_TRUE(bar()->text().endsWith(QStringLiteral(" %")));
    EXPECT_TRUE(bar()->isHidden());
    const auto* fps = static_cast<QLabel*>(m_window.widget(IDC_FPS_TEXT));
    EXPECT_TRUE(fps->text().endsWith(QStringLiteral(" fps")));
    EXPECT_TRUE(fps->isHidden());
    EXPECT_TRUE(m_window.widget(IDC_TIME_LEFT)->isHidden());
    EXPECT_TRUE(m_window.widget(IDC_TRANSCODE)->isEnabled());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kCompletion);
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

}  // namespace
}  // namespace tessarin
