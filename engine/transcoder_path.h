// Engine: the transcoder path, set once at start-up and read by the command line.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// The process-wide transcoder path, set once at start-up.
void set_transcoder_path(std::u16string_view path);
std::u16string get_transcoder_path();

}  // namespace tessarin
