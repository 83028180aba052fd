// Conversion: a file's reading as the library memory keeps it, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "media_info.h"

namespace tessarin {

// How files are read and what a reading keeps. Raised whenever either
// changes, so that every file is read again rather than recalled as an older
// Tessarin read it.
inline constexpr int kReadingVersion = 1;

// info as CBOR bytes: the description alone, without where it was read or
// when (path, stamp), nor a cause on Tessarin's side.
std::string media_info_record(const MediaInfo& info);

// A record read back; none when the bytes are no such record.
std::optional<MediaInfo> media_info_from_record(std::string_view record);

}  // namespace tessarin
