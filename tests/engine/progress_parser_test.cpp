/*
 * Feeds progress lines to apply_progress_line and checks the job's duration, the percent and the
 * fps, then tests the number, time, fps and trimming helpers alone. One table of lines is run
 * twice, as parameterized tests in the current locale and in a loop under a German one, so a
 * result that depends on the decimal sign fails.
 */
#include "progress_parser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "transcode_job.h"

namespace tessarin {
namespace {

struct StepCase {
    const char* line;  // as the worker hands it over: trimmed, line end kept
    double duration_before;
    double duration_after;
    double percent_after;  // running percent starts at -1 to show "unchanged"
    double fps_after;      // running fps starts at -1 likewise
};

// No row expects a real result below 0, so a -1 that survives means the value was not assigned.
constexpr double kKept = -1;

// The percent is the time over the duration: 10 s of 90.5 s gives 11.05, and 91 s gives 100.55,
// with no cap at 100. A time without colons is read as hours, so "10.00" is 36000 s. A line that
// starts with "frame=" or "size=" sets both values, and a missing marker gives 0: without
// "bitrate" the percent is 0, without "q=" the fps is. Other lines, "Frame=" among them, leave
// both as they were.
const StepCase kStepCases[] = {
    // The duration comes from the prober: a Duration line, which a metadata
    // key can spell too, changes nothing.
    {"Duration: 00:01:30.50, start: 0.000000, bitrate: 1234 kb/s\n", 0, 0, kKept, kKept},
    {"frame=  250 fps= 48 q=-1.0 size=    2048kB time=00:00:10.00 bitrate=1677.7kbits/s\r", 90.5,
     90.5, 11.049723756906078, 48},
    {"frame=  250 fps= 48 q=-1.0 size=    2048kB time=00:00:10.00\r", 90.5, 90.5, 0, 48},
    {"frame=  250 fps= 48 size=    2048kB time=00:00:10.00 bitrate=1677.7kbits/s\r", 90.5, 90.5,
     11.049723756906078, 0},
    {"Duration: N/A, start: 0.000000, bitrate: N/A\n", 7, 7, kKept, kKept},
    {"frame=  250 fps= 48 q=-1.0 size=    2048kB time=00:01:31.00 bitrate=1677.7kbits/s\r", 90.5,
     90.5, 100.5524861878453, 48},
    {"size=    2048kB time=00:00:10.00 bitrate=1677.7kbits/s\r", 90.5, 90.5, 11.049723756906078, 0},
    {"frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A\r", 90.5, 90.5, 0, 0},
    {"frame=  250 fps= 48 q=-1.0 size=    2048kB time=10.00 bitrate=1677.7kbits/s\r", 36000, 36000,
     100, 48},
    {"frame=    1 fps=0.0 q=0.0 size=       0kB time=-00:00:00.05 bitrate=N/A\r", 0.5, 0.5, 10, 0},
    {"DURATION        : 00:01:30.50\n", 5, 5, kKept, kKept},
    {"Frame=  250 fps= 48 q=-1.0 size=    2048kB time=00:00:10.00 bitrate=1677.7kbits/s\r", 90.5,
     90.5, kKept, kKept},
    {"\n", 90.5, 90.5, kKept, kKept},
    {"Stream #0:0: Video: h264 (High), yuv420p(progressive), 320x240, 25 fps\n", 90.5, 90.5, kKept,
     kKept},
    // Lines captured from FFmpeg 5.1.
    {"Duration: 00:00:03.01, start: 0.000000, bitrate: 1157 kb/s\n", 5, 5, kKept, kKept},
    {"frame=    1 fps=0.0 q=-1.0 size=       5kB time=00:00:00.00 bitrate=6668.0kbits/s speed= "
     "429x    \r",
     3, 3, 0, 0},
    {"frame=   75 fps=0.0 q=-1.0 Lsize=     274kB time=00:00:03.00 bitrate= 746.3kbits/s "
     "speed=84.7x    \n",
     3, 3, 100, 0},
    {"frame=  141 fps= 29.97 q=28.0 size=     512kB time=00:00:05.64 bitrate= 743.6kbits/s "
     "speed=1.5e+03x    \r",
     11.28, 11.28, 50, 29.97},
    {"size=N/A time=00:00:01.00 bitrate=N/A speed= 676x    \r", 4, 4, 25, 0},
    {"size=N/A time=N/A bitrate=N/A speed=N/A    \r", 4, 4, 0, 0},
    // Lines captured from the Windows ffmpeg.exe (Debian's 5.1.9) under Wine:
    // each ends in a carriage return, the line feed comes as a line of its own.
    {"Duration: 00:01:00.01, start: 0.000000, bitrate: 2255 kb/s\r", 60.01, 60.01, kKept, kKept},
    {"frame=    1 fps=0.0 q=-1.0 size=       1kB time=00:00:00.00 bitrate= 978.7kbits/s "
     "speed=85.7x    \r",
     60.01, 60.01, 0, 0},
    {"frame= 1015 fps=676 q=-1.0 size=    9216kB time=00:00:40.56 bitrate=1861.1kbits/s "
     "speed=  27x    \r",
     60.01, 60.01, 67.588735210798205, 676},
    {"frame= 1500 fps=714 q=-1.0 Lsize=   14188kB time=00:01:00.01 bitrate=1936.8kbits/s "
     "speed=28.6x    \r",
     60.01, 60.01, 100, 714},
    // Markers out of order, and texts longer than the parsers' buffers.
    {"frame=  1 q=2.0 fps=48 bitrate=1kbits/s time=00:00:01.00\r", 10, 10, 0, 0},
};

class ApplyProgressLine : public ::testing::TestWithParam<StepCase> {};

void check_step(const StepCase& c) {
    TranscodeJob job;
    job.duration = c.duration_before;
    // The text is copied into a writable buffer. strncpy adds no terminator when the source fills
    // the count, so the last byte is set by hand.
    char line[2048];
    std::strncpy(line, c.line, sizeof line - 1);
    line[sizeof line - 1] = '\0';
    double percent = kKept;
    double fps = kKept;
    apply_progress_line(&job, line, percent, fps);
    // Both durations are equal in every row, so this checks that no line changes the job's
    // duration.
    EXPECT_DOUBLE_EQ(job.duration, c.duration_after) << c.line;
    EXPECT_DOUBLE_EQ(percent, c.percent_after) << c.line;
    EXPECT_DOUBLE_EQ(fps, c.fps_after) << c.line;
}

TEST_P(ApplyProgressLine, UpdatesDurationPercentAndFps) {
    check_step(GetParam());
}

// Each row becomes a test of its own, numbered by its place in the table.
INSTANTIATE_TEST_SUITE_P(Lines, ApplyProgressLine, ::testing::ValuesIn(kStepCases));

// Qt sets the user's locale at start-up; on a German desktop strtod would
// read "10.50" as 10.
TEST(ApplyProgressLineUnderGermanLocale, ReadsFullStopDecimals) {
    // A null locale only asks for the current name. The next setlocale may overwrite the returned
    // text, so it is copied into a string first.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, TESSARIN_GERMAN_LOCALE), nullptr)
        << "the " TESSARIN_GERMAN_LOCALE " locale is missing; scripts/setup.sh generates it";
    // With a locale that uses a full stop the loop below would pass without testing anything.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    for (const StepCase& c : kStepCases) {
        check_step(c);
    }
    // The locale belongs to the whole process, so later tests would otherwise run under the German
    // one.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ParseProgressTime, LongTextIsCutAtTheBufferAndNeverOverflows) {
    // The text between "time=" and "bitrate" is longer than the parser's buffer, but the number
    // stands in front and survives the cut.
    std::string line = "frame=1 fps=1 q=1 time=00:00:02.00" + std::string(500, ' ') + "bitrate=1";
    EXPECT_DOUBLE_EQ(parse_progress_time(line.c_str()), 2.0);
    line = "frame=1 time=" + std::string(300, '9') + " bitrate=1";
    EXPECT_GT(parse_progress_time(line.c_str()), 0);  // 127 nines read as hours
}

TEST(ParseProgressFps, LongTextIsCutAtTheBufferAndNeverOverflows) {
    // There is no digit between the markers, so the result is 0 with or without the cut.
    const std::string line = "frame=1 fps=" + std::string(200, ' ') + "q=1";
    EXPECT_DOUBLE_EQ(parse_progress_fps(line.c_str()), 0);
    // The cut takes only zeros behind 12.5, which do not change the value.
    EXPECT_DOUBLE_EQ(parse_progress_fps(("fps=12.5" + std::string(200, '0') + "q=").c_str()), 12.5);
}

// Reading stops at the first character that cannot continue the number: "12:34" gives 12, "3,5"
// gives 3, and "1e" gives 1 because an exponent needs digits. Text with no number gives 0, so 0
// does not tell a real zero from a failure.
TEST(ReadNumber, BehavesLikeStrtodInTheCLocale) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"48", 48},  {" 29.97", 29.97}, {"-1.0", -1},    {"+2", 2},     {"1.5e+03x", 1500},
        {"1e", 1},   {".5", 0.5},       {"5.", 5},       {"N/A", 0},    {"", 0},
        {"--5", 0},  {"-00", 0},        {"\t\n 7kB", 7}, {"0x1A", 26},  {"1e-400", 0},
        {"abc1", 0}, {"00", 0},         {"  -00:00", 0}, {"12:34", 12}, {"3,5", 3},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(read_number(c.text), c.value) << c.text;
    }
    // 1e400 is beyond the largest double, about 1.8e308, and gives positive infinity as strtod
    // does.
    EXPECT_EQ(read_number("1e400"), HUGE_VAL);
}

