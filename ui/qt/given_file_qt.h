// Qt front end: files given from outside take the Browse for input path.
#pragma once

#include <QString>
#include <QStringList>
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

// The list a drag carries: several local files or folders, or one folder,
// each made absolute; nothing for a single file or anything else.
std::optional<QStringList> dropped_list(const QMimeData* data);

// Paths given at once (a drop, the command line), made absolute.
QStringList absolute_paths(const QStringList& paths);

// The single local file (not a folder) that a drag carries, made absolute;
// nothing for several files, folders or anything else.
std::optional<QString> dropped_file(const QMimeData* data);

}  // namespace tessarin
