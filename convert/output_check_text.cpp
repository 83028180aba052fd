// Conversion: the failure messages of the output check.
#include "output_check_text.h"

namespace tessarin {

std::u16string output_check_message(const OutputJudgement& judgement, Codec codec) {
    switch (judgement.verdict) {
        case OutputVerdict::Complete:
            return {};
        case OutputVerdict::Unreadable:
            return u"Transcoding ended, but the output video cannot be read. \nPlease check the "
                   u"output path and try again.";
        case OutputVerdict::NoSound:
            return u"Transcoding ended, but the output video has no sound track. \nPlease select "
                   u"other audio codec and try again.";
        case OutputVerdict::WrongAudio:
            return u"Transcoding ended, but the output video's sound is not stereo " +
                   std::u16string(codec_row(codec).display_name) +
                   u". \nPlease select other audio codec and try again.";
        case OutputVerdict::WrongRate:
            return u"Transcoding ended, but the output video's sound is not at the sample rate "
                   u"it was to have. \nPlease select other audio codec and try again.";
        case OutputVerdict::Differs:
            return judgement.difference + u" \nPlease check the input video and try again.";
        case OutputVerdict::Shorter:
            return u"Transcoding ended, but the output video is shorter than the input video: "
                   u"the input may have changed or been cut during transcoding. \nPlease check "
                   u"the input video and try again.";
        case OutputVerdict::Longer:
            return u"Transcoding ended, but the output video is longer than the input video. "
                   u"\nPlease check the input video and try again.";
    }
    return {};
}

std::u16string output_check_reason(const OutputJudgement& judgement, Codec codec) {
    std::u16string message = output_check_message(judgement, codec);
    return message.substr(0, message.find(u" \n"));
}

}  // namespace tessarin
