// Win32 front end: files given from outside take the Browse for input path.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "tessarin_dlg.h"
#include "window_seam.h"

namespace tessarin {

// A file handed over from outside the window (the program's argument, "Open
// with") becomes the input as a choice in Browse for input would; a path that
// names no file, or a folder, gets a message instead and changes nothing.
void open_given_file(CTessarinDlg& dlg, Prompts& prompts, const std::u16string& path);

// The single file (not a folder) that a drop carries, made absolute; nothing
// for several files, a folder or a name that is gone.
std::optional<std::u16string> dropped_file(HDROP drop);

// The list a drop carries: several files or folders, or one folder, each
// made absolute; nothing for a single file.
std::optional<std::vector<std::u16string>> dropped_list(HDROP drop);

// Paths given at once (a drop, the command line), made absolute.
std::vector<std::u16string> absolute_paths(const std::vector<std::u16string>& paths);

// A path names a folder.
bool names_a_folder(const std::u16string& path);

}  // namespace tessarin
