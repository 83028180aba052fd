// Engine: where the running executable and its transcoder are;
// transcoder_location_posix.cpp and transcoder_location_win32.cpp implement it.
#pragma once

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

}  // namespace tessarin
