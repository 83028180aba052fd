// What a row of the list window shows: its cells, tips and check box, by
// what the list has made of its file.
#include <gtest/gtest.h>

#include "batch_row.h"
#include "list_decision.h"
#include "utf16.h"

namespace tessarin {
namespace {

#ifdef _WIN32
constexpr char16_t kFolder[] = u"C:\\films";
constexpr char16_t kOutput[] = u"C:\\films\\[Mirelo]a.mkv";
#else
constexpr char16_t kFolder[] = u"/films";
constexpr char16_t kOutput[] = u"/films/[Mirelo]a.mkv";
#endif

// Builds a row by hand as the list would leave it, so the test needs neither a file nor a list.
// Name and paths are the same in each case; action, reason and tick vary.
BatchRow row_of(RowAction action, std::u16string_view reason, bool checked) {
    BatchRow row;
    row.name = u"a.mkv";
    row.folder = kFolder;
    row.output = kOutput;
    row.action = action;
    row.decision.reason = reason;
    row.checked = checked;
    // A row still being read, or one that could not be read, keeps the default audio text; the
    // test then compares that cell with row.audio itself.
    if (action != RowAction::Reading && action != RowAction::CannotRead) {
        row.audio = u"AC3 5.1 → VORBIS";
    }
    row.status = checked ? u"waiting (VORBIS)" : u"skipped";
    return row;
}

TEST(BatchRow, EachRowShowsItsCellsAndACheckBoxWhereTheUserMayTickIt) {
    // Skip appears with two reasons because its text depends on the reason, and ticked as well as
    // unticked because the tick leaves that text alone. A check box is expected for Convert and
    // Skip, not for the other two actions.
    const struct {
        RowAction action;
        std::u16string_view reason;
        bool checked;
        std::u16string action_text;
        bool checkable;
    } cases[] = {
        {RowAction::Reading, u"", false, u"Reading…", false},
        {RowAction::Convert, u"", true, u"Convert", true},
        {RowAction::Convert, u"", false, u"Convert", true},
        {RowAction::Skip, kPlaysAlreadyReason, false, u"Skip: already plays", true},
        {RowAction::Skip, kTessarinOutputReason, false, u"Skip: an output of Tessarin", true},
        {RowAction::Skip, kPlaysAlreadyReason, true, u"Skip: already plays", true},
        {RowAction::CannotRead, kUnreadableReason, false, u"Cannot read", false},
    };
    for (const auto& c : cases) {
        const BatchRow row = row_of(c.action, c.reason, c.checked);
        const RowCells cells = row_cells(row);
        SCOPED_TRACE(utf8_from_utf16(c.action_text));
        EXPECT_EQ(action_text(row), c.action_text);
        EXPECT_EQ(row_checkable(row), c.checkable);
        EXPECT_EQ(cells.checkable, c.checkable);
        EXPECT_EQ(cells.checked, c.checked);
        // Listed in column order, since the whole array is compared at once. The output cell shows
        // only the file name, [Mirelo]a.mkv, from the full path in row.output.
        const std::array<std::u16string, kRowColumnCount> texts = {
            u"a.mkv", kFolder, row.audio, c.action_text, u"[Mirelo]a.mkv", row.status};
        EXPECT_EQ(cells.text, texts);
        // Each tip is its cell's text, but the output's tells its whole path.
        std::array<std::u16string, kRowColumnCount> tips = texts;
        tips[kOutputColumn] = kOutput;
        EXPECT_EQ(cells.tip, tips);
    }
}

}  // namespace
}  // namespace tessarin
