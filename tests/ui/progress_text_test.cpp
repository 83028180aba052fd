/*
 * Checks the remaining time, percent, bar position and fps texts against tables of exact results.
 * All expectations sit in one function that two tests call, first in the locale the program starts
 * with, then in a German one. The same tables must hold both times, so a decimal comma in "42.17
 * %" would fail the second run.
 */
#include "progress_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace tessarin {
namespace {

constexpr std::int64_t kSecond = 1000000;

void expect_window_texts() {
    struct Remaining {
        std::int64_t elapsed_us;
        double percent;
        std::u16string text;
    };
    // The time left is elapsed * (100 - percent) / percent: 90 s at 25 % gives 90 * 75 / 25 = 270
    // s, or 00:04:30. Hours grow past two digits and stop at 2147483647. A percent of zero, below
    // zero or NaN gives zero time with two spaces before "remaining".
    const Remaining remaining[] = {
        {90 * kSecond, 25.0, u"00:04:30 remaining"},
        {10 * kSecond, 0.5, u"00:33:10 remaining"},
        {3700 * kSecond, 1.0, u"101:45:00 remaining"},
        {60 * kSecond, 100.0, u"00:00:00 remaining"},
        {60 * kSecond, 0.0, u"00:00:00  remaining"},
        {60 * kSecond, -5.0, u"00:00:00  remaining"},
        {60 * kSecond, std::nan(""), u"00:00:00  remaining"},
        {360000 * kSecond, 1.0, u"9900:00:00 remaining"},
        // Past the duration, or the clock set back: never a negative time.
        {60 * kSecond, 120.0, u"00:00:00 remaining"},
        {-60 * kSecond, 50.0, u"00:00:00 remaining"},
        {kSecond, 1e-300, u"2147483647:59:59 remaining"},
    };
    for (const Remaining& r : remaining) {
        EXPECT_EQ(remaining_time_text(r.elapsed_us, r.percent), r.text) << r.percent;
    }

    struct Percent {
        double percent;
        std::u16string text;
        int position;
    };
    // The text rounds to two decimals while the position drops the fraction: 99.999 reads "100.00
    // %" but the bar stays at 99 until the run is really at 100.
    const Percent percents[] = {
        {0, u"0.00 %", 0},         {42.1666, u"42.17 %", 42}, {99.999, u"100.00 %", 99},
        {100, u"100.00 %", 100},   {12.5, u"12.50 %", 12},    {-0.5, u"-0.50 %", 0},
        {250.0, u"250.00 %", 250},
    };
    for (const Percent& p : percents) {
        EXPECT_EQ(percent_text(p.percent), p.text);
        EXPECT_EQ(progress_position(p.percent), p.position);
    }

    // Fps drops its fraction too, so 29.97 reads 29, and a value too large for an int stops at
    // 2147483647.
    EXPECT_EQ(fps_text(0), u"0 fps");
    EXPECT_EQ(fps_text(29.97), u"29 fps");
    EXPECT_EQ(fps_text(23.976), u"23 fps");
    EXPECT_EQ(fps_text(1500.9), u"1500 fps");
    EXPECT_EQ(fps_text(1e300), u"2147483647 fps");
}

TEST(ProgressText, FormatsTheWindowsTexts) {
    expect_window_texts();
}

TEST(ProgressText, IgnoresTheUsersLocale) {
    if (std::setlocale(LC_ALL, TESSARIN_GERMAN_LOCALE) == nullptr) {
        GTEST_SKIP() << TESSARIN_GERMAN_LOCALE " is not installed";
    }
    expect_window_texts();
    // The locale belongs to the whole process, so it is put back for tests that run later. Failed
    // EXPECTs do not return early, so this line is still reached after a mismatch.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace tessarin
