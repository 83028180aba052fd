// Windows program: what Tessarin's command line asks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessarin {

// What Tessarin's own command line asks for: start, perhaps with a file to
// open or a list of files and folders for the list window, or show a message
// and end with a status, without the window.
struct CommandLineOptions {
    bool start = true;
    int exitStatus = 0;
    std::u16string message;
    std::optional<std::u16string> file;
    std::vector<std::u16string> list;
};

// commandLine: the whole line, as GetCommandLineW gives it, the program's
// name first.
CommandLineOptions parse_command_line_options(const wchar_t* commandLine);

}  // namespace tessarin
