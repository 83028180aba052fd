// The Win32 pipe that carries the transcoder's output.
#include <gtest/gtest.h>
#include <windows.h>

#include "output_pipe.h"

namespace tessarin {
namespace {

TEST(LineReader, OnlyTheWriteEndIsInheritable) {
    PipeHandle read_end = kNoPipe;
    PipeHandle write_end = kNoPipe;
    ASSERT_TRUE(create_output_pipe(read_end, write_end));
    DWORD read_flags = 0;
    DWORD write_flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(read_end), &read_flags));
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(write_end), &write_flags));
    // The child needs the write end for its output. If it inherited the read end too, the pipe
    // would keep a reader after the parent closed its own, and the child's writes would not fail.
    EXPECT_EQ(read_flags & HANDLE_FLAG_INHERIT, 0u);
    EXPECT_NE(write_flags & HANDLE_FLAG_INHERIT, 0u);
    close_pipe(read_end);
    close_pipe(write_end);
}

}  // namespace
}  // namespace tessarin
