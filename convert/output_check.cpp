// Conversion: judging a finished run's output against its input, stream by stream.
#include "output_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "codec_table.h"
#include "container_fields.h"
#include "container_table.h"
#include "output_format.h"
#include "utf16.h"

namespace tessarin {
namespace {

// The allowance goes one way: mp3 passes where mp2 was expected, but mp2 does not pass where mp3
// was.
bool is_codec(std::string_view stream, std::string_view codec) {
    // MP4 has one object type for MPEG-1 audio of any layer, which FFmpeg
    // calls mp3 when it reads the file back.
    return stream == codec || (codec == "mp2" && stream == "mp3");
}

// The words must start with a lowercase ASCII letter, for track_name makes the capital by
// arithmetic and one_of picks the article from that letter.
std::u16string type_name(StreamType type) {
    switch (type) {
        case StreamType::Video:
            return u"video";
        case StreamType::Audio:
            return u"audio";
        case StreamType::Subtitle:
            return u"subtitle";
        case StreamType::Data:
            return u"data";
        case StreamType::Attachment:
            return u"attachment";
        case StreamType::Other:
            break;
    }
    return u"other";
}

// "Subtitle track 2", "Attachment 1".
std::u16string track_name(StreamType type, std::size_t position) {
    std::u16string name = type_name(type);
    name[0] = static_cast<char16_t>(name[0] - u'a' + u'A');
    if (type != StreamType::Attachment) {
        name += u" track";
    }
    name += u' ';
    // Positions count from 0 within a type, and people count from 1.
    name += utf16_from_utf8(std::to_string(position + 1));
    return name;
}

// "a subtitle track", "an audio track", "an attachment".
std::u16string one_of(StreamType type) {
    const std::u16string name =
        type == StreamType::Attachment ? u"attachment" : type_name(type) + u" track";
    // Of the first letters type_name can give (v, a, s, d, o), only these two are vowels; a new
    // type name starting with another vowel needs adding here.
    const bool vowel = name[0] == u'a' || name[0] == u'o';
    std::u16string text = vowel ? u"an " : u"a ";
    text += name;
    return text;
}

// FFmpeg's "hearing_impaired" becomes "hearing impaired".
std::u16string flag_words(std::string_view flag) {
    std::u16string words = utf16_from_utf8(std::string(flag));
    std::replace(words.begin(), words.end(), u'_', u' ');
    return words;
}

// What differs between an expected stream and the output's, as one sentence;
// empty when nothing the container keeps does.
std::u16string stream_difference(const OutputStream& expected, const StreamInfo& actual,
                                 const ContainerFields* fields, const std::u16string& name) {
    const StreamInfo& source = *expected.source;
    // Only a copied stream must keep its codec and, for audio, its channel count. Converted audio
    // is meant to differ, and judge_output has already tested it before calling this.
    if (!expected.converted &&
        (actual.codec != source.codec ||
         (source.type == StreamType::Audio && actual.channels != source.channels))) {
        return name + u" changed.";
    }
    // With no field table for the container, nothing beyond the codec and channels can be held
    // against the output.
    if (fields == nullptr) {
        return {};
    }
    // The language is held against the source's, but the title below against the planned one,
    // which is part of the expected stream.
    if (fields->language && actual.language != source.language) {
        return name +
               (actual.language.empty() ? u" lost its language." : u" changed its language.");
    }
    if (fields->title && actual.title != expected.title) {
        return name + (actual.title.empty() ? u" lost its title." : u" changed its title.");
    }
    for (std::string_view flag : fields->dispositions) {
        // An empty entry in the table names no flag; looked up like the others, it would mean
        // nothing.
        if (flag.empty()) {
            continue;
        }
        const bool wanted = std::find(expected.dispositions.begin(), expected.dispositions.end(),
                                      flag) != expected.dispositions.end();
        // A flag counts when it differs either way, lost or gained; the first one that does ends
        // the search.
        if (wanted == actual.has(flag)) {
            continue;
        }
        if (flag == "default") {
            return name + (wanted ? u" is no longer the default." : u" became the default.");
        }
        const std::u16string words = flag_words(flag);
        return name + (wanted ? u" lost its " + words + u" flag." : u" was marked " + words + u".");
    }
    return {};
}

}  // namespace

// The checks run from the gravest to the least, and the first that fails gives the verdict.
// Streams are paired by type and place within the type, not by index, so an output that
// interleaves its types differently still matches.
OutputJudgement judge_output(const MediaInfo& input, const FilePlan& plan, const MediaInfo& output,
                             std::u16string_view output_path) {
    if (!output.opened) {
        return {OutputVerdict::Unreadable, {}};
    }
    const ContainerFields* fields = container_fields_for(output_path);
    const std::string_view codec = codec_row(plan.codec).stream_codec;

    // Each side's streams by type, in their order.
    std::map<StreamType, std::vector<OutputStream>> expected;
    for (const OutputStream& stream : output_streams(input, plan)) {
        expected[stream.source->type].push_back(stream);
    }
    // The DVD muxer writes navigation packets of its own where the input's were left out.
    const bool new_navigation =
        output_format_for(output_path, input).muxer == std::u16string_view(u"dvd");
    bool navigation_written = false;
    std::map<StreamType, std::vector<StreamInfo>> actual;
    for (const StreamInfo& stream : output.streams) {
        // The output's chapter track is the muxer's own, not a copied stream.
        if (is_chapter_track(stream)) {
            continue;
        }
        // Only the first navigation stream is passed over. A second one is compared with the
        // input's like any other stream.
        if (new_navigation && !navigation_written && stream.codec == "dvd_nav_packet") {
            navigation_written = true;
            continue;
        }
        actual[stream.type].push_back(stream);
    }
    if (new_navigation && !navigation_written) {
        return {OutputVerdict::Differs, u"The output lost its DVD navigation."};
    }

    // The audio first, in the words a missing sound deserves.
    const std::vector<OutputStream>& audio = expected[StreamType::Audio];
    // Asking for a type that has no streams adds an empty list. References into a std::map stay
    // valid through later insertions, so both hold for the rest of the function.
    const std::vector<StreamInfo>& audio_out = actual[StreamType::Audio];
    // Extra audio passes here and is caught further down as one too many. This test also
    // guarantees that audio_out[i] exists in the loop below.
    if (audio_out.size() < audio.size()) {
        return {OutputVerdict::NoSound, {}};
    }
    for (std::size_t i = 0; i < audio.size(); ++i) {
        if (!audio[i].converted) {
            continue;
        }
        // Converted audio must be stereo as well as in the plan's codec.
        if (!is_codec(audio_out[i].codec, codec) || audio_out[i].channels != 2) {
            return {OutputVerdict::WrongAudio, {}};
        }
        // A rate of 0 means there is none to hold the output to, so it goes unchecked.
        const int rate = output_sample_rate(plan.codec, audio[i].source->sample_rate);
        if (rate != 0 && audio_out[i].sample_rate != rate) {
            return {OutputVerdict::WrongRate, {}};
        }
    }

    // Audio comes round again here: copied tracks get their codec check, and converted ones their
    // language, title and flags.
    for (auto& [type, streams] : expected) {
        const std::vector<StreamInfo>& out = actual[type];
        // With streams missing, places no longer tell which one was lost, so the sentence gives
        // only the type. Returning here also keeps out[i] below within bounds.
        if (out.size() < streams.size()) {
            const std::u16string lost = one_of(type);
            return {OutputVerdict::Differs, u"The output lost " + lost + u"."};
        }
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (std::u16string difference =
                    stream_difference(streams[i], out[i], fields, track_name(type, i));
                !difference.empty()) {
                return {OutputVerdict::Differs, difference};
            }
        }
    }
    for (const auto& [type, out] : actual) {
        // A type that was never expected gets an empty list here, so a single unplanned attachment
        // gives "The output has an attachment too many."
        if (out.size() > expected[type].size()) {
            const std::u16string extra = one_of(type);
            return {OutputVerdict::Differs, u"The output has " + extra + u" too many."};
        }
    }
    // More chapters than the input had are accepted; only fewer count as a loss.
    if (fields != nullptr && fields->chapters && output.chapters < input.chapters) {
        return {OutputVerdict::Differs, u"The output lost its chapters."};
    }

