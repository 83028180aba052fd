// The Qt main window offscreen: its real controls, keys and menu, and the
// choices in its lists reaching the window logic.
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include "codec_table.h"
#include "progress_text.h"
#include "settings_qt.h"
#include "window_fixture.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

// Works the fixture's window through its real widgets and reads the outcome back from the labels,
// the window logic, the saved settings and the scripted prompts. List choices are made by setting
// the index and then emitting the signal, and keys are sent straight to a child control. The
// window's result records how it was ended, so a test that ends it more than once clears the
// result in between.
TEST_F(WindowTest, OpensIdleWithVorbisChosen) {
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u"");
    EXPECT_TRUE(enabled(IDC_BROWSE_INPUT));
    EXPECT_FALSE(enabled(IDC_BROWSE_OUTPUT));
    EXPECT_FALSE(enabled(IDC_TRANSCODE));
    EXPECT_TRUE(enabled(IDC_STOP));
    ASSERT_EQ(combo()->count(), 4);
    // The rows must stand in the table's order, because a codec's table index is also used as its
    // list index.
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
    // Equal limits are what make the window's size fixed.
    EXPECT_EQ(m_window.minimumSize(), m_window.maximumSize());
    EXPECT_FALSE(m_window.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(WindowTest, TabsThroughTheControlsInTemplateOrder) {
    const int order[] = {IDC_INPUT_VIDEO, IDC_OUTPUT_VIDEO, IDC_BROWSE_INPUT, IDC_BROWSE_OUTPUT,
                         IDC_AUDIO_CODEC, IDC_SOUND,        IDC_STOP,         IDC_TRANSCODE};
    QWidget* widget = m_window.widget(order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        const int next = order[i];
        // The step comes before the test, otherwise the walk would stay on the control just
        // checked. Widgets that take no focus, such as labels, are in Qt's chain too and are
        // passed over.
        do {
            widget = widget->nextInFocusChain();
        } while (widget->focusPolicy() == Qt::NoFocus);
        EXPECT_EQ(widget, m_window.widget(next));
    }
}

// A choice in the real lists reaches the logic: the codec's note, and the
// sound saved in Qt's settings, which the next window starts with.
TEST_F(WindowTest, ChoicesInTheListsReachTheLogicAndTheSoundIsKept) {
    combo()->setCurrentIndex(codec_index(Codec::Mp2));
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test has to
    // emit it.
    Q_EMIT combo()->activated(codec_index(Codec::Mp2));
    EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(Codec::Mp2).note);

    auto* sounds = static_cast<QComboBox*>(m_window.widget(IDC_SOUND));
    ASSERT_EQ(sounds->count(), 2);
    EXPECT_EQ(text(IDC_SOUND), u"Standard");
    EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(Sound::Standard).note);
    // Clear dialogue comes last, so it is the value left in the settings for the second window
    // below.
    for (const Sound sound : {Sound::Standard, Sound::ClearDialogue}) {
        sounds->setCurrentIndex(sound_index(sound));
        Q_EMIT sounds->activated(sound_index(sound));
        EXPECT_EQ(dlg().sound(), sound);
        EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(sound).note);
        // A fresh store shows that the choice was really saved and not just held by the window.
        QtSettingsStore store;
        EXPECT_EQ(Settings(store).sound(), sound);
    }
    // Nothing is chosen in this window, so its sound can only come from the settings.
    MainWindowQt next(&prompts);
    next.logic().OnInitDialog();
    EXPECT_EQ(next.control(IDC_SOUND)->text(), u"Clear dialogue");
    EXPECT_EQ(next.logic().sound(), Sound::ClearDialogue);
}

TEST_F(WindowTest, TheWindowMenuEndsWithAbout) {
    // Without a parent the menu has no Qt owner, so the pointer must delete it.
    std::unique_ptr<QMenu> menu(m_window.createSystemMenu(nullptr));
    const auto actions = menu->actions();
    // An assertion, because the next line indexes the last action but one.
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    EXPECT_EQ(actions.last()->text(), QStringLiteral("&About Tessarin..."));
    actions.last()->trigger();
    EXPECT_EQ(prompts.aboutBoxes, 1);
}

TEST_F(WindowTest, TheBarShowsThePercentTextWithOneSign) {
    auto* bar = static_cast<QProgressBar*>(m_window.widget(IDC_PROGRESS));
    ProgressControl* control = static_cast<ProgressControl*>(m_window.control(IDC_PROGRESS));
    struct Case {
        double percent;
        std::u16string shown;
    };
    // Two decimals are rounded, not cut: 50.666 becomes 50.67, and 99.999 already reads 100.00.
    const Case cases[] = {
        {0, u"0.00 %"}, {50.666, u"50.67 %"}, {99.999, u"100.00 %"}, {100, u"100.00 %"}};
    for (const Case& c : cases) {
        control->setPosition(progress_position(c.percent));
        control->setText(percent_text(c.percent));
        EXPECT_EQ(bar->text().toStdU16String(), c.shown);
    }
}

TEST_F(WindowTest, EnterAndEscapeEndTheIdleWindow) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(m_window.widget(IDC_INPUT_VIDEO), &enter);
    EXPECT_EQ(m_window.result(), IDOK);
    // Clears the old result so that the next check cannot pass on it. This matters most before the
    // Stop click, which expects the same IDCANCEL that Escape has just left.
    m_window.setResult(0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_window.widget(IDC_AUDIO_CODEC), &escape);
    EXPECT_EQ(m_window.result(), IDCANCEL);
    m_window.setResult(0);
    static_cast<QPushButton*>(m_window.widget(IDC_STOP))->click();
    EXPECT_EQ(m_window.result(), IDCANCEL);
}

}  // namespace
}  // namespace tessarin
