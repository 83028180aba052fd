// What the tests of tessarin-cli share: its output's lines, a private copy of it.
#pragma once

#include <string>
#include <vector>

namespace tessarin::testing {

std::vector<std::string> lines_of(const std::string& text);
std::string last_line(const std::string& text);

// A copy of the program in folder with a bin/ of its own, which a test may
// take apart; its prober is prober, the real one unless given.
std::string private_program(const std::string& folder,
                            const std::string& prober = TESSARIN_FFPROBE);

}  // namespace tessarin::testing
