// Engine: the transcoder's and the prober's paths, set once at start-up and
// read by the command lines.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// The process-wide transcoder path, set once at start-up. It sets the
// prober's too, to the prober file beside it.
void set_transcoder_path(std::u16string_view path);
std::u16string get_transcoder_path();

// FFprobe, which tells what a file holds; set after the transcoder's to
// another program.
void set_prober_path(std::u16string_view path);
std::u16string get_prober_path();

}  // namespace tessarin
