// What the tests of tessarin-cli share.
#include "cli_test_support.h"

#include <filesystem>
#include <sstream>

namespace tessarin::testing {

namespace fs = std::filesystem;

// A final newline adds no empty last line: "a\nb\n" gives "a" and "b". Blank lines in between are
// kept, and empty text gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string last_line(const std::string& text) {
    const auto lines = lines_of(text);
    return lines.empty() ? std::string() : lines.back();
}

// Works once per folder: copy_file and create_symlink both throw when the target already exists.
std::string private_program(const std::string& folder, const std::string& prober) {
    fs::create_directories(folder + "/bin");
    fs::copy_file(TESSARIN_CLI, folder + "/tessarin-cli");
    fs::create_symlink(TESSARIN_FFMPEG, folder + "/bin/ffmpeg");
    fs::create_symlink(prober, folder + "/bin/ffprobe");
    return folder + "/tessarin-cli";
}

}  // namespace tessarin::testing
