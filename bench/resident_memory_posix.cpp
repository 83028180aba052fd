// Benchmarks, POSIX: resident_memory.h from Linux's /proc/self/status
// (VmHWM, VmRSS); elsewhere it tells nothing.
#include <cstdio>

#include "resident_memory.h"

namespace tessarin {

// Scans the status file line by line and gives a result only when both sizes were found, so a
// caller never sees one real figure beside a zero.
std::optional<ResidentMemory> resident_memory() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return std::nullopt;
    }
    ResidentMemory memory;
    int found = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        long long kib = 0;
        // The space in the format matches any run of tabs and blanks, so "VmHWM:", a tab and "5120
        // kB" gives 5120.
        if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1) {
            memory.peak_kib = kib;
            ++found;
        } else if (std::sscanf(line, "VmRSS: %lld kB", &kib) == 1) {
            memory.current_kib = kib;
            ++found;
        }
    }
    std::fclose(status);
    if (found != 2) {
        return std::nullopt;
    }
    return memory;
}

}  // namespace tessarin
