// Benchmarks, POSIX: utf16_arguments.h from main's arguments, as the bytes they are.
#include "utf16.h"
#include "utf16_arguments.h"

namespace tessarin {

std::vector<std::u16string> utf16_arguments(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(utf16_from_system_bytes(argv[i]));
    }
    return arguments;
}

}  // namespace tessarin
