// Benchmarks: this process's resident size; resident_memory_posix.cpp and
// resident_memory_win32.cpp implement it.
#pragma once

#include <cstdint>
#include <optional>

namespace tessarin {

struct ResidentMemory {
    std::int64_t peak_kib = 0;  // the most it has held since it started
    std::int64_t current_kib = 0;
};

// Empty where the system does not tell it.
std::optional<ResidentMemory> resident_memory();

}  // namespace tessarin
