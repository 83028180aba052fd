// The list window's Qt table, offscreen: rows as the real ffmpeg reads a
// folder, the check boxes, "Include subfolders", Convert to the summary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>

#include "batch_window_qt.h"
#include "media_fixture.h"
#include "settings_qt.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        m_folder = make_movie_folder("movies");
    }

    void pumpUntil(const std::function<bool()>& done) {
        while (!done()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    QString cell(int row, int column) { return m_window.table()->item(row, column)->text(); }
    int rowOf(const char* name) {
        for (int row = 0; row < m_window.table()->rowCount(); ++row)
            if (cell(row, BatchWindowQt::Name) == QString::fromUtf8(name))
                return row;
        return -1;
    }

    std::string m_folder;
    std::vector<std::u16string> m_asked;
    BatchWindowQt m_window{[this](std::u16string_view text, const std::vector<std::u16string>&) {
        m_asked.emplace_back(text);
        return 1;  // "OK" beside "Show in folder"
    }};
};

TEST_F(BatchWindowTest, TheTableFillsAsFilesAreReadAndConvertsTheTickedRows) {
    m_window.open({utf16_from_utf8(m_folder)});
    m_window.show();
    pumpUntil([this] { return !m_window.logic().isReading(); });
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Tessarin — 3 files"));
    EXPECT_EQ(m_window.codecCombo()->currentText(), QStringLiteral("By file type"));
    EXPECT_EQ(m_window.codecCombo()->count(), 5);
    EXPECT_TRUE(m_window.convertButton()->isEnabled());

    m_window.subfoldersBox()->setChecked(true);
    pumpUntil([this] { return !m_window.logic().isReading(); });
    ASSERT_EQ(m_window.table()->rowCount(), 4);
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Tessarin — 4 files"));

    struct Expected {
        const char* name;
        const char* audio;
        const char* action;
        Qt::CheckState checked;
        bool checkable;
    };
    const Expected expected[] = {
        {"ac3.mkv", "AC3 5.1 → VORBIS", "Convert", Qt::Checked, true},
        {"aac.mp4", "AAC stereo kept", "Skip: already plays", Qt::Unchecked, true},
        {"noise.mkv", "", "Cannot read", Qt::Unchecked, false},
        {"eac3.mp4", "E-AC3 stereo → AAC", "Convert", Qt::Checked, true},
    };
    for (const Expected& e : expected) {
        const int row = rowOf(e.name);
        ASSERT_GE(row, 0) << e.name;
        EXPECT_EQ(cell(row, BatchWindowQt::Audio).toStdString(), e.audio);
        EXPECT_EQ(cell(row, BatchWindowQt::Action).toStdString(), e.action);
        EXPECT_EQ(cell(row, BatchWindowQt::Output).toStdString(), std::string("[Mirelo]") + e.name);
        QTableWidgetItem* name = m_window.table()->item(row, BatchWindowQt::Name);
        EXPECT_EQ(name->checkState(), e.checked) << e.name;
        EXPECT_EQ((name->flags() & Qt::ItemIsUserCheckable) != 0, e.checkable) << e.name;
    }
    EXPECT_EQ(cell(rowOf("ac3.mkv"), BatchWindowQt::Status), QStringLiteral("waiting (VORBIS)"));
    EXPECT_EQ(cell(rowOf("eac3.mp4"), BatchWindowQt::Status), QStringLiteral("waiting (AAC)"));

    // The user unticks one Convert row and ticks the AAC one.
    m_window.table()->item(rowOf("eac3.mp4"), BatchWindowQt::Name)->setCheckState(Qt::Unchecked);
    m_window.table()->item(rowOf("aac.mp4"), BatchWindowQt::Name)->setCheckState(Qt::Checked);
    EXPECT_EQ(cell(rowOf("eac3.mp4"), BatchWindowQt::Status), QStringLiteral("skipped"));

    m_window.convertButton()->click();
    EXPECT_FALSE(m_window.codecCombo()->isEnabled());
    pumpUntil([this] { return !m_window.logic().isRunning(); });
    EXPECT_EQ(m_asked, std::vector<std::u16string>{
                           u"2 converted, 1 skipped, 1 could not be read, 0 failed"});
    EXPECT_EQ(cell(rowOf("ac3.mkv"), BatchWindowQt::Status), QStringLiteral("done"));
    EXPECT_EQ(cell(rowOf("aac.mp4"), BatchWindowQt::Status), QStringLiteral("done"));
    EXPECT_EQ(m_window.overallBar()->value(), 100);
    EXPECT_EQ(m_window.countLabel()->text(), QStringLiteral("2 of 2"));
    EXPECT_TRUE(m_window.codecCombo()->isEnabled());
    EXPECT_EQ(probe_audio(m_folder + "/[Mirelo]aac.mp4").codec, "aac");
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/sub/[Mirelo]eac3.mp4"));
}

// Two long clips, two at once: both rows show their own percent, fps and
// time left at the same moment.
TEST_F(BatchWindowTest, TwoFilesConvertAtOnceEachRowWithItsOwnProgress) {
    const std::string folder = make_temp_folder("two-at-once");
    for (const char* name : {"first.mkv", "second.mkv"}) {
        make_clip(folder + "/" + name, "ac3", 240);
    }
    m_window.filesAtOnceCombo()->setCurrentIndex(1);
    Q_EMIT m_window.filesAtOnceCombo()->activated(1);
    ASSERT_EQ(m_window.logic().filesAtOnce(), 2);
    m_window.open({utf16_from_utf8(folder)});
    m_window.show();
    pumpUntil([this] { return !m_window.logic().isReading(); });

    m_window.convertButton()->click();
    EXPECT_FALSE(m_window.filesAtOnceCombo()->isEnabled());
    int mostMoving = 0;
    QString seen;
    pumpUntil([&] {
        int moving = 0;
        for (int row = 0; row < 2; ++row) {
            const QString status = cell(row, BatchWindowQt::Status);
            if (status.contains(QStringLiteral(" fps, ")) && status != QStringLiteral("0 %")) {
                ++moving;
                seen = status;
            }
        }
        mostMoving = std::max(mostMoving, moving);
        return !m_window.logic().isRunning();
    });
    EXPECT_EQ(mostMoving, 2);
    EXPECT_TRUE(seen.contains(QStringLiteral(" remaining"))) << seen.toStdString();
    EXPECT_EQ(m_asked, std::vector<std::u16string>{
                           u"2 converted, 0 skipped, 0 could not be read, 0 failed"});
    EXPECT_EQ(m_window.countLabel()->text(), QStringLiteral("2 of 2"));
}

// The choice outlives the window: the next list opens with it.
TEST_F(BatchWindowTest, FilesAtOnceIsRememberedForTheNextList) {
    ASSERT_GE(m_window.filesAtOnceCombo()->count(), 2);
    EXPECT_EQ(m_window.filesAtOnceCombo()->itemText(0), QStringLiteral("1"));
    for (const int chosen : {1, 2}) {
        {
            BatchWindowQt first;
            first.filesAtOnceCombo()->setCurrentIndex(chosen - 1);
            Q_EMIT first.filesAtOnceCombo()->activated(chosen - 1);
        }
        BatchWindowQt next;
        EXPECT_EQ(next.filesAtOnceCombo()->currentText(), QString::number(chosen));
        EXPECT_EQ(next.logic().filesAtOnce(), chosen);
    }
}

// The sound outlives the window too, and is shared with the main window's.
TEST_F(BatchWindowTest, TheSoundIsRememberedForTheNextList) {
    ASSERT_EQ(m_window.soundCombo()->count(), 2);
    for (const Sound sound : {Sound::ClearDialogue, Sound::Standard}) {
        {
            BatchWindowQt first;
            first.soundCombo()->setCurrentIndex(sound_index(sound));
            Q_EMIT first.soundCombo()->activated(sound_index(sound));
            EXPECT_EQ(first.logic().sound(), sound);
        }
        BatchWindowQt next;
        EXPECT_EQ(next.soundCombo()->currentText().toStdU16String(), sound_row(sound).display_name);
        EXPECT_EQ(next.logic().sound(), sound);
        QtSettingsStore store;
        EXPECT_EQ(Settings(store).sound(), sound);
    }
}

}  // namespace
}  // namespace tessarin
