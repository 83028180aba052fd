#include <sys/stat.h>
#include <unistd.h>

#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "codec_table.h"
#include "file_filter.h"
#include "media_fixture.h"
#include "progress_text.h"
#include "settings_qt.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "window_fixture.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

TEST_F(WindowTest, OpensIdleWithVorbisChosen) {
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u"");
    EXPECT_TRUE(enabled(IDC_BROWSE_INPUT));
    EXPECT_FALSE(enabled(IDC_BROWSE_OUTPUT));
    EXPECT_FALSE(enabled(IDC_TRANSCODE));
    EXPECT_TRUE(enabled(IDC_STOP));
    ASSERT_EQ(combo()->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(combo()->itemText(i).toStdU16String(), kCodecTable[i].display_name);
    }
    EXPECT_EQ(text(IDC_AUDIO_CODEC), u"VORBIS");
    EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(Codec::Vorbis).note);
    for (int id : {IDC_PROGRESS, IDC_FPS_TEXT, IDC_TIME_LEFT}) {
        EXPECT_FALSE(visible(id)) << id;
    }
    EXPECT_EQ(text(IDC_FPS_TEXT), u"");
    EXPECT_EQ(text(IDC_TIME_LEFT), u"");
    EXPECT_FALSE(dlg().isBusy());
    EXPECT_EQ(m_window.minimumSize(), m_window.maximumSize());
    EXPECT_FALSE(m_window.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(WindowTest, TabsThroughTheControlsInTemplateOrder) {
    const int order[] = {IDC_INPUT_VIDEO, IDC_OUTPUT_VIDEO, IDC_BROWSE_INPUT, IDC_BROWSE_OUTPUT,
                         IDC_AUDIO_CODEC, IDC_SOUND,        IDC_STOP,         IDC_TRANSCODE};
    QWidget* widget = m_window.widget(order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        const int next = order[i];
        do {
            widget = widget->nextInFocusChain();
        } while (widget->focusPolicy() == Qt::NoFocus);
        EXPECT_EQ(widget, m_window.widget(next));
    }
}

TEST_F(WindowTest, ShowsTheNoteOfTheChosenCodec) {
    for (int i = 0; i < 4; ++i) {
        combo()->setCurrentIndex(i);
        Q_EMIT combo()->activated(i);
        EXPECT_EQ(text(IDC_CODEC_NOTE), kCodecTable[i].note);
    }
    combo()->setCurrentIndex(-1);
    Q_EMIT combo()->activated(-1);
    EXPECT_EQ(text(IDC_CODEC_NOTE), u"");
}

// Standard until chosen; a choice shows its note and is saved for the next start.
TEST_F(WindowTest, OffersTheSoundsAndSavesTheChoice) {
    auto* sounds = static_cast<QComboBox*>(m_window.widget(IDC_SOUND));
    ASSERT_EQ(sounds->count(), 2);
    EXPECT_EQ(text(IDC_SOUND), u"Standard");
    EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(Sound::Standard).note);
    EXPECT_EQ(dlg().sound(), Sound::Standard);
    for (const Sound sound : {Sound::ClearDialogue, Sound::Standard}) {
        sounds->setCurrentIndex(sound_index(sound));
        Q_EMIT sounds->activated(sound_index(sound));
        EXPECT_EQ(dlg().sound(), sound);
        EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(sound).note);
        QtSettingsStore store;
        EXPECT_EQ(Settings(store).sound(), sound);
    }
    dlg().ChooseSound(Sound::ClearDialogue);
    EXPECT_EQ(text(IDC_SOUND), u"Clear dialogue");
}

TEST_F(WindowTest, TheWindowMenuEndsWithAbout) {
    std::unique_ptr<QMenu> menu(m_window.createSystemMenu(nullptr));
    const auto actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    EXPECT_EQ(actions.last()->text(), QStringLiteral("&About Tessarin..."));
    actions.last()->trigger();
    EXPECT_EQ(prompts.aboutBoxes, 1);
    dlg().OnSysCommand(0x0013, 0);  // the low four bits do not count
    EXPECT_EQ(prompts.aboutBoxes, 2);
    dlg().OnSysCommand(0xF020, 0);
    EXPECT_EQ(prompts.aboutBoxes, 2);
}

