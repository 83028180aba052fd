// Engine: bytes into lines, shared by every reader of a child's output.
#pragma once

namespace tessarin {

// Collects bytes into buffer until a carriage return or line feed (kept),
// limit - 1 bytes, or the end that read_byte reports by returning false;
// then stores a terminating zero and returns the count. Each call of
// read_byte takes exactly one byte, so nothing is read ahead of a line.
template <typename ReadByte>
int assemble_line(char* buffer, int limit, ReadByte read_byte) {
    int count = 0;
    char byte = 0;
    while (count < limit - 1 && read_byte(byte)) {
        buffer[count++] = byte;
        if (byte == '\r' || byte == '\n') {
            break;
        }
    }
    buffer[count] = '\0';
    return count;
}

}  // namespace tessarin
