// The list window's Qt table, offscreen: rows as the real ffmpeg reads a
// folder, the check boxes, "Include subfolders", Convert to the summary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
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
#include "window_choices.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

// Gives each test a fresh folder of movies and a list window whose questions are recorded instead
// of shown. The window is a member, so it is built before SetUp runs; files are read only once a
// test calls open, after the transcoder path is set.
class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        m_folder = make_movie_folder("movies");
    }

    // Reading and converting report back through the event loop, which no one else runs here, so
    // the test turns it by hand, up to 20 ms at a time. The loop ends only when done returns true,
    // so pass a condition that is bound to be met.
    void pumpUntil(const std::function<bool()>& done) {
        while (!done()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    QString cell(int row, int column) { return m_window.table()->item(row, column)->text(); }
    // Looks the row up by its name cell at the moment of the call, and returns -1 when no row has
    // that name. Callers use the result as an index, so check that the file is listed first.
    int rowOf(const char* name) {
        for (int row = 0; row < m_window.table()->rowCount(); ++row)
            if (cell(row, kNameColumn) == QString::fromUtf8(name))
                return row;
        return -1;
    }

    // Each row of the table as the logic words it: texts, tips, check box.
    void expectTheTableShowsTheRows() {
        const std::vector<BatchRow>& rows = m_window.logic().rows();
        // The loop below uses the table's row number as an index into rows, so the sizes must
        // match before it starts. The ASSERT leaves this helper only; the calling test carries on.
        ASSERT_EQ(m_window.table()->rowCount(), static_cast<int>(rows.size()));
        for (int row = 0; row < m_window.table()->rowCount(); ++row) {
            // The table must keep the logic's order: table row 2 is compared with rows[2], not
            // with the row of the same name.
            const RowCells cells = row_cells(rows[static_cast<std::size_t>(row)]);
            SCOPED_TRACE(utf8_from_utf16(cells.text[kNameColumn]));
            for (int column = 0; column < kRowColumnCount; ++column) {
                const QTableWidgetItem* item = m_window.table()->item(row, column);
                const auto at = static_cast<std::size_t>(column);
                EXPECT_EQ(item->text().toStdU16String(), cells.text[at]) << column;
                EXPECT_EQ(item->toolTip().toStdU16String(), cells.tip[at]) << column;
            }
            const QTableWidgetItem* name = m_window.table()->item(row, kNameColumn);
            EXPECT_EQ(name->checkState(), cells.checked ? Qt::Checked : Qt::Unchecked);
            // The tick and the right to change it are separate in Qt: the check state holds the
            // tick, while this flag says whether the user may toggle it.
            EXPECT_EQ((name->flags() & Qt::ItemIsUserCheckable) != 0, cells.checkable);
        }
    }

    // The role picks what is read from each entry: DisplayRole for the texts, ToolTipRole for the
    // tips. Both come back in list order, ready to compare with the logic's choices.
    static std::vector<std::u16string> items(const QComboBox* combo, int role) {
        std::vector<std::u16string> shown;
        for (int i = 0; i < combo->count(); ++i)
            shown.push_back(combo->itemData(i, role).toString().toStdU16String());
        return shown;
    }
    static std::vector<std::u16string> texts(const std::vector<ChoiceItem>& choices) {
        std::vector<std::u16string> shown;
        for (const ChoiceItem& choice : choices)
            shown.push_back(choice.text);
        return shown;
    }

    std::string m_folder;
    // Declared before m_window because the window's callback writes to it; members are destroyed
    // in reverse order, so it outlives the window.
    std::vector<std::u16string> m_asked;
    BatchWindowQt m_window{[this](std::u16string_view text, const std::vector<std::u16string>&) {
        m_asked.emplace_back(text);
        return 1;  // "OK" beside "Show in folder"
    }};
};

TEST_F(BatchWindowTest, TheTableFillsAsFilesAreReadAndConvertsTheTickedRows) {
    m_window.open({utf16_from_utf8(m_folder)});
    m_window.show();
    // open returns while files are still being read, so the title and count are checked only once
    // reading has ended. Without subfolders the folder gives three files.
    pumpUntil([this] { return !m_window.logic().isReading(); });
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Tessarin — 3 files"));
    // The drop-down lists offer the logic's choices and show its own.
    EXPECT_EQ(items(m_window.codecCombo(), Qt::DisplayRole), texts(list_codec_choices()));
    EXPECT_EQ(m_window.codecCombo()->currentIndex(), m_window.logic().codecChoice());
    EXPECT_EQ(m_window.codecCombo()->currentText(), QStringLiteral("By file type"));
    EXPECT_EQ(m_window.codecCombo()->count(), 5);
    EXPECT_TRUE(m_window.convertButton()->isEnabled());
    for (int column = 0; column < kRowColumnCount; ++column)
        EXPECT_EQ(m_window.table()->horizontalHeaderItem(column)->text().toStdU16String(),
                  kRowColumnTitles[static_cast<std::size_t>(column)]);

    // Ticking the box sets off more reading, hence the second wait. The fourth file is eac3.mp4,
    // which lies in "sub".
    m_window.subfoldersBox()->setChecked(true);
    pumpUntil([this] { return !m_window.logic().isReading(); });
    ASSERT_EQ(m_window.table()->rowCount(), 4);
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Tessarin — 4 files"));
    for (const char* name : {"ac3.mkv", "aac.mp4", "noise.mkv", "eac3.mp4"})
        EXPECT_GE(rowOf(name), 0) << name;
    expectTheTableShowsTheRows();

    // The user unticks one Convert row and ticks the AAC one; the logic hears it.
    m_window.table()->item(rowOf("eac3.mp4"), kNameColumn)->setCheckState(Qt::Unchecked);
    m_window.table()->item(rowOf("aac.mp4"), kNameColumn)->setCheckState(Qt::Checked);
    EXPECT_FALSE(m_window.logic().rows()[static_cast<std::size_t>(rowOf("eac3.mp4"))].checked);
    EXPECT_TRUE(m_window.logic().rows()[static_cast<std::size_t>(rowOf("aac.mp4"))].checked);
    expectTheTableShowsTheRows();

    m_window.convertButton()->click();
    // The click only starts the run. The codec list must be locked from then until the run ends,
    // and is checked again as unlocked further down.
    EXPECT_FALSE(m_window.codecCombo()->isEnabled());
    pumpUntil([this] { return !m_window.logic().isRunning(); });
    // The four files add up: ac3.mkv and the newly ticked aac.mp4 are converted, the unticked
    // eac3.mp4 is skipped, and noise.mkv cannot be read. The single entry also shows that the
    // window asked nothing else during the run.
    EXPECT_EQ(m_asked, std::vector<std::u16string>{
                           u"2 converted, 1 skipped, 1 could not be read, 0 failed"});
    EXPECT_EQ(cell(rowOf("ac3.mkv"), kStatusColumn), QStringLiteral("done"));
    EXPECT_EQ(cell(rowOf("aac.mp4"), kStatusColumn), QStringLiteral("done"));
    EXPECT_EQ(m_window.overallBar()->value(), 100);
    // The count covers the files to convert, so it ends at 2 of 2 although the list has four rows.
    EXPECT_EQ(m_window.countLabel()->text(), QStringLiteral("2 of 2"));
    EXPECT_TRUE(m_window.codecCombo()->isEnabled());
    expectTheTableShowsTheRows();
    EXPECT_EQ(probe_audio(m_folder + "/[Mirelo]aac.mp4").codec, "aac");
    // An output goes beside its input, so a file made from the unticked row would have appeared in
    // "sub".
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/sub/[Mirelo]eac3.mp4"));
}

// Two long clips, two at once: both rows show their own percent, fps and
// time left at the same moment.
TEST_F(BatchWindowTest, TwoFilesConvertAtOnceEachRowWithItsOwnProgress) {
    // A folder of its own, not m_folder, so the list holds exactly these two clips and the loop
    // below can look at rows 0 and 1.
    const std::string folder = make_temp_folder("two-at-once");
    for (const char* name : {"first.mkv", "second.mkv"}) {
        make_clip(folder + "/" + name, "ac3", 240);
    }
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it by hand. Index 1 is the entry for two files. This comes before Convert, since
    // the list is locked during a run.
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
    // The condition also takes the samples: at each turn of the event loop it counts the rows
    // whose status shows an fps, and the highest count is kept. A result of 2 needs both rows
    // moving in the same turn; one after the other would give 1.
    pumpUntil([&] {
        int moving = 0;
        for (int row = 0; row < 2; ++row) {
            const QString status = cell(row, kStatusColumn);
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
    EXPECT_EQ(items(m_window.filesAtOnceCombo(), Qt::DisplayRole), texts(files_at_once_choices()));
    // Two different values are tried, so a window that ignored the kept choice and opened with a
    // fixed one would fail for at least one of them. The entries start at 1, so a choice of 2 is
    // index 1.
    for (const int chosen : {1, 2}) {
        {
            // The inner scope destroys this window before the next is built, so the choice can
            // only travel through what was stored.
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
    // Each sound with its note as its tip.
    std::vector<std::u16string> tips;
    for (const ChoiceItem& choice : sound_choices())
        tips.push_back(choice.tip);
    EXPECT_EQ(items(m_window.soundCombo(), Qt::DisplayRole), texts(sound_choices()));
    EXPECT_EQ(items(m_window.soundCombo(), Qt::ToolTipRole), tips);
    // Again two values, so a fixed default cannot pass both turns. Standard comes last and is what
    // stays stored after the test.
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
        // Reads the choice through Settings on a new store, without any window, to show that it
        // was kept under the setting that Settings itself reads.
        QtSettingsStore store;
        EXPECT_EQ(Settings(store).sound(), sound);
    }
}

}  // namespace
}  // namespace tessarin
