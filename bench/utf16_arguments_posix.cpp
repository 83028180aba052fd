// Benchmarks, POSIX: utf16_arguments.h from main's UTF-8 arguments.
#include "utf16.h"
#include "utf16_arguments.h"

namespace tessarin {

std::vector<std::u16string> utf16_arguments(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(utf16_from_utf8(argv[i]));
    }
    return arguments;
}

}  // namespace tessarin
