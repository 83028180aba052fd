// Conversion: reading FFprobe's JSON into a file's streams, chapters and length.
#include "media_info.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

#include "ascii_case.h"
#include "command_line.h"
#include "utf16.h"

namespace tessarin {
namespace {

using Json = nlohmann::json;

// A missing codec_type arrives as an empty string and ends as Other, so the stream still gets its
// place in MediaInfo's list.
StreamType type_of(std::string_view name) {
    if (name == "video") {
        return StreamType::Video;
    }
    if (name == "audio") {
        return StreamType::Audio;
    }
    if (name == "subtitle") {
        return StreamType::Subtitle;
    }
    if (name == "data") {
        return StreamType::Data;
    }
    if (name == "attachment") {
        return StreamType::Attachment;
    }
    return StreamType::Other;
}

// A key that is missing or holds something other than a string reads as empty, so callers need no
// test of their own.
std::string text_of(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// FFprobe writes numbers of the format as strings ("62.020000"); read them
// without the process locale.
double number_of(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return 0;
    }
    // A plain JSON number is taken too, so callers need not know which form a field has.
    if (found->is_number()) {
        return found->get<double>();
    }
    if (!found->is_string()) {
        return 0;
    }
    const std::string& text = found->get_ref<const std::string&>();
    double value = 0;
    // When the text starts with no number, as "N/A" does, from_chars leaves value alone and the
    // result is 0, which callers take as unknown.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Containers spell tag names in their own case ("language", "LANGUAGE").
std::string tag_of(const Json& stream, std::u16string_view name) {
    const auto tags = stream.find("tags");
    if (tags == stream.end() || !tags->is_object()) {
        return {};
    }
    // The first matching key wins. The JSON library keeps an object's keys sorted by bytes, so
    // "LANGUAGE" is found before "language" when a stream has both.
    for (const auto& [key, value] : tags->items()) {
        if (value.is_string() && equal_ignoring_ascii_case(utf16_from_utf8(key), name)) {
            return value.get<std::string>();
        }
    }
    return {};
}

// A stream's bit rate as FFprobe gives it, or as Matroska's statistics tag
// (mkvmerge's "BPS") has it; 0 when neither does.
double stated_bit_rate(const Json& stream) {
    // The tag is read only when this rate is missing or not positive, so one stream's rate is not
    // added twice.
    if (const double rate = number_of(stream, "bit_rate"); rate > 0) {
        return rate;
    }
    const std::string tagged = tag_of(stream, u"BPS");
    double rate = 0;
    std::from_chars(tagged.data(), tagged.data() + tagged.size(), rate);
    // A negative rate becomes 0, or it would lower the sum that parse_probe_output builds.
    return std::max(0.0, rate);
}

// Each field is read by itself, so a stream that lacks some still yields a StreamInfo, with 0 or
// an empty string in their place.
StreamInfo stream_of(const Json& stream) {
    StreamInfo info;
    info.index = stream.value("index", 0);
    info.type = type_of(text_of(stream, "codec_type"));
    info.codec = text_of(stream, "codec_name");
    info.channels = stream.value("channels", 0);
    info.layout = text_of(stream, "channel_layout");
    info.tag = text_of(stream, "codec_tag_string");
    // FFprobe writes the sample rate as a string ("48000"), hence number_of here; index and
    // channels are JSON numbers.
    info.sample_rate = static_cast<int>(number_of(stream, "sample_rate"));
    info.language = tag_of(stream, u"language");
    info.title = tag_of(stream, u"title");
    info.handler = tag_of(stream, u"handler_name");
    info.file_name = tag_of(stream, u"filename");
    info.mime_type = tag_of(stream, u"mimetype");
    info.id = text_of(stream, "id");
    if (const auto flags = stream.find("disposition");
        flags != stream.end() && flags->is_object()) {
        // FFprobe lists the flags it knows with 0 or 1; only the names of those set are kept, so
        // has() is a plain search by name.
        for (const auto& [name, value] : flags->items()) {
            if (value.is_number() && value.get<int>() != 0) {
                info.dispositions.push_back(name);
            }
        }
    }
    return info;
}

}  // namespace

// The opened flag turns on only once a format object is found. Every earlier return hands back an
// untouched MediaInfo, which judge_output takes as an unreadable output.
MediaInfo parse_probe_output(std::string_view json) {
    MediaInfo info;
    // No exceptions: output cut short or garbled is a file not read.
    const Json document = Json::parse(json.begin(), json.end(), nullptr, false);
    // A failed parse gives a discarded value, which is no object, so this one test covers broken
    // text and JSON of another shape.
    if (!document.is_object()) {
        return info;
    }
    const auto format = document.find("format");
    if (format == document.end() || !format->is_object()) {
        return info;
    }
    // From here on the file counts as opened, even if the streams or chapters are missing; those
    // then stay an empty list and 0.
    info.opened = true;
    info.format = text_of(*format, "format_name");
    info.duration = number_of(*format, "duration");
    info.declared_duration = info.duration;
    // The clamp comes before the cast because converting a negative double to an unsigned integer
    // is undefined.
    info.size = static_cast<std::uint64_t>(std::max(0.0, number_of(*format, "size")));
    if (const auto streams = document.find("streams");
        streams != document.end() && streams->is_array()) {
        for (const Json& stream : *streams) {
            if (stream.is_object()) {
                info.streams.push_back(stream_of(stream));
                // A stream that states no rate adds 0, so the sum can fall below the real rate;
                // declared_duration_doubtful then errs towards believing the length.
                info.stated_bit_rate += stated_bit_rate(stream);
            }
        }
    }
    if (const auto chapters = document.find("chapters");
        chapters != document.end() && chapters->is_array()) {
        info.chapters = static_cast<int>(chapters->size());
    }
    return info;
}

// The name must match exactly, case included, as FFprobe spells it.
bool StreamInfo::has(std::string_view disposition) const {
    return std::find(dispositions.begin(), dispositions.end(), disposition) != dispositions.end();
}

// At 8,000,000 bit/s, 100 declared seconds need 100,000,000 bytes. A file of 90,000,000 bytes
// allows 99,065,536 and is doubtful; one of 91,000,000 allows 100,165,536 and is not.
bool declared_duration_doubtful(const MediaInfo& info) {
    // A tenth more than the bytes, for the streams' rates are averages.
    const double needed = info.stated_bit_rate / 8 * info.declared_duration;
    // An unknown length or size is 0 and never makes the length doubtful. The fixed 65536 bytes
    // keep very small files, where a tenth is next to nothing, from being doubted.
    return info.declared_duration > 0 && info.size > 0 &&
           needed > 1.1 * static_cast<double>(info.size) + 65536;
}

// The handler name alone is not enough: the tag must fit as well. Both judge_output and
// judge_lengths leave such streams out of their matching, so a change here shifts what they
// compare.
bool is_chapter_track(const StreamInfo& stream) {
    return stream.type == StreamType::Data && stream.handler == "SubtitleHandler" &&
           (stream.tag == "text" || stream.tag == "gpmd");
}

// FFprobe's format name is a list ("matroska,webm"), hence the test of its beginning. A flagged
// picture without a file name does not count.
bool is_matroska_cover(const MediaInfo& info, const StreamInfo& stream) {
    return info.format.starts_with("matroska") && stream.type == StreamType::Video &&
           stream.has("attached_pic") && !stream.file_name.empty();
}

// The result holds copies, and each keeps its index in the whole file, not its place among its
// type.
std::vector<StreamInfo> streams_of_type(const MediaInfo& info, StreamType type) {
    std::vector<StreamInfo> found;
    std::copy_if(info.streams.begin(), info.streams.end(), std::back_inserter(found),
                 [type](const StreamInfo& stream) { return stream.type == type; });
    return found;
}

// The three -show options produce the "format", "streams" and "chapters" keys that
// parse_probe_output looks up. Without -show_format every file would read as not opened.
std::u16string probe_command_line(std::u16string_view prober, std::u16string_view path) {
    return join_command_line({std::u16string(prober), u"-v", u"error", u"-show_format",
                              u"-show_streams", u"-show_chapters", u"-of", u"json", u"-i",
                              std::u16string(path)});
}

std::u16string prober_version_command_line(std::u16string_view prober) {
    return join_command_line(
        {std::u16string(prober), u"-v", u"error", u"-show_program_version", u"-of", u"json"});
}

// Text that does not parse, a missing program_version and a version that is no string all give the
// same empty result.
std::string parse_prober_version(std::string_view json) {
    const Json parsed = Json::parse(json, nullptr, false);
    if (!parsed.is_object()) {
        return {};
    }
    const auto program = parsed.find("program_version");
    return program != parsed.end() && program->is_object() ? text_of(*program, "version")
                                                           : std::string();
}

}  // namespace tessarin
