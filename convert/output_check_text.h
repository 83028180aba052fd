// Conversion: what the user is told when a finished run's output fails the check.
#pragma once

#include <string>
#include <string_view>

#include "codec_table.h"
#include "output_check.h"

namespace tessarin {

// The failure message for a judgement other than Complete; codec is the
// converted audio's.
std::u16string output_check_message(const OutputJudgement& judgement, Codec codec);

// The message's first sentence, the reason without the advice: for a list's row.
std::u16string output_check_reason(const OutputJudgement& judgement, Codec codec);

}  // namespace tessarin
