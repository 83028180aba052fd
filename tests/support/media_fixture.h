#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tessarin::testing {

struct ProgramResult {
    int exit_code;
    std::string output;  // stdout only
};

// Runs a program from an argument vector, without a shell.
ProgramResult run_program(const std::vector<std::string>& arguments);
// The same, calling output_so_far with the program's pid and its output after
// each read of it, so a test can act on the program while it runs.
ProgramResult run_program(const std::vector<std::string>& arguments,
                          const std::function<void(pid_t, const std::string&)>& output_so_far);

// A fresh empty folder under the test's temporary directory.
std::string make_temp_folder(const std::string& name);

// A short clip from FFmpeg's own generators: H.264 video and AC3 5.1 audio,
// or the given audio codec.
// extra: further output options, after the defaults (they win).
void make_clip(const std::string& path, const std::string& audio_codec = "ac3", double seconds = 3,
               const std::vector<std::string>& extra = {});

// A folder of movies for the list window, made by make_temp_folder(name):
// ac3.mkv, aac.mp4 (plays already), noise.mkv (no movie at all) and
// sub/eac3.mp4. Returns its path.
std::string make_movie_folder(const std::string& name);

// The MD5 of one stream's packets, to compare copied streams bit for bit.
std::string stream_md5(const std::string& path, const std::string& stream);

struct AudioInfo {
    std::string codec;
    int channels = 0;
};
AudioInfo probe_audio(const std::string& path);

// A named pipe at path that holds a clip back: a real transcoder reading it
// waits, its run going on, until release() feeds it the whole clip.
class HeldClip {
public:
    HeldClip(const std::string& path, const std::string& clip);
    ~HeldClip();
    HeldClip(const HeldClip&) = delete;
    HeldClip& operator=(const HeldClip&) = delete;

    void release();

private:
    std::string m_clip;
    int m_fd = -1;
    std::thread m_feeder;
};

}  // namespace tessarin::testing
