// Command-line program, POSIX: main; the arguments go on as the bytes they are.
#include <string>
#include <vector>

#include "child_process.h"
#include "cli_main.h"

int main(int argc, char** argv) {
    tessarin::prepare_for_child_processes();
    return tessarin::cli_main(std::vector<std::string>(argv, argv + argc));
}
