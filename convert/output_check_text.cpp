// Conversion: the failure messages of the output check.
#include "output_check_text.h"

namespace tessarin {

// Turns the output check's verdict into the text a user reads, whole or cut short for a list's
// row. Each message is a reason, then a space and a newline, then the advice; output_check_reason
// builds the whole message and cuts it at that pair, so a text written without it would come back
// with its advice. Two verdicts add a part of their own: WrongAudio the codec's display name,
// Differs the sentence in judgement.difference. Complete gives an empty text.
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
            // The difference brings its own full stop: "The output lost a subtitle track." is the
            // whole reason once the advice is cut off.
            return judgement.difference + u" \nPlease check the input video and try again.";
        case OutputVerdict::Shorter:
            return u"Transcoding ended, but the output video ends before the input video does: "
                   u"the input may be damaged. \nPlease check the input video and try again.";
        case OutputVerdict::Longer:
            return u"Transcoding ended, but the output video is longer than the input video. "
                   u"\nPlease check the input video and try again.";
        case OutputVerdict::InputChanged:
            return u"Transcoding ended, but the input video changed after it was read: something "
                   u"may still be writing it. \nPlease wait until the input video is complete "
                   u"and try again.";
        case OutputVerdict::IncompleteInput:
            return u"Transcoding ended, but the output video is short: the input ends before its "
                   u"declared length: it may be an incomplete download. \nPlease download the "
                   u"input video again and try again.";
        case OutputVerdict::JumpNotCopied:
            return u"Transcoding ended, but the output video's length differs from the input's: "
                   u"the input's timestamps jump (as where recordings were joined) and FFmpeg "
                   u"could not copy it through the jump. \nPlease convert each recording on its "
                   u"own.";
        case OutputVerdict::InputUnreadable:
            return u"Transcoding ended, but the input video can no longer be read, so the "
                   u"output cannot be checked against it. \nPlease check the input video and "
                   u"try again.";
    }
    // Reached only by a value that is none of the enumerators; with no default above, a compiler
    // can warn when a new verdict has no case.
    return {};
}

std::u16string output_check_reason(const OutputJudgement& judgement, Codec codec) {
    std::u16string message = output_check_message(judgement, codec);
    // The first space and newline end the reason. Complete's empty message has none: find gives
    // npos, and substr then returns the empty text whole.
    return message.substr(0, message.find(u" \n"));
}

}  // namespace tessarin
