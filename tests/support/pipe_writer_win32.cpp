/*
 * Repeats WriteFile, dropping what each call reports as written, until nothing is left; a failed
 * call ends it without a report.
 */
#include <windows.h>

#include "pipe_writer.h"

namespace tessarin::testing {

void write_to_pipe(PipeHandle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes.data(),
                       static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

}  // namespace tessarin::testing
