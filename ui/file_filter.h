#pragma once

#include <string>
#include <string_view>

namespace tessarin {

inline constexpr std::u16string_view kInputFilter =
    u"Movie Files (*.mkv, *.avi, *.flv, *.mp4, *.mov, *.m4v, *.vob, *.ts)|*.mkv; *.avi; *.flv; "
    u"*.mp4; *.mov; *.m4v; *.vob; *.ts||";
inline constexpr std::u16string_view kOutputFilter =
    u"Movie Files (*.mkv, *.avi, *.flv, *.mp4, *.mov, *.m4v, *.vob)|*.mkv; *.avi; *.flv; *.mp4; "
    u"*.mov; *.m4v; *.vob||";

// "Description|*.a; *.b||" in Qt's notation, "Description (*.a *.A *.b *.B)";
// each pattern also in upper case, since file names are case-sensitive here.
// Entries are separated by ";;".
std::u16string qt_name_filters(std::u16string_view pipe_filter);

}  // namespace tessarin
