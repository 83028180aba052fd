// Engine, Windows: the output pipe of output_pipe.h.
#include <windows.h>

#include "line_assembly.h"
#include "output_pipe.h"

namespace tessarin {
namespace {

// Builds the output pipe on an anonymous Windows pipe whose ends travel as integers and are cast
// back to HANDLE for the system calls; lines are assembled from one-byte ReadFile calls.
HANDLE handle_of(PipeHandle value) {
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

bool create_output_pipe(PipeHandle& read_end, PipeHandle& write_end) {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    HANDLE read_handle = nullptr;
    HANDLE write_handle = nullptr;
    if (!CreatePipe(&read_handle, &write_handle, &attributes, 0)) {
        return false;
    }
    // CreatePipe applies bInheritHandle to both ends, so the read end has its inheritance taken
    // off again.
    if (!SetHandleInformation(read_handle, HANDLE_FLAG_INHERIT, 0)) {
        CloseHandle(read_handle);
        CloseHandle(write_handle);
        return false;
    }
    read_end = reinterpret_cast<PipeHandle>(read_handle);
    write_end = reinterpret_cast<PipeHandle>(write_handle);
    return true;
}

void close_pipe(PipeHandle& handle) {
    if (handle != kNoPipe) {
        CloseHandle(handle_of(handle));
        handle = kNoPipe;
    }
}

bool read_output_byte(PipeHandle handle, char& byte) {
    DWORD got = 0;
    // Once the last write handle is closed and the pipe is drained, ReadFile fails, so the end of
    // the output gives false just as an error does.
    return ReadFile(handle_of(handle), &byte, 1, &got, nullptr) && got == 1;
}

int read_output_line(PipeHandle handle, char* buffer, int limit) {
    return assemble_line(buffer, limit,
                         [handle](char& byte) { return read_output_byte(handle, byte); });
}

}  // namespace tessarin
