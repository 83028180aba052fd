// Conversion: the streams a copy leaves out on purpose, and why.
#include "left_out_streams.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace tessarin {
namespace {

struct LeftOutRow {
    LeftOut reason;
    std::u16string_view words;
};

// Measured with FFmpeg 5.1 by copying each into its own container and reading
// it back: a copied NAV stream stops the DVD muxer ("Invalid media type
// data"), an EIT table comes back as "bin_data", and a TrueHD track's core
// would be a second conversion of one track (empty in most Blu-ray files,
// where FFmpeg cannot even set up its encoder).
constexpr std::array<LeftOutRow, 3> kLeftOutTable = {{
    {LeftOut::DvdNavigation, u"DVD navigation written anew"},
    {LeftOut::ProgrammeGuide, u"programme guide left out"},
    {LeftOut::TrueHdCore, u"TrueHD's AC3 core left out"},
}};

bool is_truehd_core(const MediaInfo& info, const StreamInfo& stream) {
    return stream.type == StreamType::Audio && stream.codec == "ac3" && !stream.id.empty() &&
           std::any_of(info.streams.begin(), info.streams.end(), [&](const StreamInfo& other) {
               return other.codec == "truehd" && other.id == stream.id;
           });
}

}  // namespace

std::optional<LeftOut> left_out_reason(const MediaInfo& info, std::size_t index) {
    if (index >= info.streams.size()) {
        return std::nullopt;
    }
    const StreamInfo& stream = info.streams[index];
    if (stream.type == StreamType::Data && stream.codec == "dvd_nav_packet") {
        return LeftOut::DvdNavigation;
    }
    if (stream.type == StreamType::Data && stream.codec == "epg") {
        return LeftOut::ProgrammeGuide;
    }
    if (is_truehd_core(info, stream)) {
        return LeftOut::TrueHdCore;
    }
    return std::nullopt;
}

std::u16string_view left_out_words(LeftOut reason) {
    for (const LeftOutRow& row : kLeftOutTable) {
        if (row.reason == reason) {
            return row.words;
        }
    }
    return {};
}

std::optional<std::u16string> copy_refusal(const MediaInfo& info) {
    static constexpr std::u16string_view kTypeNames[] = {u"video",    u"audio",      u"subtitle",
                                                         u"data",     u"attachment", u"other"};
    int position[std::size(kTypeNames)] = {};
    for (std::size_t i = 0; i < info.streams.size(); ++i) {
        const StreamInfo& stream = info.streams[i];
        const auto type = static_cast<std::size_t>(stream.type);
        ++position[type];
        // FFprobe 5.1 says "unknown" for a codec FFmpeg has no name for.
        const bool named = !stream.codec.empty() && stream.codec != "unknown";
        if (named || stream.type == StreamType::Attachment || left_out_reason(info, i)) {
            continue;
        }
        std::u16string text = u"FFmpeg cannot copy ";
        text += kTypeNames[type];
        text += u" track ";
        for (const char digit : std::to_string(position[type])) {
            text += static_cast<char16_t>(digit);
        }
        text += u", whose codec it does not know";
        return text;
    }
    return std::nullopt;
}

}  // namespace tessarin
