// Conversion: a reading kept as CBOR by nlohmann/json, field by field.
#include "media_info_record.h"

#include <nlohmann/json.hpp>

namespace tessarin {

NLOHMANN_JSON_SERIALIZE_ENUM(StreamType, {{StreamType::Other, "other"},
                                          {StreamType::Video, "video"},
                                          {StreamType::Audio, "audio"},
                                          {StreamType::Subtitle, "subtitle"},
                                          {StreamType::Data, "data"},
                                          {StreamType::Attachment, "attachment"}})

// A field missing from a record keeps its default: a later reading version
// is read again anyway, so this only spares a lookup error.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StreamInfo, index, type, codec, channels, layout,
                                                sample_rate, language, title, tag, handler,
                                                file_name, mime_type, id, dispositions)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MediaInfo, opened, duration, format, streams,
                                                chapters, declared_duration, size, stated_bit_rate)

std::string media_info_record(const MediaInfo& info) {
    const std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(nlohmann::json(info));
    return {bytes.begin(), bytes.end()};
}

std::optional<MediaInfo> media_info_from_record(std::string_view record) {
    try {
        const nlohmann::json json = nlohmann::json::from_cbor(record);
        return json.get<MediaInfo>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace tessarin
