// Window logic: the texts and check box of a row of the list window.
#include "batch_row.h"

#include "display_text.h"
#include "path_helpers.h"

namespace tessarin {

std::u16string action_text(const BatchRow& row) {
    switch (row.action) {
        case RowAction::Reading:
            return u"Reading…";
        case RowAction::Convert:
            return u"Convert";
        case RowAction::Skip:
            return u"Skip: " + row.decision.reason;
        case RowAction::CannotRead:
            return u"Cannot read";
    }
    return {};
}

bool row_checkable(const BatchRow& row) {
    return row.action == RowAction::Convert || row.action == RowAction::Skip;
}

RowCells row_cells(const BatchRow& row) {
    RowCells cells;
    // Names in their display form: a byte that is no UTF-8, or a newline, must
    // neither vanish nor break the row.
    cells.text = {display_text(row.name),
                  display_text(row.folder),
                  row.audio,
                  action_text(row),
                  display_text(file_name_of_path(row.output)),
                  row.status};
    cells.tip = cells.text;
    cells.tip[kOutputColumn] = display_text(row.output);
    cells.checkable = row_checkable(row);
    cells.checked = row.checked;
    return cells;
}

}  // namespace tessarin
