// Conversion: the movie file types Browse offers and a folder scan looks for.
#pragma once

#include <array>
#include <string_view>

namespace tessarin {

inline constexpr std::u16string_view kInputFilter =
    u"Movie Files (*.mkv, *.avi, *.flv, *.mp4, *.mov, *.m4v, *.vob, *.ts)|*.mkv; *.avi; *.flv; "
    u"*.mp4; *.mov; *.m4v; *.vob; *.ts||";
// The input filter's extensions, for scanning a folder.
inline constexpr std::array<std::u16string_view, 8> kInputExtensions = {
    u"mkv", u"avi", u"flv", u"mp4", u"mov", u"m4v", u"vob", u"ts"};
inline constexpr std::u16string_view kOutputFilter =
    u"Movie Files (*.mkv, *.avi, *.flv, *.mp4, *.mov, *.m4v, *.vob)|*.mkv; *.avi; *.flv; *.mp4; "
    u"*.mov; *.m4v; *.vob||";

}  // namespace tessarin
