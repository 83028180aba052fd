// Conversion: composing the transcoder's command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

// The transcoder command line for one job. Each path is one quoted argument
// by the C runtime's rule, so a path holding a double quote stays whole.
// Nothing when memory runs out.
std::optional<std::u16string> build_command_line(std::u16string_view input_path,
                                                 std::u16string_view output_path,
                                                 std::u16string_view codec_name);

}  // namespace tessarin
