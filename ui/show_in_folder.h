#pragma once

#include <string_view>

namespace tessarin {

// Opens the desktop's file manager on the folder holding path, with the item
// selected. Shows nothing when the path does not exist.
void ShowInFolder(std::u16string_view path);

}  // namespace tessarin
