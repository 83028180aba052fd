// Benchmark: the progress parser over real FFmpeg output lines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "progress_parser.h"
#include "transcode_job.h"

namespace {

constexpr std::size_t kLineBufferSize = 2048;

// Raw FFmpeg 5.1 output lines, as read_output_line returns them.
constexpr const char* kDurationLine =
    "  Duration: 00:01:30.50, start: 0.000000, bitrate: 1234 kb/s\n";
constexpr const char* kProgressLine =
    "frame=  250 fps= 48 q=-1.0 size=    2048kB time=00:00:10.00 bitrate=1677.7kbits/s "
    "speed=1.92x    \r";
constexpr const char* kOtherLine =
    "    Stream #0:1: Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s\n";

// The line exactly as the worker hands it to the parser.
std::string worker_line(const char* raw) {
    std::string line(raw);
    line.push_back('\0');
    tessarin::trim_char(line.data(), ' ');
    line.resize(std::strlen(line.c_str()) + 1);
    return line;
}

// The parser splits the line in place, so every iteration parses a fresh copy.
void BM_ApplyProgressLine(benchmark::State& state, const char* raw) {
    const std::string line = worker_line(raw);
    tessarin::TranscodeJob job{};
    job.duration = 90.5;
    double percent = 0;
    double fps = 0;
    char buffer[kLineBufferSize];
    for (auto _ : state) {
        std::memcpy(buffer, line.data(), line.size());
        tessarin::apply_progress_line(&job, buffer, percent, fps);
        benchmark::DoNotOptimize(percent);
        benchmark::DoNotOptimize(fps);
        benchmark::DoNotOptimize(job.duration);
    }
    state.SetItemsProcessed(state.iterations());
}

// The copy alone, to subtract from the numbers above.
void BM_CopyLineOnly(benchmark::State& state, const char* raw) {
    const std::string line = worker_line(raw);
    char buffer[kLineBufferSize];
    for (auto _ : state) {
        std::memcpy(buffer, line.data(), line.size());
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_ApplyProgressLine, duration, kDurationLine);
BENCHMARK_CAPTURE(BM_ApplyProgressLine, progress, kProgressLine);
BENCHMARK_CAPTURE(BM_ApplyProgressLine, other, kOtherLine);
BENCHMARK_CAPTURE(BM_CopyLineOnly, progress, kProgressLine);

}  // namespace
