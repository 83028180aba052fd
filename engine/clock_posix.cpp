// Engine, POSIX: the system time of clock.h.
#include <time.h>

#include "clock.h"

namespace tessarin {

std::uint64_t system_time_as_file_time() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnixEpochAsFileTime + static_cast<std::uint64_t>(now.tv_sec) * 10000000ULL +
           static_cast<std::uint64_t>(now.tv_nsec) / 100;
}

}  // namespace tessarin
