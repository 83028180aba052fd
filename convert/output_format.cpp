// Conversion: the muxer table, by the input's type and, for program streams, its content.
#include "output_format.h"

#include <algorithm>

#include "ascii_case.h"
#include "output_name.h"
#include "path_helpers.h"

namespace tessarin {
namespace {

struct FormatRow {
    std::u16string_view extension;
    OutputFormat format;
};

constexpr std::u16string_view kProgramStream = u"";  // chosen by content

constexpr FormatRow kFormatTable[] = {
    {u"mkv", {u"matroska", {}}},
    {u"avi", {u"avi", {}}},
    {u"mp4", {u"mp4", {}}},
    {u"mov", {u"mov", {}}},
    // FFmpeg's own "m4v" muxer writes a raw MPEG-4 video stream.
    {u"m4v", {u"ipod", {}}},
    {u"flv", {u"flv", {}}},
    {u"ts", {u"mpegts", {}}},
    // Blu-ray and camcorder files: 192-byte packets with their time codes.
    {u"mts", {u"mpegts", {u"-mpegts_m2ts_mode", u"1"}}},
    {u"m2ts", {u"mpegts", {u"-mpegts_m2ts_mode", u"1"}}},
    {u"vob", {kProgramStream, {}}},
    {u"mpg", {kProgramStream, {}}},
    {u"mpeg", {kProgramStream, {}}},
};

// A type outside the table, by what FFprobe read: the demuxer's first name.
struct FormatByName {
    std::string_view demuxer;
    std::u16string_view muxer;
};
constexpr FormatByName kFormatsByName[] = {
    {"matroska", u"matroska"}, {"avi", u"avi"},       {"mov", u"mov"},
    {"flv", u"flv"},           {"mpegts", u"mpegts"}, {"asf", u"asf"},
};

bool holds(const MediaInfo& input, std::string_view codec) {
    return std::any_of(input.streams.begin(), input.streams.end(),
                       [codec](const StreamInfo& stream) { return stream.codec == codec; });
}

OutputFormat program_stream_format(const MediaInfo& input) {
    if (holds(input, "dvd_nav_packet")) {
        return {u"dvd", {}};
    }
    if (holds(input, "mpeg1video")) {
        return {u"mpeg", {}};
    }
    return {u"vob", {}};
}

}  // namespace

OutputFormat output_format_for(std::u16string_view output_path, const MediaInfo& input) {
    const std::u16string extension = output_type_extension(output_path);
    for (const FormatRow& row : kFormatTable) {
        if (equal_ignoring_ascii_case(extension, row.extension)) {
            return row.format.muxer == kProgramStream ? program_stream_format(input) : row.format;
        }
    }
    const std::string_view demuxer =
        std::string_view(input.format).substr(0, input.format.find(','));
    if (demuxer == "mpeg") {
        return program_stream_format(input);
    }
    for (const FormatByName& row : kFormatsByName) {
        if (row.demuxer == demuxer) {
            return {row.muxer, {}};
        }
    }
    // Matroska holds every codec there is.
    return {u"matroska", {}};
}

}  // namespace tessarin