// Only the given character is removed: in "  frame=1 \n" the space before the line feed stays,
// because the line feed ends the text.
TEST(TrimChar, RemovesRunsAtBothEndsOnly) {
    const struct {
        const char* text;
        char ch;
        const char* trimmed;
    } cases[] = {
        {"==00:00:10.00==", '=', "00:00:10.00"}, {"", ' ', ""},         {"   ", ' ', ""},
        {"  frame=1 \n", ' ', "frame=1 \n"},     {"a  b", ' ', "a  b"}, {" x ", ' ', "x"},
    };
    for (const auto& c : cases) {
        // Guard bytes on both sides catch reads or writes outside the text.
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        char* text = buffer + 8;
        std::strcpy(text, c.text);
        // The length is taken before trimming. The trimmed text is shorter, and what lies between
        // its terminator and the old end is not checked.
        const std::size_t length = std::strlen(c.text);
        trim_char(text, c.ch);
        EXPECT_STREQ(text, c.trimmed);
        EXPECT_EQ(std::string(buffer, 8), std::string(8, '#'));
        // The rear guard starts behind the original terminator. The longest text has 15
        // characters, so the check ends at byte 32 of 64.
        EXPECT_EQ(std::string(text + length + 1, 8), std::string(8, '#'));
    }
}

}  // namespace
}  // namespace tessarin
