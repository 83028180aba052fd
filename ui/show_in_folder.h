// Window logic: revealing the output; show_in_folder_qt.cpp and show_in_folder_win32.cpp
// implement it.
#pragma once

#include <string_view>

namespace tessarin {

// Opens the desktop's file manager on the folder holding path, with the item
// selected. Shows nothing when the path does not exist.
void ShowInFolder(std::u16string_view path);

}  // namespace tessarin
