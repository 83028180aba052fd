// Engine: reading FFmpeg's duration and progress lines, locale-free.
#include "progress_parser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "transcode_job.h"

namespace tessarin {
namespace {

// Turns a progress line into a percentage and a frame rate. The text between two known labels is
// copied into a fixed stack buffer, trimmed, and converted by read_number, which mimics strtod but
// ignores the locale; times are first split at their colons. The caller's line is only read, since
// trimming and splitting write to the copy. Text that cannot be read counts as 0.
constexpr std::size_t kTimeBufferSize = 128;
constexpr std::size_t kFpsBufferSize = 64;

bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtok's splitting without its hidden state: runs of separators count as
// one and no piece is empty.
class Tokenizer {
public:
    Tokenizer(char* text, const char* separators) : m_next(text), m_separators(separators) {}

    char* next() {
        m_next += std::strspn(m_next, m_separators);
        if (*m_next == '\0') {
            return nullptr;
        }
        char* piece = m_next;
        m_next += std::strcspn(m_next, m_separators);
        // The separator is overwritten with a zero, so the piece points into the caller's buffer.
        // At the end of the text m_next stays on the terminator, and further calls return null.
        if (*m_next != '\0') {
            *m_next++ = '\0';
        }
        return piece;
    }

private:
    char* m_next;
    const char* m_separators;
};

double hours_minutes_seconds(Tokenizer& pieces) {
    double values[3] = {0, 0, 0};
    for (double& value : values) {
        const char* piece = pieces.next();
        if (piece == nullptr) {
            break;
        }
        value = read_number(piece);
    }
    // "00:01:30.50" gives 0 * 3600 + 1 * 60 + 30.5 = 90.5 seconds. Values fill from the left, so a
    // lone "45" counts as 45 hours.
    return (values[0] * 3600 + values[1] * 60) + values[2];
}

// Copies what stands between `begin` and `end` into a zero-terminated buffer
// of `size` bytes; a longer text keeps its first size - 1 bytes.
void copy_between(const char* begin, const char* end, char* buffer, std::size_t size) {
    // Labels in the reverse order put end before begin; the length is then 0 instead of a huge
    // unsigned value.
    std::size_t length = end > begin ? static_cast<std::size_t>(end - begin) : 0;
    if (length > size - 1) {
        length = size - 1;
    }
    std::memcpy(buffer, begin, length);
    buffer[length] = '\0';
}

}  // namespace

void trim_char(char* text, char ch) {
    const std::size_t length = std::strlen(text);
    std::size_t first = 0;
    while (first < length && text[first] == ch) {
        ++first;
    }
    std::size_t last = length;
    while (last > first && text[last - 1] == ch) {
        --last;
    }
    // Source and target overlap whenever leading characters were dropped, which memmove allows and
    // memcpy does not.
    std::memmove(text, text + first, last - first);
    text[last - first] = '\0';
}

double read_number(const char* text) {
    while (is_c_space(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // from_chars accepts a minus sign of its own, so without this check "--5" would be read as 5.
    if (*text == '+' || *text == '-') {
        return 0;
    }
    const char* end = text + std::strlen(text);
    auto format = std::chars_format::general;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        (std::isxdigit(static_cast<unsigned char>(text[2])) ||
         (text[2] == '.' && std::isxdigit(static_cast<unsigned char>(text[3]))))) {
        // from_chars takes hexadecimal digits without their "0x" prefix, so it is skipped here.
        text += 2;
        format = std::chars_format::hex;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(text, end, value, format);
    if (error == std::errc::result_out_of_range) {
        // strtod gives HUGE_VAL on overflow and 0 on underflow.
        const char* exponent = std::strpbrk(text, format == std::chars_format::hex ? "pP" : "eE");
        // from_chars reports both directions with the same error, so the exponent's sign tells
        // them apart: "1e-999" becomes 0 and "1e999" becomes HUGE_VAL.
        const bool underflow = exponent != nullptr && exponent < stop && exponent[1] == '-';
        value = underflow ? 0.0 : HUGE_VAL;
    } else if (error != std::errc{}) {
        value = 0;
    }
    return negative ? -value : value;
}

bool is_progress_line(const char* line) {
    return starts_with(line, "frame") || starts_with(line, "size=");
}

void apply_progress_line(TranscodeJob* job, char* line, double& percent, double& fps) {
    if (is_progress_line(line)) {
        const double time = parse_progress_time(line);
        // While the duration is not known to be positive, percent keeps its earlier value, but fps
        // is still updated. A time of 90 in a duration of 360 gives 25.
        if (job->duration > 0) {
            percent = (time * 100) / job->duration;
        }
        fps = parse_progress_fps(line);
    }
}

double parse_progress_time(const char* line) {
    const char* time = std::strstr(line, "time");
    const char* bitrate = std::strstr(line, "bitrate");
    if (time == nullptr || bitrate == nullptr) {
        return 0;
    }
    // Skips "time" and the character after it, normally "=".
    const char* begin = time + 5;
    char buffer[kTimeBufferSize];
    copy_between(begin, bitrate, buffer, sizeof buffer);
    trim_char(buffer, '=');
    trim_char(buffer, ' ');
    Tokenizer pieces(buffer, ":");
    return hours_minutes_seconds(pieces);
}

double parse_progress_fps(const char* line) {
    const char* fps = std::strstr(line, "fps=");
    const char* q = std::strstr(line, "q=");
    if (fps == nullptr || q == nullptr) {
        return 0;
    }
    char buffer[kFpsBufferSize];
    // "fps= 25 q=28.0" leaves " 25 " in the buffer, which is trimmed and read as 25.
    copy_between(fps + 4, q, buffer, sizeof buffer);
    trim_char(buffer, ' ');
    return read_number(buffer);
}

}  // namespace tessarin
