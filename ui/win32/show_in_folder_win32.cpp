// Win32 front end: show_in_folder.h through SHOpenFolderAndSelectItems.
#include <windows.h>

#include <shlobj.h>

#include <string>

#include "show_in_folder.h"

namespace tessarin {

void ShowInFolder(std::u16string_view path) {
    const std::u16string copy(path);
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(reinterpret_cast<const wchar_t*>(copy.c_str()));
    if (item == nullptr) {
        return;  // gone, or never there
    }
    // No children: the shell opens the item's folder and selects the item.
    SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
}

}  // namespace tessarin
