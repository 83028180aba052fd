// Conversion: each stream's real length, read from FFprobe's listing of a file's packets.
#include "stream_lengths.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "command_line.h"

namespace tessarin {
namespace {

// FFmpeg's own thresholds (dts_delta_threshold, and a tenth of a second back).
constexpr double kJumpOn = 10.0;
// Seconds a packet may lie before its stream's previous one without counting as a jump.
constexpr double kJumpBack = 0.1;

// "12.345000", or nothing for "N/A" and anything else.
std::optional<double> time_of(std::string_view field) {
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must fill the whole field: "12.5x" gives nothing, and so does an empty field.
    if (error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// The earliest start among the streams seen, the one origin all lengths are counted from; 0 when
// no stream had a timed packet.
double StreamLengths::start() const {
    std::optional<double> first;
    for (const StreamSpan& span : spans) {
        if (span.seen) {
            first = std::min(first.value_or(span.start), span.start);
        }
    }
    return first.value_or(0);
}

// Counted from the file's start, not the stream's own: a stream from 1.0 to 11.0 in a file
// starting at 0.5 gives 10.5. -1 means no such stream, or none of its packets timed.
double StreamLengths::length(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= spans.size() ||
        !spans[static_cast<std::size_t>(index)].seen) {
        return -1;
    }
    return spans[static_cast<std::size_t>(index)].end - start();
}

double StreamLengths::content() const {
    double longest = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        longest = std::max(longest, length(static_cast<int>(i)));
    }
    return longest;
}

PacketListReader::PacketListReader(std::vector<bool> continuous, bool closes_jumps)
    : m_continuous(std::move(continuous)), m_closesJumps(closes_jumps) {}

// Pieces may break anywhere, so text after the last newline waits in m_partial for the next piece.
void PacketListReader::feed(std::string_view piece) {
    while (!piece.empty()) {
        const std::size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            m_partial.append(piece);
            return;
        }
        if (m_partial.empty()) {
            takeLine(piece.substr(0, end));
        } else {
            m_partial.append(piece.substr(0, end));
            takeLine(m_partial);
            m_partial.clear();
        }
        piece.remove_prefix(end + 1);
    }
}

StreamLengths PacketListReader::finish(bool read) {
    // The last line may have come without a newline.
    if (!m_partial.empty()) {
        takeLine(m_partial);
        m_partial.clear();
    }
    m_lengths.read = read;
    return m_lengths;
}

// "1,5001.394667,5001.394667,0.032000," (the last comma when the packet has
// side data, which then lists an empty line of its own).
void PacketListReader::takeLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    std::string_view fields[4];
    for (std::string_view& field : fields) {
        const std::size_t comma = line.find(',');
        field = line.substr(0, comma);
        line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    }
    int index = -1;
    const auto [end, error] =
        std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), index);
    // Side data's empty line ends here. The upper bound keeps a garbled index from growing the
    // vectors without measure.
    if (error != std::errc() || end != fields[0].data() + fields[0].size() || index < 0 ||
        index > 65535) {
        return;
    }
    const std::optional<double> pts = time_of(fields[1]);
    const std::optional<double> dts = time_of(fields[2]);
    const double duration = std::max(0.0, time_of(fields[3]).value_or(0));
    if (!pts && !dts) {
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    // Both vectors grow together, so slot is valid in each.
    if (m_tracks.size() <= slot) {
        m_tracks.resize(slot + 1);
        m_lengths.spans.resize(slot + 1);
    }
    Track& track = m_tracks[slot];
    // Decoding times are preferred because presentation times step back wherever frames are
    // reordered.
    const double decoded = dts.value_or(*pts);
    const bool continuous = slot < m_continuous.size() && m_continuous[slot];
    if (m_closesJumps && continuous && track.any) {
        // How far the packet lies from where its stream's previous one ended. With next at 100.04,
        // a packet at 5000.04 gives 4900: the shift falls by 4900 and the packet lands on 100.04.
        const double delta = decoded + m_shift - track.next;
        if (delta > kJumpOn || delta < -kJumpOn || decoded + m_shift + kJumpBack < track.last) {
            // The shift is shared by all streams, so it also moves later packets of those that
            // never set it themselves.
            m_shift -= delta;
            m_lengths.jumped = true;
        }
    }
    track.any = true;
    track.last = decoded + m_shift;
    track.next = track.last + duration;

    StreamSpan& span = m_lengths.spans[slot];
    const double start = pts.value_or(decoded) + m_shift;
    if (!span.seen) {
        span = {true, start, start + duration};
    } else {
        // Packets come in decoding order, so neither the first nor the last one listed need be the
        // stream's edge.
        span.start = std::min(span.start, start);
        span.end = std::max(span.end, start + duration);
    }
}

bool format_closes_jumps(std::string_view format) {
    return format == "mpegts" || format == "mpegtsraw" || format == "mpeg";
}

// takeLine reads the fields by position, in the order asked for here; p=0 drops the section name
// that would otherwise come first.
std::u16string packet_list_command_line(std::u16string_view prober, std::u16string_view path) {
    return join_command_line({std::u16string(prober), u"-v", u"error", u"-show_entries",
                              u"packet=stream_index,pts_time,dts_time,duration_time", u"-of",
                              u"csv=p=0", u"-i", std::u16string(path)});
}

}  // namespace tessarin