TEST_F(WindowTest, AnInputProposesTheOutputAndTheCodec) {
    struct Case {
        std::u16string input;
        std::u16string output;
        int codec;
    };
    const Case cases[] = {
        {u"/videos/movie.mkv", u"/videos/[Mirelo]movie.mkv", codec_index(Codec::Vorbis)},
        {u"/videos/movie.VOB", u"/videos/[Mirelo]movie.VOB", codec_index(Codec::Mp2)},
        {u"/videos/movie.Avi", u"/videos/[Mirelo]movie.Avi", codec_index(Codec::Vorbis)},
        {u"/v/Trip One.ts", u"/v/[Mirelo]Trip One.ts", codec_index(Codec::Aac)},
        {u"/v/a.mp4", u"/v/[Mirelo]a.mp4", codec_index(Codec::Aac)},
        {u"/v/a.mov", u"/v/[Mirelo]a.mov", codec_index(Codec::Aac)},
        {u"/v/a.m4v", u"/v/[Mirelo]a.m4v", codec_index(Codec::Aac)},
        {u"/v/a.flv", u"/v/[Mirelo]a.flv", codec_index(Codec::Aac)},
        {u"/v/movie", u"/v/[Mirelo]movie", codec_index(Codec::Aac)},
        {u"/a.b/movie", u"/a.b/[Mirelo]movie", codec_index(Codec::Aac)},
        {u"/Ünï/映画.mkv", u"/Ünï/[Mirelo]映画.mkv", codec_index(Codec::Vorbis)},
    };
    for (const Case& c : cases) {
        chooseInput(c.input);
        EXPECT_EQ(text(IDC_INPUT_VIDEO), c.input);
        EXPECT_EQ(text(IDC_OUTPUT_VIDEO), c.output);
        EXPECT_EQ(combo()->currentIndex(), c.codec) << utf8_from_utf16(c.input);
        EXPECT_EQ(text(IDC_CODEC_NOTE), kCodecTable[c.codec].note);
        EXPECT_TRUE(enabled(IDC_BROWSE_OUTPUT));
        EXPECT_TRUE(enabled(IDC_TRANSCODE));
    }
    EXPECT_EQ(prompts.filters.front(), kInputFilter);
}

TEST_F(WindowTest, AnOutputKeepsTheInputsExtension) {
    struct Case {
        std::u16string input;
        std::u16string chosen;
        std::u16string output;
    };
    const Case cases[] = {
        {u"/in/movie.mkv", u"/out/film.mp4", u"/out/film.mkv"},
        {u"/in/movie.mkv", u"/out/film.MKV", u"/out/film.MKV"},
        {u"/in/movie.mkv", u"/out/film", u"/out/film.mkv"},
        {u"/in/movie.MKV", u"/out/film.mp4", u"/out/film.MKV"},
        // A dot in a folder's name is no extension.
        {u"/in/movie.mov", u"/home/u/out.d/film", u"/home/u/out.d/film.mov"},
        {u"/in.d/movie.mov", u"/out/film.d", u"/out/film.mov"},
        // Without an extension to keep, the chosen name stands.
        {u"/in/movie", u"/out/film.mp4", u"/out/film.mp4"},
        {u"/in.d/movie", u"/out/film", u"/out/film"},
    };
    for (const Case& c : cases) {
        chooseInput(c.input);
        combo()->setCurrentIndex(codec_index(Codec::Flac));
        chooseOutput(c.chosen);
        EXPECT_EQ(text(IDC_OUTPUT_VIDEO), c.output);
        EXPECT_EQ(combo()->currentIndex(), codec_index(Codec::Flac));
    }
    EXPECT_EQ(prompts.filters.back(), kOutputFilter);
}

TEST_F(WindowTest, TheBarShowsThePercentTextWithOneSign) {
    auto* bar = static_cast<QProgressBar*>(m_window.widget(IDC_PROGRESS));
    ProgressControl* control = static_cast<ProgressControl*>(m_window.control(IDC_PROGRESS));
    struct Case {
        double percent;
        std::u16string shown;
    };
    const Case cases[] = {
        {0, u"0.00 %"}, {50.666, u"50.67 %"}, {99.999, u"100.00 %"}, {100, u"100.00 %"}};
    for (const Case& c : cases) {
        control->setPosition(progress_position(c.percent));
        control->setText(percent_text(c.percent));
        EXPECT_EQ(bar->text().toStdU16String(), c.shown);
    }
}

TEST_F(WindowTest, CancelledDialogsChangeNothing) {
    dlg().OnBrowseInput();
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
    EXPECT_FALSE(enabled(IDC_TRANSCODE));
    chooseInput(u"/in/movie.vob");
    dlg().OnBrowseOutput();
    dlg().OnBrowseInput();
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"/in/movie.vob");
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u"/in/[Mirelo]movie.vob");
    EXPECT_EQ(combo()->currentIndex(), codec_index(Codec::Mp2));
}

TEST_F(WindowTest, EnterAndEscapeEndTheIdleWindow) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(m_window.widget(IDC_INPUT_VIDEO), &enter);
    EXPECT_EQ(m_window.result(), IDOK);
    m_window.setResult(0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_window.widget(IDC_AUDIO_CODEC), &escape);
    EXPECT_EQ(m_window.result(), IDCANCEL);
    m_window.setResult(0);
    dlg().OnStop();
    EXPECT_EQ(m_window.result(), IDCANCEL);
}

