// Benchmarks, Windows: resident_memory.h from the process's working set.
#include <windows.h>

#include <psapi.h>

#include "resident_memory.h"

namespace tessarin {

std::optional<ResidentMemory> resident_memory() {
    PROCESS_MEMORY_COUNTERS counters{};
    // The structure has to carry its own size before the call fills it.
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return std::nullopt;
    }
    ResidentMemory memory;
    // The counters are in bytes and the division drops the remainder: 5,000,000 bytes becomes 4882
    // kB.
    memory.peak_kib = static_cast<std::int64_t>(counters.PeakWorkingSetSize / 1024);
    memory.current_kib = static_cast<std::int64_t>(counters.WorkingSetSize / 1024);
    return memory;
}

}  // namespace tessarin
