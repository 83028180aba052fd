// Command-line program: start-up, the same on every platform once the
// arguments are in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace tessarin {

// arguments: the program's, its name first. Returns the exit status.
int cli_main(const std::vector<std::string>& arguments);

}  // namespace tessarin
