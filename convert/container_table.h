// Conversion: which of the codec table's audio codecs each output container
// the window proposes can hold, as the shipped FFmpeg writes them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "codec_table.h"

namespace tessarin {

struct ContainerRow {
    std::u16string_view extension;
    // By position in the codec table: FLAC, AAC, VORBIS, MP2.
    std::array<bool, kCodecTable.size()> holds;
};

// Measured with FFmpeg 5.1 and the window's command line; a test runs every
// cell against the transcoder each platform ships.
inline constexpr std::array<ContainerRow, 12> kContainerTable = {{
    {u"mkv", {true, true, true, true}},
    {u"avi", {true, true, true, true}},
    // FLAC in MP4 is "experimental" to FFmpeg 5.1, which refuses it.
    {u"mp4", {false, true, true, true}},
    {u"mov", {false, true, true, true}},
    {u"m4v", {false, true, false, false}},
    {u"flv", {false, true, false, false}},
    {u"vob", {false, false, false, true}},
    // FFmpeg writes FLAC and Vorbis into MPEG-TS as a data stream: no sound.
    {u"ts", {false, true, false, true}},
    {u"mts", {false, true, false, true}},
    {u"m2ts", {false, true, false, true}},
    {u"mpg", {false, false, false, true}},
    {u"mpeg", {false, false, false, true}},
}};

// Why the output at output_path cannot hold codec's audio, naming the
// codecs that fit; nothing when it can or when the extension is unknown.
std::optional<std::u16string> container_refusal(Codec codec, std::u16string_view output_path);

}  // namespace tessarin
