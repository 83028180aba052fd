// Conversion: whether a finished run's output holds what the run was to write.
#pragma once

#include <string>
#include <string_view>

#include "file_plan.h"
#include "media_info.h"
#include "stream_lengths.h"

namespace tessarin {

enum class OutputVerdict {
    Complete,
    Unreadable,  // the prober cannot read the output
    NoSound,     // fewer audio streams than planned
    WrongAudio,  // a converted stream in another codec, or not two channels
    WrongRate,   // a converted stream not at the rate planned for it
    Differs,     // a stream, a field of one, or the chapters not as they went in
    Shorter,     // an output stream ends before its input stream
    Longer,
    InputChanged,     // the input's size or time is not what it was when read
    IncompleteInput,  // shorter, and the input ends before its declared length
    JumpNotCopied,    // the lengths differ across the input's timestamp jump
    InputUnreadable,  // the input's packets cannot be listed any more
};

struct OutputJudgement {
    OutputVerdict verdict = OutputVerdict::Complete;
    std::u16string
        difference;  // with Differs, in the user's words: "The output lost a subtitle track."
};

// input and output as the prober read them; plan as the run followed it;
// output_path names the container, whose table says which fields it keeps.
// Every stream is compared with the one it came from, field by field where
// the container keeps the field.
OutputJudgement judge_output(const MediaInfo& input, const FilePlan& plan, const MediaInfo& output,
                             std::u16string_view output_path);

// The lengths, once judge_output has found the streams as they should be:
// each output stream must end where the stream it came from ends, both
// counted from their file's first packet with the input's timestamp jumps
// taken out, within the larger of 1 s and 0.5 %. A stream without timed
// packets in the input is not judged.
OutputJudgement judge_lengths(const MediaInfo& input, const FilePlan& plan, const MediaInfo& output,
                              const StreamLengths& input_lengths,
                              const StreamLengths& output_lengths);

}  // namespace tessarin
