#pragma once

#include <string_view>

#include "output_pipe.h"

namespace tessarin::testing {

// Writes all of bytes to the pipe, with the platform's own write call.
void write_to_pipe(PipeHandle handle, std::string_view bytes);

}  // namespace tessarin::testing
