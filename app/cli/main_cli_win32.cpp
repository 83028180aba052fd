// Command-line program, Windows: wmain, whose UTF-16 arguments keep every name
// whole; CLI11 reads them as WTF-8, so that a lone surrogate survives too.
#include <string>
#include <vector>

#include "child_process.h"
#include "cli_main.h"
#include "system_names.h"

int wmain(int argc, wchar_t** argv) {
    tessarin::prepare_for_child_processes();
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(
            tessarin::bytes_of_name(std::u16string(reinterpret_cast<const char16_t*>(argv[i]))));
    }
    return tessarin::cli_main(arguments);
}
