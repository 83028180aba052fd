/*
 * Repeats write() because a pipe may take only part of the bytes; an error ends it without a
 * report.
 */
#include <unistd.h>

#include "pipe_writer.h"

namespace tessarin::testing {

void write_to_pipe(PipeHandle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(static_cast<int>(handle), bytes.data(), bytes.size());
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace tessarin::testing
