/*
 * Checks the conversion from FILETIME ticks to Unix time against fixed values, then the live clock
 * against std::chrono. The fixed cases mostly fold seconds and microseconds into one number, so a
 * single comparison covers both fields.
 */
#include "clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tessarin {
namespace {

std::int64_t microseconds_of(std::uint64_t file_time) {
    const TimeValue time = time_value_from_file_time(file_time);
    return time.tv_sec * 1000000 + time.tv_usec;
}

TEST(Clock, ConvertsFileTimeToUnixMicroseconds) {
    EXPECT_EQ(microseconds_of(kUnixEpochAsFileTime), 0);
    // A tick is 100 ns, so 15 ticks are 1.5 microseconds; the half is dropped, not rounded up.
    EXPECT_EQ(microseconds_of(kUnixEpochAsFileTime + 15), 1);
    EXPECT_EQ(microseconds_of(kUnixEpochAsFileTime + 10000000), 1000000);
    // Past January 2038, where a 32-bit count of seconds would wrap.
    EXPECT_EQ(time_value_from_file_time(kUnixEpochAsFileTime + 2200000000ULL * 10000000).tv_sec,
              2200000000LL);
}

TEST(Clock, FollowsTheSystemWallClock) {
    const auto system_us = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    const std::int64_t ours = now_microseconds();
    // The clocks are read one after the other, hence a tolerance.
    EXPECT_LT(std::llabs(ours - system_us), 5 * 1000000);

    TimeValue time{};
    EXPECT_EQ(get_time_of_day(&time), 0);
    EXPECT_GE(time.tv_usec, 0);
    EXPECT_LT(time.tv_usec, 1000000);
    EXPECT_EQ(get_time_of_day(nullptr), 0);
}

}  // namespace
}  // namespace tessarin
