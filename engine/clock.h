// Engine: the wall clock; clock_posix.cpp and clock_win32.cpp supply the system time.
#pragma once

#include <cstdint>

namespace tessarin {

// Seconds are 64-bit so the clock keeps working past January 2038.
struct TimeValue {
    std::int64_t tv_sec;
    std::int32_t tv_usec;
};

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
inline constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

// Pure conversion from a count of 100 ns intervals since 1601 (a FILETIME).
TimeValue time_value_from_file_time(std::uint64_t file_time);

// The system's wall clock as a FILETIME count; one implementation per platform.
std::uint64_t system_time_as_file_time();

// Fills *time (when given) from the wall clock; always returns 0.
int get_time_of_day(TimeValue* time);

// Wall-clock microseconds since 1970-01-01 00:00:00 UTC; not monotonic.
std::int64_t now_microseconds();

}  // namespace tessarin
