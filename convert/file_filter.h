// Conversion: the movie file types Browse offers and a folder scan looks for.
#pragma once

#include <array>
#include <string_view>

namespace tessarin {

// Camcorders (.mts, .m2ts: MPEG-TS) and TV or DVD recordings (.mpg, .mpeg:
// MPEG-PS) carry AC3 as often as films do.
inline constexpr std::u16string_view kInputFilter =
    u"Movie Files (*.mkv, *.avi, *.flv, *.mp4, *.mov, *.m4v, *.vob, *.ts, *.mts, *.m2ts, *.mpg, "
    u"*.mpeg)|*.mkv; *.avi; *.flv; *.mp4; *.mov; *.m4v; *.vob; *.ts; *.mts; *.m2ts; *.mpg; "
    u"*.mpeg||";
// The input filter's extensions, for scanning a folder.
inline constexpr std::array<std::u16string_view, 12> kInputExtensions = {
    u"mkv", u"avi", u"flv", u"mp4",  u"mov", u"m4v",
    u"vob", u"ts",  u"mts", u"m2ts", u"mpg", u"mpeg"};
inline constexpr std::u16string_view kOutputFilter =
    u"Movie Files (*.mkv, *.avi, *.flv, *.mp4, *.mov, *.m4v, *.vob)|*.mkv; *.avi; *.flv; *.mp4; "
    u"*.mov; *.m4v; *.vob||";

}  // namespace tessarin
