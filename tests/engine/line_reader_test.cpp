/*
 * Sends byte strings through a real pipe and checks where read_output_line cuts them. The helper
 * gathers the pieces and guards the buffer, the first test compares their lengths and their joined
 * bytes, and the second their exact text. Together they show that no byte is lost or added, line
 * ends included.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "output_pipe.h"
#include "pipe_writer.h"

namespace tessarin {
namespace {

// Feeds the bytes through a real pipe from another thread and collects what
// each call of the reader returns until it returns 0.
std::vector<std::string> read_lines(const std::string& bytes, int limit) {
    PipeHandle read_end = kNoPipe;
    PipeHandle write_end = kNoPipe;
    EXPECT_TRUE(create_output_pipe(read_end, write_end));
    // A pipe holds a limited amount, so writing a long text before anyone reads could block for
    // good. Closing the write end is what lets the reader come to its final 0.
    std::thread writer([&] {
        testing::write_to_pipe(write_end, bytes);
        close_pipe(write_end);
    });
    std::vector<std::string> lines;
    // The spare bytes past the limit keep their '#', so a terminator written at buffer[limit]
    // shows.
    std::vector<char> buffer(static_cast<std::size_t>(limit) + 8, '#');
    for (;;) {
        const int count = read_output_line(read_end, buffer.data(), limit);
        EXPECT_EQ(buffer[static_cast<std::size_t>(count)], '\0');
        EXPECT_EQ(buffer[static_cast<std::size_t>(limit)], '#') << "wrote past the limit";
        if (count == 0)
            break;
        lines.emplace_back(buffer.data(), static_cast<std::size_t>(count));
    }
    writer.join();
    close_pipe(read_end);
    return lines;
}

TEST(LineReader, SplitsByteStreamsIntoLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::size_t> lengths;
    };
    // One of the 2048 bytes is for the terminator, so a piece has at most 2047: 5000 bytes give
    // 2047 + 2047 + 906.
    const Case cases[] = {
        {"empty", "", {}},
        {"crlf gives two lines", "abc\r\n", {4, 1}},
        {"limit - 2 bytes and a line end", std::string(2046, 'x') + "\n", {2047}},
        {"limit - 1 bytes and a line end", std::string(2047, 'x') + "\n", {2047, 1}},
        {"5000 bytes without a line end", std::string(5000, 'x'), {2047, 2047, 906}},
        {"last line without an end", "one\ntwo", {4, 3}},
        {"progress lines end in CR", "frame=1\rframe=2\r", {8, 8}},
    };
    for (const Case& c : cases) {
        const auto lines = read_lines(c.bytes, 2048);
        std::vector<std::size_t> lengths;
        std::string joined;
        for (const auto& line : lines) {
            lengths.push_back(line.size());
            joined += line;
        }
        EXPECT_EQ(lengths, c.lengths) << c.name;
        EXPECT_EQ(joined, c.bytes) << c.name;
    }
}

TEST(LineReader, KeepsTheLineEndAndText) {
    EXPECT_EQ(read_lines("abc\r\n", 2048), (std::vector<std::string>{"abc\r", "\n"}));
    // A limit of 2 leaves room for one character, so the line end arrives alone.
    EXPECT_EQ(read_lines("a\nb", 2), (std::vector<std::string>{"a", "\n", "b"}));
}

}  // namespace
}  // namespace tessarin
