// Benchmark: the one-byte-per-read line reader over a real pipe.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "output_pipe.h"

namespace {

// The worker's buffer size.
constexpr int kLineLimit = 2048;
constexpr std::size_t kLineLength = 100;
// 40 lines of 100 bytes make blocks of 4000 bytes.
constexpr std::size_t kLinesPerWrite = 40;
constexpr std::size_t kDrainBufferSize = 65536;

int fd_of(tessarin::PipeHandle handle) {
    return static_cast<int>(handle);
}

// The line end is part of the 100 bytes: 99 letters and a newline.
std::string block_of_lines() {
    std::string line(kLineLength - 1, 'x');
    line.push_back('\n');
    std::string block;
    for (std::size_t i = 0; i < kLinesPerWrite; ++i) {
        block += line;
    }
    return block;
}

// A real pipe kept full of 100-byte lines by another thread until stopped.
class LineFeed {
public:
    LineFeed() {
        if (!tessarin::create_output_pipe(m_read_end, m_write_end)) {
            return;
        }
        m_writer = std::thread([this] { write_until_stopped(); });
    }
    // The order matters: raise the flag, read until the writer has closed its end, join, and only
    // then close the read end. Closing it earlier would make a pending write raise SIGPIPE, whose
    // default action ends the process.
    ~LineFeed() {
        m_stop.store(true);
        // Draining unblocks a writer waiting on a full pipe; the end of the
        // output says it has closed its end.
        char sink[kDrainBufferSize];
        while (m_read_end != tessarin::kNoPipe) {
            const ssize_t got = read(fd_of(m_read_end), sink, sizeof sink);
            if (got == 0 || (got < 0 && errno != EINTR)) {
                break;
            }
        }
        if (m_writer.joinable()) {
            m_writer.join();
        }
        tessarin::close_pipe(m_read_end);
    }
    LineFeed(const LineFeed&) = delete;
    LineFeed& operator=(const LineFeed&) = delete;

    bool ok() const { return m_read_end != tessarin::kNoPipe; }
    tessarin::PipeHandle read_end() const { return m_read_end; }

private:
    void write_until_stopped() {
        const std::string block = block_of_lines();
        // The flag is tested only between blocks, so a block once begun is finished, and the
        // output ends on a whole line unless a write fails. Relaxed order is enough, as the flag
        // guards no other data.
        while (!m_stop.load(std::memory_order_relaxed)) {
            std::size_t done = 0;
            while (done < block.size()) {
                const ssize_t n =
                    write(fd_of(m_write_end), block.data() + done, block.size() - done);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    tessarin::close_pipe(m_write_end);
                    return;
                }
                // A pipe may take only part of a block; the next write goes on from there.
                done += static_cast<std::size_t>(n);
            }
        }
        // The reader sees the end of the output only when this end is closed; without it the
        // destructor would wait in read for ever.
        tessarin::close_pipe(m_write_end);
    }

    tessarin::PipeHandle m_read_end = tessarin::kNoPipe;
    tessarin::PipeHandle m_write_end = tessarin::kNoPipe;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

void BM_ReadOutputLine(benchmark::State& state) {
    LineFeed feed;
    if (!feed.ok()) {
        state.SkipWithError("cannot create the pipe");
        return;
    }
    char buffer[kLineLimit];
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const int count = tessarin::read_output_line(feed.read_end(), buffer, kLineLimit);
        if (count == 0) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the output ended early");
            break;
        }
        bytes += count;
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(bytes);
    // One iteration reads one line, so items are lines here as in the baseline.
    state.SetItemsProcessed(state.iterations());
}

// For scale: the same pipe read in large blocks, with a search for each line
// end, which is what one byte per call gives up.
void BM_BlockReadBaseline(benchmark::State& state) {
    LineFeed feed;
    if (!feed.ok()) {
        state.SkipWithError("cannot create the pipe");
        return;
    }
    char buffer[kDrainBufferSize];
    std::int64_t bytes = 0;
    std::int64_t lines = 0;
    for (auto _ : state) {
        const ssize_t got = read(fd_of(feed.read_end()), buffer, sizeof buffer);
        if (got <= 0) {
            state.SkipWithError("the output ended early");
            break;
        }
        const char* next = buffer;
        const char* const end = buffer + got;
        // Lines are counted by their ends, so one split over two reads counts once: 250 bytes from
        // the start of a line give 2, and the remaining 50 wait for the newline in a later read.
        while (const void* found = std::memchr(next, '\n', static_cast<std::size_t>(end - next))) {
            next = static_cast<const char*>(found) + 1;
            ++lines;
        }
        bytes += got;
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(lines);
}

BENCHMARK(BM_ReadOutputLine);
BENCHMARK(BM_BlockReadBaseline);

}  // namespace
