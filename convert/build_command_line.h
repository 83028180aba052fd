// Conversion: composing the transcoder's command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "file_plan.h"
#include "media_info.h"

namespace tessarin {

// The transcoder command line that makes output from input, info being the
// prober's reading of input: every stream mapped by its number as the plan
// says, the converted ones re-encoded to stereo, each stream's flags given
// as the input had them (so FFmpeg picks no default of its own). Each path is
// one quoted argument by the C runtime's rule, so a path holding a double
// quote stays whole. Nothing when memory runs out.
std::optional<std::u16string> build_command_line(std::u16string_view input_path,
                                                 std::u16string_view output_path,
                                                 const MediaInfo& info, const FilePlan& plan);

}  // namespace tessarin
