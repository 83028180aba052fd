/*
 * Makes the media files that tests feed to the transcoder and inspects what comes out, by running
 * real ffmpeg and ffprobe as child processes. The clip, MD5 and probe helpers all go through
 * run_program(), which reads the program's stdout to its end and only then collects its exit
 * status. HeldClip stands apart: it puts a named pipe where a clip would be, and a thread of its
 * own fills the pipe once release() is called.
 */
#include "media_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <utility>

extern char** environ;

namespace tessarin::testing {

ProgramResult run_program(const std::vector<std::string>& arguments) {
    return run_program(arguments, [](pid_t, const std::string&) {});
}

ProgramResult run_program(const std::vector<std::string>& arguments,
                          const std::function<void(pid_t, const std::string&)>& output_so_far) {
    int fds[2];
    // Close-on-exec: a child another thread of the test starts meanwhile
    // must not hold the pipe open (dup2 gives the program its own copy).
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {-1, {}};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as its stdin, a program that reads input meets the end at once and does not
    // wait on the test's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawnp needs the closing null pointer. The other entries point into arguments, which
    // outlives the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before the loop below, or read() would
    // never report the end of the output.
    close(fds[1]);
    ProgramResult result{-1, {}};
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
        if (spawned == 0)
            output_so_far(pid, result.output);
    }
    close(fds[0]);
    // After a failed spawn the pipe has no writer left, so the loop above ended at once and the
    // result is still -1 with no output.
    if (spawned != 0)
        return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal gives 128 plus the signal's number, as in a shell: SIGKILL, 9,
    // gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string make_temp_folder(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "tessarin-tests";
    // Process 812 asking for "movies" in test A.B gets "A.B.movies.812". The process id keeps test
    // programs that run at the same time out of each other's folders, which matters because the
    // next step deletes whatever is there.
    folder /= std::string(info ? info->test_suite_name() : "suite") + "." +
              (info ? info->name() : "test") + "." + name + "." + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string make_movie_folder(const std::string& name) {
    const std::string folder = make_temp_folder(name);
    std::filesystem::create_directory(folder + "/sub");
    make_clip(folder + "/ac3.mkv", "ac3");
    make_clip(folder + "/aac.mp4", "aac");
    make_clip(folder + "/sub/eac3.mp4", "eac3");
    // The fixed seed makes the same 64 KiB of noise in every run.
    std::mt19937 random(19);
    std::ofstream noise(folder + "/noise.mkv", std::ios::binary);
    for (int i = 0; i < 65536; ++i) {
        noise.put(static_cast<char>(random()));
    }
    return folder;
}

void make_clip(const std::string& path, const std::string& audio_codec, double seconds,
               const std::vector<std::string>& extra) {
    // Both generators run without end, so -t alone sets the clip's length. It stands after the
    // inputs and therefore applies to the output.
    std::vector<std::string> arguments = {TESSARIN_FFMPEG,
                                          "-v",
                                          "error",
                                          "-y",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "testsrc2=size=64x48:rate=10",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "sine=frequency=440:sample_rate=48000",
                                          "-t",
                                          std::to_string(seconds),
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "ultrafast",
                                          "-c:a",
                                          audio_codec};
    // Only AC3 gets six channels by default; a caller who wants 5.1 in another codec passes its
    // own -ac in extra.
    if (audio_codec == "ac3") {
        arguments.insert(arguments.end(), {"-ac", "6"});
    } else {
        arguments.insert(arguments.end(), {"-ac", "2"});
    }
    // The size check keeps size() - 4 from wrapping on a short path. The second -c:v replaces the
    // libx264 given above.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".vob") == 0) {
        arguments.insert(arguments.end(), {"-c:v", "mpeg2video", "-f", "vob"});
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(path);
    const ProgramResult result = run_program(arguments);
    // ASSERT_EQ returns from this function only: the test is marked failed, but the caller goes on
    // without the clip.
    ASSERT_EQ(result.exit_code, 0) << "could not make " << path;
}

std::string stream_md5(const std::string& path, const std::string& stream) {
    const ProgramResult result = run_program({TESSARIN_FFMPEG, "-v", "error", "-i", path, "-map",
                                              "0:" + stream, "-c", "copy", "-f", "md5", "-"});
    // The failure text holds the path, so two files that both fail do not compare as equal
    // streams.
    return result.exit_code == 0 ? result.output : "failed: " + path;
}

AudioInfo probe_audio(const std::string& path) {
    const ProgramResult result =
        run_program({TESSARIN_FFPROBE, "-v", "error", "-select_streams", "a:0", "-show_entries",
                     "stream=codec_name,channels", "-of", "default=noprint_wrappers=1", path});
    AudioInfo info;
    std::istringstream lines(result.output);
    std::string line;
    // A line "codec_name=ac3" gives "ac3", the text after the 11 characters of the key. When
    // ffprobe prints nothing, the codec stays empty and the channels 0.
    while (std::getline(lines, line)) {
        if (line.rfind("codec_name=", 0) == 0)
            info.codec = line.substr(11);
        if (line.rfind("channels=", 0) == 0)
            info.channels = std::stoi(line.substr(9));
    }
    return info;
}

HeldClip::HeldClip(const std::string& path, const std::string& clip) : m_clip(clip) {
    // mkfifo fails when something already lies at path, so the name must be unused.
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    // Read and write: the open returns at once, and the reader sees no end
    // of file while this end stays open.
    m_fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(m_fd, 0) << path;
}

HeldClip::~HeldClip() {
    // After release() the feeder owns the descriptor and is waited for. Without it m_fd is still
    // open, and closing it below lets the reader see the end of the file.
    if (m_feeder.joinable())
        m_feeder.join();
    if (m_fd >= 0)
        close(m_fd);
}

// On a thread of its own: the pipe is full long before the reader is done.
void HeldClip::release() {
    // Hands the descriptor to the thread and leaves -1 behind, so the destructor does not close it
    // a second time. Call release() once: assigning over a std::thread that is still joinable ends
    // the process.
    const int fd = std::exchange(m_fd, -1);
    m_feeder = std::thread([fd, clip = m_clip] {
        std::ifstream file(clip, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            // A write may take only part of the bytes; the next one starts where it stopped.
            done += static_cast<std::size_t>(n);
        }
        // Closing after the last byte is what tells the reader that the clip is complete.
        close(fd);
    });
}

}  // namespace tessarin::testing
