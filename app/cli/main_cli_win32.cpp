// Command-line program, Windows: wmain, whose UTF-16 arguments keep every name whole.
#include <string>
#include <vector>

#include "child_process.h"
#include "cli_main.h"
#include "utf16.h"

int wmain(int argc, wchar_t** argv) {
    tessarin::prepare_for_child_processes();
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(
            tessarin::utf8_from_utf16(std::u16string(reinterpret_cast<const char16_t*>(argv[i]))));
    }
    return tessarin::cli_main(arguments);
}
