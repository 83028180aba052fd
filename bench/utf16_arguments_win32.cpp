// Benchmarks, Windows: utf16_arguments.h from the wide command line.
#include <windows.h>

#include "command_line.h"
#include "utf16_arguments.h"

namespace tessarin {

std::vector<std::u16string> utf16_arguments(int, char**) {
    const wchar_t* whole = GetCommandLineW();
    return split_command_line(std::u16string(whole, whole + wcslen(whole)));
}

}  // namespace tessarin
