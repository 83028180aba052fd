// Windows program: what Tessarin's command line asks for.
#pragma once

#include <optional>
#include <string>

namespace tessarin {

// What Tessarin's own command line asks for: start, perhaps with a file to
// open, or show a message and end with a status, without the window.
struct CommandLineOptions {
    bool start = true;
    int exitStatus = 0;
    std::u16string message;
    std::optional<std::u16string> file;
};

// commandLine: the whole line, as GetCommandLineW gives it, the program's
// name first.
CommandLineOptions parse_command_line_options(const wchar_t* commandLine);

}  // namespace tessarin
