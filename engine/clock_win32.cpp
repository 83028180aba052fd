// Engine, Windows: the system time of clock.h.
#include <windows.h>

#include "clock.h"

namespace tessarin {

std::uint64_t system_time_as_file_time() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace tessarin
