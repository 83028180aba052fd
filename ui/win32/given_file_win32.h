// Win32 front end: names handed over by a drop or on the command line, read as Windows reads them.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "window_seam.h"

namespace tessarin {

// Windows' answers about a name: its attributes, and GetFullPathNameW's
// absolute form, which also folds "." and ".." and turns '/' into '\'.
class Win32PathQuestions : public PathQuestions {
public:
    PathKind kindOf(const std::u16string& path) const override;
    std::u16string absolutePath(const std::u16string& path) const override;
};

// The names a drop carries, as the shell hands them over.
std::vector<std::u16string> dropped_paths(HDROP drop);

// Paths given at once (the command line), made absolute.
std::vector<std::u16string> absolute_paths(const std::vector<std::u16string>& paths);

// A path names a folder.
bool names_a_folder(const std::u16string& path);

}  // namespace tessarin
