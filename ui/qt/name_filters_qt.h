// Qt front end: the window logic's file filters in the notation of Qt's file dialogs.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// "Description|*.a; *.b||" in Qt's notation, "Description (*.a *.A *.b *.B)";
// each pattern also in upper case, since file names are case-sensitive here.
// Entries are separated by ";;".
std::u16string qt_name_filters(std::u16string_view pipe_filter);

}  // namespace tessarin