// Transcode's checks of the output path, with a fake transcoder that
// ends at once, since only whether a job starts matters here.
class OutputCheckTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        set_transcoder_path(utf16_from_utf8(TESSARIN_FAKE_TRANSCODER));
        set_prober_path(utf16_from_utf8(TESSARIN_FAKE_PROBER));
        setenv("FAKE_TRANSCODER_STEPS", "exit|3", 1);
        m_folder = make_temp_folder("out");
        m_input = m_folder + "/movie.mkv";
        std::ofstream(m_input) << "movie";
        chooseInput(utf16_from_utf8(m_input));
    }
    void TearDown() override {
        if (!messages.empty())
            pumpUntil([this] { return finished(); });
        unsetenv("FAKE_TRANSCODER_STEPS");
    }
    void transcodeTo(const std::string& output) {
        m_window.control(IDC_OUTPUT_VIDEO)->setText(utf16_from_utf8(output));
        dlg().OnTranscode();
        QApplication::processEvents();
    }
    bool started() const { return !messages.empty() && messages.front() == WM_JOB_STARTED; }
    std::u16string lastMessage() const {
        return prompts.messages.empty() ? u"" : prompts.messages.back().text;
    }
    static std::string contents(const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string m_folder;
    std::string m_input;
};

TEST_F(OutputCheckTest, AFreePathGetsAnEmptyFileAndAJob) {
    const std::string output = m_folder + "/new.mkv";
    transcodeTo(output);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_TRUE(started());
}

TEST_F(OutputCheckTest, AnExistingFileIsReplacedOnlyOnYes) {
    const std::string output = m_folder + "/old file.mkv";
    std::ofstream(output) << "keep me";
    prompts.answers = {IDNO};
    transcodeTo(output);
    EXPECT_EQ(lastMessage(), u"old file.mkv exists. Do you want to overwrite?");
    EXPECT_EQ(prompts.messages.back().kind, MessageBoxKind::YesNo);
    EXPECT_EQ(contents(output), "keep me");
    EXPECT_FALSE(started());

    prompts.answers = {IDYES};
    transcodeTo(output);
    EXPECT_EQ(contents(output), "");
    EXPECT_TRUE(started());
}

TEST_F(OutputCheckTest, FurtherPressesWaitUntilTheJobHasEnded) {
    const std::string output = m_folder + "/out.mkv";
    std::ofstream(output) << "old";
    m_window.control(IDC_OUTPUT_VIDEO)->setText(utf16_from_utf8(output));
    auto starts = [this] { return std::count(messages.begin(), messages.end(), WM_JOB_STARTED); };

    // A press while the overwrite question is open.
    prompts.answers = {IDYES, IDYES};
    prompts.whileAsking = [this] { dlg().OnTranscode(); };
    dlg().OnTranscode();
    EXPECT_EQ(prompts.messages.size(), 1u);
    pumpUntil([this] { return finished(); });
    EXPECT_EQ(starts(), 1);

    // A double click: both presses come before the queue runs. The first run
    // has ended, so the first press asks again.
    messages.clear();
    prompts.messages.clear();
    prompts.answers = {IDYES, IDYES};
    dlg().OnTranscode();
    dlg().OnTranscode();
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(lastMessage(), u"out.mkv exists. Do you want to overwrite?");
    pumpUntil([this] { return finished(); });
    EXPECT_EQ(starts(), 1);
}

TEST_F(OutputCheckTest, PathsThatCannotBeWrittenStartNothing) {
    const std::string folder_output = m_folder + "/folder.mkv";
    std::filesystem::create_directory(folder_output);
    prompts.answers = {IDYES};
    transcodeTo(folder_output);
    EXPECT_EQ(lastMessage(), u"Cannot overwrite folder.mkv. Please check file permission.");
    EXPECT_TRUE(std::filesystem::is_directory(folder_output));

    transcodeTo(m_folder + "/missing folder/out.mkv");
    EXPECT_EQ(lastMessage(), u"Cannot create output file. Please check write permission.");
    transcodeTo("");
    EXPECT_EQ(lastMessage(), u"Cannot create output file. Please check write permission.");
    EXPECT_FALSE(started());
}

TEST_F(OutputCheckTest, TheInputItselfIsNeverTheOutput) {
    const std::string symlink_path = m_folder + "/link.mkv";
    const std::string hardlink_path = m_folder + "/hard.mkv";
    ASSERT_EQ(symlink(m_input.c_str(), symlink_path.c_str()), 0);
    ASSERT_EQ(link(m_input.c_str(), hardlink_path.c_str()), 0);
    for (const std::string& output : {m_input, symlink_path, hardlink_path}) {
        prompts.answers = {IDYES};
        transcodeTo(output);
        EXPECT_EQ(lastMessage(),
                  u"The output video cannot be the input video. Please choose another output "
                  u"path.");
        EXPECT_EQ(prompts.messages.back().kind, MessageBoxKind::Ok);
    }
    EXPECT_EQ(contents(m_input), "movie");
    EXPECT_FALSE(started());
}

}  // namespace
}  // namespace tessarin
