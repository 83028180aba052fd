// Conversion: the list's decision for one file, from its reading and the list's choices.
#include "list_decision.h"

#include "container_table.h"
#include "file_ops.h"
#include "left_out_streams.h"
#include "output_name.h"
#include "path_helpers.h"

namespace tessarin {

Codec list_codec_for(const std::optional<Codec>& choice, std::u16string_view input) {
    return choice ? *choice : proposed_codec_for(extension_of_path(input));
}

// Knows only names and what is on disk, so the plan stays empty. Nothing is returned for an
// existing output under Ask or Overwrite; decide_list_file settles those.
std::optional<FileDecision> decide_before_reading(std::u16string_view input,
                                                  std::u16string_view output,
                                                  const ListChoices& choices) {
    FileDecision decision;
    decision.action = FileAction::Skip;
    if (file_name_of_path(input).starts_with(kOutputPrefix)) {
        decision.reason = kTessarinOutputReason;
        return decision;
    }
    // An output that is the input itself also exists, but is let through here, so that after
    // reading it can be refused as the same file rather than skipped as done.
    if (choices.existing == ExistingOutputs::Skip && path_entry_exists(output) &&
        !is_same_file(input, output)) {
        decision.reason = kOutputExistsReason;
        decision.outputExists = true;
        return decision;
    }
    return std::nullopt;
}

// The first test that holds decides, so their order matters: a file that already plays is skipped
// even when its output exists or its container would be refused. When none refuses, the action
// stays Convert.
FileDecision decide_list_file(std::u16string_view input, std::u16string_view output,
                              const MediaInfo& info, const ListChoices& choices) {
    FileDecision decision;
    const Codec codec = list_codec_for(choices.codec, input);
    const auto refuse = [&decision](FileAction action, std::u16string_view reason) {
        decision.action = action;
        decision.reason = reason;
    };
    if (file_name_of_path(input).starts_with(kOutputPrefix)) {
        // Named among other files, it would be converted a second time.
        refuse(FileAction::Skip, kTessarinOutputReason);
    } else if (!info.opened) {
        // The reading's own reason comes first: ListRunner::readFile sets one when the prober
        // could not start, which is not the file's fault.
        refuse(FileAction::Unreadable,
               info.unread_reason.empty() ? kUnreadableReason : info.unread_reason);
    } else if (!needs_conversion(info)) {
        refuse(FileAction::Skip, kPlaysAlreadyReason);
    } else if (const auto refusal = container_refusal(codec, output)) {
        refuse(FileAction::Refuse, *refusal);
    } else if (const auto uncopied = copy_refusal(info)) {
        refuse(FileAction::Refuse, *uncopied);
    } else if (is_same_file(input, output)) {
        // Overwriting the input would delete the movie being converted.
        refuse(FileAction::Refuse, kSameFileReason);
    } else if (path_entry_exists(output)) {
        // Set under Ask and Overwrite too, where the action stays Convert. The tests above end the
        // chain sooner, so false does not prove that no output exists.
        decision.outputExists = true;
        if (choices.existing == ExistingOutputs::Skip) {
            refuse(FileAction::Skip, kOutputExistsReason);
        }
    }
    if (choices.keepOriginal && info.opened) {
        decision.originalRefusal = original_refusal(info, output);
    }
    // Refused originals do not refuse the file: with keepOriginal true and originalRefusal set,
    // list_plan is passed false and the action is unchanged.
    decision.plan =
        list_plan(info, codec, choices.sound, choices.keepOriginal && !decision.originalRefusal);
    return decision;
}

std::u16string decision_text(const MediaInfo& info, const FileDecision& decision) {
    if (decision.action != FileAction::Convert) {
        return decision.reason;
    }
    std::u16string text = plan_text(info, decision.plan);
    if (decision.originalRefusal) {
        text += u" (" + *decision.originalRefusal + u")";
    }
    return text;
}

}  // namespace tessarin
