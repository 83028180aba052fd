// Engine, Windows: transcoder_location.h through GetModuleFileNameW and bin\ffmpeg.exe.
#include <windows.h>

#include <string>
#include <vector>

#include "transcoder_location.h"

namespace tessarin {

// Asks Windows for the running executable's path and places the transcoder and prober at fixed
// paths below its folder. Those paths begin with a backslash because set_up_programs appends them
// to the folder as they are.
std::u16string executable_path() {
    // Long paths can exceed MAX_PATH; the buffer grows until the path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // Zero means the call failed; the caller gets an empty path.
        if (length == 0) {
            return {};
        }
        // A path that does not fit is cut and the buffer's size returned, so only a smaller length
        // proves it whole; 260 of 260 leads to a try with 520.
        if (length < buffer.size()) {
            return std::u16string(buffer.begin(), buffer.begin() + length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::u16string_view transcoder_relative_path() {
    return u"\\bin\\ffmpeg.exe";
}
std::u16string_view transcoder_file_name() {
    return u"ffmpeg.exe";
}

std::u16string_view prober_relative_path() {
    return u"\\bin\\ffprobe.exe";
}

std::u16string_view prober_file_name() {
    return u"ffprobe.exe";
}

bool program_exists(std::u16string_view path) {
    const std::wstring wide(path.begin(), path.end());
    return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace tessarin