    return {};
}

// Each output stream's length is held against its source's, and only then is the cause sought: a
// jump in the input, then an input shorter than it declares, then the run itself.
OutputJudgement judge_lengths(const MediaInfo& input, const FilePlan& plan, const MediaInfo& output,
                              const StreamLengths& input_lengths,
                              const StreamLengths& output_lengths) {
    // Half a percent, but at least one second: 100 s allows 1 s, 7200 s allows 36 s.
    const auto tolerance = [](double length) { return std::max(1.0, length * 0.005); };
    // Each output stream with the one it came from: by type, in order.
    std::map<StreamType, std::vector<int>> sources;
    for (const OutputStream& stream : output_streams(input, plan)) {
        sources[stream.source->type].push_back(stream.source->index);
    }
    std::map<StreamType, std::size_t> taken;
    bool shorter = false;
    bool longer = false;
    for (const StreamInfo& stream : output.streams) {
        if (is_chapter_track(stream)) {
            continue;
        }
        const std::vector<int>& from = sources[stream.type];
        // The place is counted before any test can skip the stream, so the later streams of its
        // type still meet their own sources.
        const std::size_t position = taken[stream.type]++;
        if (position >= from.size()) {
            continue;
        }
        const double wanted = input_lengths.length(from[position]);
        // A negative length means the input has none to compare with. On the output's side it is
        // taken as 0 instead, so a stream with no length counts as shorter when its source ran
        // over a second.
        if (wanted < 0) {
            continue;
        }
        const double got = std::max(0.0, output_lengths.length(stream.index));
        // Both flags gather over all streams, so one track can be shorter while another is longer.
        shorter = shorter || got < wanted - tolerance(wanted);
        longer = longer || got > wanted + tolerance(wanted);
    }
    if (!shorter && !longer) {
        return {};
    }
    // The input's own fault first, where it has one.
    if (input_lengths.jumped) {
        return {OutputVerdict::JumpNotCopied, {}};
    }
    const double content = input_lengths.content();
    // With 3600 s declared the tolerance is 18 s, so an input whose content ends at 3000 s is
    // below 3582 and is itself incomplete. A declared length of 0 is unknown and proves nothing.
    if (shorter && input.declared_duration > 0 &&
        content < input.declared_duration - tolerance(input.declared_duration)) {
        return {OutputVerdict::IncompleteInput, {}};
    }
    // When some streams are shorter and others longer, the loss is what gets reported.
    return {shorter ? OutputVerdict::Shorter : OutputVerdict::Longer, {}};
}

}  // namespace tessarin
