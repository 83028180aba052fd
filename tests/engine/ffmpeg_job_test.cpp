// Jobs over the real ffmpeg, on clips the tests make.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "exit_code.h"
#include "job_runner.h"
#include "media_fixture.h"
#include "transcode_job.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

std::vector<std::string> transcode_command(const std::string& input, const std::string& encoder,
                                           const std::string& output) {
    // Takes every stream of the input, re-encodes the audio to two channels and copies the rest.
    // -y keeps ffmpeg from asking when the output exists.
    return {TESSARIN_FFMPEG, "-i",    input,  "-map", "0",    "-c:v",   "copy",
            "-c:a",          encoder, "-ac",  "2",    "-ab",  "128000", "-c:s",
            "copy",          "-c:d",  "copy", "-c:t", "copy", "-y",     output};
}

// Returns the exit code and leaves the progress samples in record. Jobs whose progress is not
// looked at leave the duration at 0.
std::uint32_t run_job(const std::vector<std::string>& command, JobRecord& record,
                      double duration = 0) {
    return run_to_exit_code(command, &record, duration);
}

TEST(FfmpegJob, ReencodesTheAudioAndCopiesTheVideo) {
    const std::string folder = make_temp_folder("clip");
    const std::string input = folder + "/Trip \"One\".mkv";
    const std::string output = folder + "/[Mirelo]Trip \"One\".mkv";
    // FFmpeg shows 0 fps during its first second, so the run must take longer.
    make_clip(input, "ac3", 120);

    JobRecord record;
    EXPECT_EQ(run_job(transcode_command(input, "libvorbis", output), record, 120), 0u);

    ASSERT_FALSE(record.samples.empty());
    // The last sample need not be exactly 100, so ten points either way are accepted.
    EXPECT_GT(record.samples.back().percent, 90);
    EXPECT_LT(record.samples.back().percent, 110);
    const auto fastest =
        std::max_element(record.samples.begin(), record.samples.end(),
                         [](const Sample& a, const Sample& b) { return a.fps < b.fps; });
    EXPECT_GT(fastest->fps, 0);
    // Equal neighbours count as sorted; only a percentage that drops fails.
    EXPECT_TRUE(
        std::is_sorted(record.samples.begin(), record.samples.end(),
                       [](const Sample& a, const Sample& b) { return a.percent < b.percent; }));

    // Equal hashes show that the video came through the copy unchanged.
    EXPECT_EQ(stream_md5(output, "v:0"), stream_md5(input, "v:0"));
    const AudioInfo audio = probe_audio(output);
    EXPECT_EQ(audio.codec, "vorbis");
    EXPECT_EQ(audio.channels, 2);
}

TEST(FfmpegJob, AnInputThatIsNoMovieFails) {
    const std::string folder = make_temp_folder("noise");
    const std::string input = folder + "/noise.mkv";
    {
        std::FILE* file = std::fopen(input.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The same bytes on each run, so a failure can be repeated. 7919 is odd, so the low byte
        // goes through all 256 values before it repeats: 0, 239, 222 and so on.
        for (int i = 0; i < 4096; ++i)
            std::fputc((i * 7919) & 0xFF, file);
        std::fclose(file);
    }
    JobRecord record;
    const std::uint32_t exit_code =
        run_job(transcode_command(input, "aac", folder + "/out.mkv"), record);
    EXPECT_NE(exit_code, 0u);
    // A failure must stay distinct from a job that was stopped.
    EXPECT_NE(exit_code, kStoppedExitCode);
}

// A small tmpfs fills up while ffmpeg writes; ffmpeg 5.1 still exits with 0.
TEST(FfmpegJob, AFullDiskIsAFailure) {
    const std::string folder = make_temp_folder("full");
    const std::string input = folder + "/input.mkv";
    // Made before the mount and outside it, so only the output has to fit into the 48k.
    make_clip(input, "ac3", 4);
    const std::string small = folder + "/small";
    std::filesystem::create_directory(small);
    // The mount is tried only as root; a mount that is refused skips the test too.
    if (geteuid() != 0 || mount("tmpfs", small.c_str(), "tmpfs", 0, "size=48k") != 0) {
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    JobRecord record;
    const std::uint32_t exit_code =
        run_job(transcode_command(input, "flac", small + "/out.mkv"), record);
    // The exit code is already held, so the mount can go before the checks.
    umount(small.c_str());
    EXPECT_NE(exit_code, 0u);
    EXPECT_NE(exit_code, kStoppedExitCode);
}

}  // namespace
}  // namespace tessarin
