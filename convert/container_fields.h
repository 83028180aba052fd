// Conversion: what each output container keeps of a stream on a plain copy,
// and which original audio it can carry beside the converted one.
#pragma once

#include <array>
#include <string_view>

namespace tessarin {

// The audio the player cannot play, FFmpeg's names, in the order of
// ContainerFields::originals.
inline constexpr std::array<std::string_view, 4> kOriginalCodecs = {"ac3", "eac3", "dts", "truehd"};

struct ContainerFields {
    std::u16string_view extension;
    bool language;
    bool title;
    // The flags read back as written; empty when none is.
    std::array<std::string_view, 8> dispositions;
    bool chapters;
    // An original of each of kOriginalCodecs copied beside its conversion.
    std::array<bool, 4> originals;
};

// Measured with FFmpeg 5.1 by copying files built with every field
// (`-map 0 -c copy` into the same container, read back by FFprobe). MOV keeps
// only the old Macintosh language codes, so its languages are not compared;
// MP4 and MOV keep titles where FFprobe 5.1 does not read them back.
inline constexpr std::array<ContainerFields, 12> kContainerFields = {{
    {u"mkv",
     true,
     true,
     {"default", "forced", "comment", "hearing_impaired", "visual_impaired", "attached_pic",
      "captions", "descriptions"},
     true,
     {true, true, true, true}},
    {u"mp4",
     true,
     false,
     {"default", "forced", "comment", "hearing_impaired", "visual_impaired", "attached_pic",
      "captions", "descriptions"},
     true,
     {true, true, true, false}},
    {u"mov", false, false, {"default"}, true, {true, true, true, false}},
    {u"m4v", true, false, {"default", "attached_pic"}, true, {true, false, false, false}},
    {u"avi", false, true, {}, false, {true, true, true, false}},
    {u"flv", false, false, {}, false, {false, false, false, false}},
    {u"ts", true, false, {"visual_impaired", "descriptions"}, false, {true, true, true, true}},
    {u"mts", true, false, {"visual_impaired", "descriptions"}, false, {true, true, true, true}},
    {u"m2ts", true, false, {"visual_impaired", "descriptions"}, false, {true, true, true, true}},
    {u"vob", false, false, {}, false, {true, false, true, false}},
    {u"mpg", false, false, {}, false, {true, false, true, false}},
    {u"mpeg", false, false, {}, false, {true, false, true, false}},
}};

// The row of output_path's extension, compared ignoring ASCII case; nullptr
// for an extension not measured, whose fields are then not compared.
const ContainerFields* container_fields_for(std::u16string_view output_path);

// Whether the container at output_path can carry the original of an audio
// stream in codec (FFmpeg's name) beside its conversion.
bool container_keeps_original(std::u16string_view output_path, std::string_view codec);

}  // namespace tessarin
