// Conversion: what is done to each stream of a file once it is read.
#include "file_plan.h"

#include <algorithm>

#include "audio_text.h"
#include "codec_table.h"
#include "container_fields.h"
#include "path_helpers.h"

namespace tessarin {
namespace {

// What becomes of stream number index when converts() says whether its
// audio is to be converted.
StreamAction action_for(const MediaInfo& info, std::size_t index,
                        bool (*converts)(const StreamInfo&)) {
    // The order of the tests decides: a chapter track is dropped before a reason to leave it out
    // is looked for, and a stream with such a reason is neither attached as a cover nor converted.
    const StreamInfo& stream = info.streams[index];
    // The muxer writes the chapters again; a copy of their track would be a second.
    if (is_chapter_track(stream)) {
        return StreamAction::Drop;
    }
    if (left_out_reason(info, index)) {
        return StreamAction::LeaveOut;
    }
    if (is_matroska_cover(info, stream)) {
        return StreamAction::Attach;
    }
    // A track with no channels has nothing an encoder could take.
    return converts(stream) && stream.channels > 0 ? StreamAction::Convert : StreamAction::Copy;
}

// Both kinds of plan are built here and differ only in the converts test and keep_original. The
// function pointer takes plain functions and lambdas that capture nothing.
FilePlan plan_where(const MediaInfo& info, Codec codec, Sound sound, bool keep_original,
                    bool (*converts)(const StreamInfo&)) {
    FilePlan plan;
    plan.codec = codec;
    plan.sound = sound;
    plan.keep_original = keep_original;
    // One action for each stream, in the order of info.streams. The functions below pair the two
    // lists by position, so a plan belongs to the MediaInfo it was made from.
    for (std::size_t i = 0; i < info.streams.size(); ++i) {
        plan.actions.push_back(action_for(info, i, converts));
    }
    return plan;
}

}  // namespace

bool player_cannot_play(const StreamInfo& stream) {
    // The codec is compared exactly, case included, with FFmpeg's lower-case names in
    // kOriginalCodecs.
    return stream.type == StreamType::Audio &&
           std::find(kOriginalCodecs.begin(), kOriginalCodecs.end(), stream.codec) !=
               kOriginalCodecs.end();
}

bool needs_conversion(const MediaInfo& info) {
    for (std::size_t i = 0; i < info.streams.size(); ++i) {
        // Asks action_for rather than player_cannot_play alone, so an AC3 track that is left out
        // or has no channels does not call for a conversion.
        if (action_for(info, i, player_cannot_play) == StreamAction::Convert) {
            return true;
        }
    }
    return false;
}

FilePlan list_plan(const MediaInfo& info, Codec codec, Sound sound, bool keep_original) {
    return plan_where(info, codec, sound, keep_original, player_cannot_play);
}

std::optional<std::u16string> original_refusal(const MediaInfo& info, std::u16string_view output) {
    // Stops at the first stream the container cannot keep, so the text names one even when several
    // are refused. A TrueHD track is refused for .mp4 but not for .mkv; an extension without a row
    // refuses each of the four codecs.
    for (const StreamInfo& stream : info.streams) {
        if (player_cannot_play(stream) && !container_keeps_original(output, stream.codec)) {
            // Appended, not concatenated: GCC 12 warns falsely (-Wrestrict) of the latter.
            std::u16string text = u".";
            text += extension_of_path(output);
            text += u" cannot keep the ";
            text += stream_text(stream);
            text += u" original";
            return text;
        }
    }
    return std::nullopt;
}

FilePlan window_plan(const MediaInfo& info, Codec codec, Sound sound) {
    // Here every audio stream with channels is converted, whether or not the player could play it,
    // and no original is kept.
    return plan_where(info, codec, sound, false,
                      [](const StreamInfo& stream) { return stream.type == StreamType::Audio; });
}

// The order of the result matters: build_command_line uses each position as the output stream
// number in its options. The source pointers lead into info.streams, so info must outlive the
// result and its streams must not be moved.
std::vector<OutputStream> output_streams(const MediaInfo& info, const FilePlan& plan) {
    std::vector<OutputStream> streams;
    // Covers are gathered apart and added last, so one in the middle of the input does not shift
    // the numbers of the mapped streams after it.
    std::vector<OutputStream> attached;
    for (std::size_t i = 0; i < info.streams.size() && i < plan.actions.size(); ++i) {
        const StreamInfo& source = info.streams[i];
        if (plan.actions[i] == StreamAction::Drop || plan.actions[i] == StreamAction::LeaveOut) {
            continue;
        }
        if (plan.actions[i] == StreamAction::Attach) {
            OutputStream cover{&source, false, false, source.title, source.dispositions};
            cover.attached = true;
            attached.push_back(std::move(cover));
            continue;
        }
        const bool converted = plan.actions[i] == StreamAction::Convert;
        streams.push_back({&source, converted, false, source.title, source.dispositions});
        // The kept original comes right after its conversion, from the same source. With video at
        // 0 and AC3 at 1, the conversion is output 1 and the original 2, and later streams move up
        // by one.
        if (converted && plan.keep_original) {
            OutputStream original{&source, false, true, {}, source.dispositions};
            // "Surround" becomes "Surround (original)", so that the two tracks can be told apart
            // in a player's list.
            original.title = source.title.empty() ? "Original" : source.title + " (original)";
            // The conversion keeps the "default" flag if the source had it; with the flag on both,
            // a player might start with the original it cannot play.
            std::erase(original.dispositions, "default");
            streams.push_back(std::move(original));
        }
    }
    // The muxer writes the attachments it is given after the mapped streams.
    streams.insert(streams.end(), attached.begin(), attached.end());
    return streams;
}

std::u16string plan_text(const MediaInfo& info, const FilePlan& plan) {
    std::u16string text;
    std::vector<std::u16string_view> left_out;
    for (std::size_t i = 0; i < info.streams.size() && i < plan.actions.size(); ++i) {
        const StreamInfo& stream = info.streams[i];
        // Tested before the stream type, so left-out streams of any type are told. Each wording is
        // gathered once, however many streams share it.
        if (plan.actions[i] == StreamAction::LeaveOut) {
            if (const auto reason = left_out_reason(info, i);
                reason && std::find(left_out.begin(), left_out.end(), left_out_words(*reason)) ==
                              left_out.end()) {
                left_out.push_back(left_out_words(*reason));
            }
            continue;
        }
        if (stream.type != StreamType::Audio) {
            continue;
        }
        if (!text.empty()) {
            text += u", ";
        }
        text += stream_text(stream);
        if (plan.actions[i] == StreamAction::Convert) {
            text += u" → ";
            text += codec_row(plan.codec).display_name;
            if (plan.keep_original) {
                text += u" and kept";
            }
            // Only a converted stream can get this remark: a copied one goes through no sound mix,
            // whatever plan.sound says.
            if (plan.sound != Sound::Standard && !folds_for_dialogue(stream)) {
                text += u" (Standard sound)";
            }
        } else {
            text += u" kept";
        }
    }
    // Tested before the left-out words are added, so a file whose audio was all left out reads "no
    // audio" followed by the reasons.
    if (text.empty()) {
        text = u"no audio";
    }
    for (const std::u16string_view words : left_out) {
        text += u", ";
        text += words;
    }
    return text;
}

std::optional<std::u16string> standard_sound_note(const MediaInfo& info, const FilePlan& plan) {
    if (plan.sound == Sound::Standard) {
        return std::nullopt;
    }
    std::u16string streams;
    for (std::size_t i = 0; i < info.streams.size() && i < plan.actions.size(); ++i) {
        // The same condition under which plan_text adds "(Standard sound)", so the note and the
        // list name the same streams.
        if (plan.actions[i] == StreamAction::Convert && !folds_for_dialogue(info.streams[i])) {
            if (!streams.empty()) {
                streams += u", ";
            }
            streams += stream_text(info.streams[i]);
        }
    }
    // Every converted stream can be folded, or none is converted, so there is nothing to tell.
    if (streams.empty()) {
        return std::nullopt;
    }
    std::u16string note = u"Clear dialogue does not know the channel layout of ";
    note += streams;
    note += u"; its sound is Standard.";
    return note;
}

}  // namespace tessarin
