// Qt front end: files given from outside take the Browse for input path.
#pragma once

#include <QString>
#include <optional>

#include "tessarin_dlg.h"
#include "window_seam.h"

class QMimeData;

namespace tessarin {

// A file handed over from outside the window (an argument, a drop) becomes
// the input as a choice in Browse for input would; a path that names no file
// gets a message instead and changes nothing. A local file:// URI stands for
// its path; any other URI names no file.
void open_given_file(CTessarinDlg& dlg, Prompts& prompts, const QString& given);

// The single local file (not a folder) that a drag carries, made absolute;
// nothing for several files, folders or anything else.
std::optional<QString> dropped_file(const QMimeData* data);

}  // namespace tessarin
