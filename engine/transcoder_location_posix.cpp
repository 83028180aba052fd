// Engine, POSIX: transcoder_location.h through /proc/self/exe and bin/ffmpeg.
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "transcoder_location.h"
#include "utf16.h"

namespace tessarin {

// Finds the running program through the /proc/self/exe link and places the transcoder and prober
// at fixed paths below its folder. Those paths begin with a slash because set_up_programs appends
// them to the folder as they are.
std::u16string executable_path() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // readlink cuts a long target without an error, so a full buffer may hold only part of the
        // path: 4096 bytes in 4096 means another try with 8192.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return utf16_from_system_bytes(
                std::string_view(buffer.data(), static_cast<std::size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::u16string_view transcoder_relative_path() {
    return u"/bin/ffmpeg";
}
std::u16string_view transcoder_file_name() {
    return u"ffmpeg";
}

std::u16string_view prober_relative_path() {
    return u"/bin/ffprobe";
}

std::u16string_view prober_file_name() {
    return u"ffprobe";
}

bool program_exists(std::u16string_view path) {
    struct stat info {};
    // Converting back restores escaped bytes, so a folder whose name is not UTF-8 is still found.
    return stat(system_bytes_from_utf16(path).c_str(), &info) == 0;
}

}  // namespace tessarin
