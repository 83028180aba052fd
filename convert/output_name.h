// Conversion: the output path proposed for an input.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

inline constexpr std::u16string_view kOutputPrefix = u"[Mirelo]";

// "[Mirelo]" + the input's file name, in the input's folder.
std::u16string proposed_output_path(std::u16string_view input);

// Where an output is written until it has been checked: beside it, with its
// extension kept so the transcoder picks the same muxer. attempt 1 gives
// "[Mirelo]x.part.mkv", a later one "[Mirelo]x.part2.mkv" for when that is taken.
std::u16string partial_output_path(std::u16string_view output, int attempt);

}  // namespace tessarin
