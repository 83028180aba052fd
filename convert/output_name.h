// Conversion: the output path proposed for an input.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

inline constexpr std::u16string_view kOutputPrefix = u"[Mirelo]";

// "[Mirelo]" + the input's file name, in the input's folder.
std::u16string proposed_output_path(std::u16string_view input);

}  // namespace tessarin
