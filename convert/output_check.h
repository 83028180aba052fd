// Conversion: whether a finished run's output holds what the run was to write.
#pragma once

#include <string>
#include <string_view>

#include "file_plan.h"
#include "media_info.h"

namespace tessarin {

enum class OutputVerdict {
    Complete,
    Unreadable,  // the prober cannot read the output
    NoSound,     // fewer audio streams than planned
    WrongAudio,  // a converted stream in another codec, or not two channels
    WrongRate,   // a converted stream not at the rate planned for it
    Differs,     // a stream, a field of one, or the chapters not as they went in
    Shorter,     // the input changed or was cut during the run
    Longer,
};

struct OutputJudgement {
    OutputVerdict verdict = OutputVerdict::Complete;
    std::u16string
        difference;  // with Differs, in the user's words: "The output lost a subtitle track."
};

// input and output as the prober read them; plan as the run followed it;
// output_path names the container, whose table says which fields it keeps.
// Every stream is compared with the one it came from, field by field where
// the container keeps the field; the durations must agree within the larger
// of 1 s and 0.5 %.
OutputJudgement judge_output(const MediaInfo& input, const FilePlan& plan, const MediaInfo& output,
                             std::u16string_view output_path);

}  // namespace tessarin
