// Conversion: the output path proposed for an input, and the partial name
// it is written under.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

inline constexpr std::u16string_view kOutputPrefix = u"[Mirelo]";
inline constexpr std::u16string_view kPartialSuffix = u".tessarin-partial";
// Cover images wait beside a run's output as its name + this + n (from 1).
inline constexpr std::u16string_view kCoverCopySuffix = u".cover";

// "[Mirelo]" + the input's file name, in the input's folder.
std::u16string proposed_output_path(std::u16string_view input);

// Where an output is written until it has been checked: beside it, hidden,
// under a name no output has (each starts with "[Mirelo]") and no folder scan
// takes for a movie; its type is its output's (output_type_extension), and
// the muxer is named on the command line. attempt 1 gives ".[Mirelo]x.mkv.tessarin-partial",
// a later one ".[Mirelo]x.mkv.2.tessarin-partial" for when that is taken.
std::u16string partial_output_path(std::u16string_view output, int attempt);

// The extension that tells an output's type, of an output's path or of its
// partial's, whose own says nothing: "mkv" for ".[Mirelo]x.mkv.tessarin-partial".
std::u16string output_type_extension(std::u16string_view path);

// For a file name a run writes beside an output while it holds the partial
// (the partial itself or a cover copy of it): the partial's file name. Empty
// for every other name.
std::u16string partial_of_run_file(std::u16string_view name);

}  // namespace tessarin
