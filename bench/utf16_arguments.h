// Benchmarks: the program's arguments as UTF-16; utf16_arguments_posix.cpp and
// utf16_arguments_win32.cpp implement it.
#pragma once

#include <string>
#include <vector>

namespace tessarin {

// The program's arguments as UTF-16, the program's name first. Windows hands
// main() its arguments in the ANSI code page, so there they come from the
// wide command line instead.
std::vector<std::u16string> utf16_arguments(int argc, char** argv);

}  // namespace tessarin
