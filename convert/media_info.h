// Conversion: what a file holds, as FFprobe's JSON tells it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_ops.h"

namespace tessarin {

enum class StreamType { Video, Audio, Subtitle, Data, Attachment, Other };

struct StreamInfo {
    int index = 0;
    StreamType type = StreamType::Other;
    std::string codec;  // FFmpeg's codec name: "ac3", "h264", "ass", ...
    int channels = 0;   // audio; 0 when unknown
    std::string layout;
    int sample_rate = 0;
    std::string language;  // "eng"; empty when not tagged
    std::string title;
    std::string tag;        // the container's codec tag: "text" for an MP4 chapter track
    std::string handler;    // MP4 and MOV: the track's handler name
    std::string file_name;  // an attachment's, or a Matroska cover image's
    std::string mime_type;  // the same's
    // The container's own number for the stream ("0x1100", a TS PID); two
    // streams share it when FFmpeg splits one track, as a TrueHD track's AC3 core.
    std::string id;
    // The flags set, by FFmpeg's names ("default", "forced", "comment", ...),
    // in FFprobe's order.
    std::vector<std::string> dispositions;

    bool has(std::string_view disposition) const;
};

struct MediaInfo {
    bool opened = false;  // FFprobe read the file
    double duration = 0;  // seconds; 0 when unknown
    std::string format;   // FFmpeg's format name: "matroska,webm", "mov,mp4,m4a,3gp,3g2,mj2", ...
    std::vector<StreamInfo> streams;
    int chapters = 0;
    // The container's own length; duration is the length the file backs up,
    // its content's when the declared one is doubtful.
    double declared_duration = 0;
    std::uint64_t size = 0;      // bytes, as FFprobe gives it; 0 when unknown
    double stated_bit_rate = 0;  // the streams' stated bit rates, summed; bit/s
    // Where probe_file read the file, and its stamp just before, so that a
    // check can tell whether it changed since.
    std::u16string path;
    std::optional<FileStamp> stamp;
    // Not opened for a cause on Tessarin's side ("cannot start FFmpeg: …");
    // empty when FFprobe ran.
    std::u16string unread_reason;
    // Recalled from the library memory rather than read again.
    bool remembered = false;
};

// What `ffprobe -show_format -show_streams -show_chapters -of json` wrote.
// Pure; output that is no such JSON reads as a file not opened.
MediaInfo parse_probe_output(std::string_view json);

// A declared length the file cannot back up: its streams' stated bit rates
// need more bytes than it has (a download cut short, recordings joined at a
// timestamp jump).
bool declared_duration_doubtful(const MediaInfo& info);

// The chapter track MP4 and MOV files carry beside their chapters (FFmpeg
// 5.1), or its "gpmd" leftover of an earlier copy; timecode and other data
// tracks are not.
bool is_chapter_track(const StreamInfo& stream);

// An image attachment of a Matroska file, as FFprobe 5.1 shows it: a video
// stream flagged attached_pic that carries a file name.
bool is_matroska_cover(const MediaInfo& info, const StreamInfo& stream);

// The streams of one type, in the file's order.
std::vector<StreamInfo> streams_of_type(const MediaInfo& info, StreamType type);

// The command that makes the prober describe path as JSON, its messages
// limited to errors.
std::u16string probe_command_line(std::u16string_view prober, std::u16string_view path);

// The command that makes the prober tell its own version as JSON, and the
// version read from what it wrote ("5.1.8-0+deb12u1"); empty when none.
std::u16string prober_version_command_line(std::u16string_view prober);
std::string parse_prober_version(std::string_view json);

}  // namespace tessarin
