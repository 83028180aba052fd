// Conversion: each stream's real length, read from FFprobe's listing of a file's packets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// What a stream's packets span, in seconds, with any timestamp jump that
// FFmpeg closes up when it copies the file taken out.
struct StreamSpan {
    bool seen = false;  // the stream has a packet with a time
    double start = 0;   // its first packet's time
    double end = 0;     // its last packet's time plus that packet's duration
};

struct StreamLengths {
    bool read = false;              // the prober listed the packets to the end
    std::vector<StreamSpan> spans;  // by stream index
    bool jumped = false;            // a timestamp jump was closed up

    // The file's first packet time; 0 when it has none.
    double start() const;
    // From the file's start to the end of the stream's last packet; negative
    // when the stream has no packet with a time.
    double length(int index) const;
    // From the file's start to the end of its last packet: what it holds.
    double content() const;
};

// Reads `ffprobe -show_entries packet=stream_index,pts_time,dts_time,
// duration_time -of csv=p=0` piece by piece, as it comes: a two-hour film
// lists some 400,000 packets, which are never held whole. Pure and locale-free.
class PacketListReader {
public:
    // continuous: by stream index, whether a stream's packets follow each
    // other without gaps (audio and video), on which a jump is seen.
    // closes_jumps: whether FFmpeg closes up the format's jumps (MPEG-TS and
    // MPEG-PS): a time that goes back more than 0.1 s, or on more than 10 s,
    // moves every later packet, as FFmpeg's copy does.
    PacketListReader(std::vector<bool> continuous, bool closes_jumps);

    void feed(std::string_view piece);
    // The lengths once the listing has ended; read as the caller says.
    StreamLengths finish(bool read);

private:
    struct Track {
        bool any = false;
        double last = 0;  // the last packet's decoding time, moved
        double next = 0;  // when the next one is due
    };

    void takeLine(std::string_view line);

    std::vector<bool> m_continuous;
    bool m_closesJumps;
    std::string m_partial;  // a line not yet ended
    std::vector<Track> m_tracks;
    StreamLengths m_lengths;
    double m_shift = 0;  // what the jumps so far move a time by
};

// Whether FFmpeg closes up timestamp jumps in the format FFprobe names so.
bool format_closes_jumps(std::string_view format);

// The prober's command that lists path's packets for PacketListReader.
std::u16string packet_list_command_line(std::u16string_view prober, std::u16string_view path);

}  // namespace tessarin
