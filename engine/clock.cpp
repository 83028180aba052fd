// Engine: the clock of the job, in microseconds since 1970.
#include "clock.h"

namespace tessarin {

TimeValue time_value_from_file_time(std::uint64_t file_time) {
    // From 100 ns units to microseconds since 1970. A file_time 15,000,000 past the epoch gives
    // 1,500,000, which splits into 1 s and 500,000 us.
    const std::uint64_t since_1970_us = file_time / 10 - kUnixEpochAsFileTime / 10;
    return TimeValue{static_cast<std::int64_t>(since_1970_us / 1000000),
                     static_cast<std::int32_t>(since_1970_us % 1000000)};
}

int get_time_of_day(TimeValue* time) {
    if (time != nullptr) {
        *time = time_value_from_file_time(system_time_as_file_time());
    }
    return 0;
}

std::int64_t now_microseconds() {
    TimeValue time{};
    get_time_of_day(&time);
    // tv_sec is 64-bit, so the product is computed in 64 bits too.
    return time.tv_sec * 1000000 + static_cast<std::int64_t>(time.tv_usec);
}

}  // namespace tessarin
