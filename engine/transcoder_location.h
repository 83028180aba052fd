// Engine: where the running executable and its transcoder are;
// transcoder_location_posix.cpp and transcoder_location_win32.cpp implement it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

// The running executable's full path, links resolved.
std::u16string executable_path();

// Where the transcoder lies below the executable's folder, and its file name.
std::u16string_view transcoder_relative_path();
std::u16string_view transcoder_file_name();

// The prober, FFprobe, beside the transcoder.
std::u16string_view prober_relative_path();
std::u16string_view prober_file_name();

// Whether a program is there: any entry, links followed, so a link whose
// target was removed is missing.
bool program_exists(std::u16string_view path);

// Finds the transcoder and the prober below the folder of executable and, when
// both are there, sets their paths for every command line. Otherwise the
// words for the first one missing: "Cannot find ffmpeg. Please re-install
// Tessarin."
std::optional<std::u16string> set_up_programs(std::u16string_view executable);

}  // namespace tessarin
