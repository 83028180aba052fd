// Window logic: one row of the list window, and what its table shows of it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "list_decision.h"
#include "media_info.h"

namespace tessarin {

enum class RowAction { Reading, Convert, Skip, CannotRead };
enum class RowOutcome { None, Converted, Skipped, Failed, Stopped };

struct BatchRow {
    std::u16string input;
    std::u16string name;
    std::u16string folder;
    std::u16string audio;  // "AC3 5.1 eng"; empty until read
    MediaInfo media;       // what the prober read; not opened until read
    RowAction action = RowAction::Reading;
    FileDecision decision;  // once read, under the list's choices
    bool checked = false;   // converted when the list is
    std::u16string output;
    std::u16string status;
    RowOutcome outcome = RowOutcome::None;
};

// "Convert", "Skip: already plays", "Cannot read".
std::u16string action_text(const BatchRow& row);

// Whether the user may tick or clear the row: not while it is read, nor a
// file FFmpeg cannot read.
bool row_checkable(const BatchRow& row);

// The table's columns, left to right; a column is its position.
enum RowColumn : int {
    kNameColumn,
    kFolderColumn,
    kAudioColumn,
    kActionColumn,
    kOutputColumn,
    kStatusColumn,
    kRowColumnCount
};

inline constexpr std::array<std::u16string_view, kRowColumnCount> kRowColumnTitles = {
    u"File", u"Folder", u"Audio", u"Action", u"Output", u"Status"};

// What a row shows: each cell's text and tip, and its check box.
struct RowCells {
    std::array<std::u16string, kRowColumnCount> text;
    // The cell's text, but the output's whole path for its file name.
    std::array<std::u16string, kRowColumnCount> tip;
    bool checkable = false;
    bool checked = false;
};

RowCells row_cells(const BatchRow& row);

}  // namespace tessarin
