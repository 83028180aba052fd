// Why a file of a list failed, in the user's words: the list runner over the
// real ffmpeg, with a full disk, folders that cannot be written and FFmpeg's
// own errors.
#include "failure_reason.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ending_observer.h"
#include "job_run.h"
#include "list_decision.h"
#include "list_runner.h"
#include "media_fixture.h"
#include "output_name.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

// The reason a list gives for converting input to output.
std::u16string list_reason(const std::string& input, const MediaInfo& media,
                           const std::string& output, Codec codec) {
    EndingObserver observer;
    ListRunner runner(observer);
    runner.convert({{0, utf16_from_utf8(input), media, utf16_from_utf8(output),
                     list_plan(media, codec, Sound::Standard, false), false}});
    observer.waitForEnd();
    runner.wait();
    return observer.outcomes[0] == FileOutcome::Failed ? observer.wide_reasons[0] : u"(not failed)";
}

// The same, from this test program run again as nobody (root writes
// anywhere): a fresh process, since a forked copy of a process with threads
// may not start its own.
std::u16string list_reason_as_nobody(const std::string& input, const std::string& output,
                                     Codec codec) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return u"(no pipe)";
    }
    // Made before the fork: the child only changes its user and runs. A copy
    // beside the output, since the build folder may be closed to nobody.
    const std::string program =
        std::filesystem::path(output).parent_path().parent_path() / "as-nobody";
    std::error_code copied;
    std::filesystem::copy_file("/proc/self/exe", program,
                               std::filesystem::copy_options::overwrite_existing, copied);
    chmod(program.c_str(), 0755);
    std::vector<std::string> words = {
        program, "--gtest_filter=FailureReasonChild.DISABLED_ReasonOfTheOneRun",
        "--gtest_also_run_disabled_tests"};
    std::vector<std::string> settings = {
        "TESSARIN_TEST_INPUT=" + input, "TESSARIN_TEST_OUTPUT=" + output,
        "TESSARIN_TEST_CODEC=" + std::to_string(codec_index(codec))};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& setting : settings) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0 ||
            dup2(fds[1], 1) < 0) {
            _exit(2);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::size_t mark = said.find("\nreason: ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || mark == std::string::npos) {
        return u"(the child failed)";
    }
    const std::size_t from = mark + 9;
    return utf16_from_utf8(said.substr(from, said.find('\n', from) - from));
}

class FailureReason : public ::testing::Test {
protected:
    void SetUp() override {
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        m_folder = make_temp_folder("reasons");
        m_clip = m_folder + "/clip.mkv";
        // Its VORBIS output, some 55 kB, is more than the small disk holds.
        make_clip(m_clip, "ac3", 10);
        m_media =
            probe_file(utf16_from_utf8(TESSARIN_FFPROBE), utf16_from_utf8(m_clip), nullptr).info;
        ASSERT_TRUE(m_media.opened);
    }

    void TearDown() override {
        for (const std::string& mounted : m_mounts) {
            umount2(mounted.c_str(), MNT_DETACH);
        }
    }

    // A small tmpfs at m_folder/name; false unless root may mount it.
    bool mount_tmpfs(const std::string& name, unsigned long flags) {
        const std::string path = m_folder + "/" + name;
        std::filesystem::create_directory(path);
        if (geteuid() != 0 || mount("tmpfs", path.c_str(), "tmpfs", flags, "size=16k") != 0) {
            return false;
        }
        m_mounts.push_back(path);
        return true;
    }

    std::string m_folder;
    std::string m_clip;
    MediaInfo m_media;
    std::vector<std::string> m_mounts;
};

TEST_F(FailureReason, EachFailureSaysItsCause) {
    // FFmpeg's log shows most control characters as "?", but not a tab.
    const std::string noise = m_folder + "/no\tise.mkv";
    std::ofstream(noise) << std::string(4096, '\x5a');
    const std::u16string shown_noise = utf16_from_utf8(m_folder) + u"/no\\tise.mkv";
    struct Case {
        const char* what;
        std::function<bool()> arrange;  // false: it cannot be arranged here
        std::string input;
        std::string output;
        Codec codec;
        std::u16string reason;
        bool as_nobody = false;
    };
    const Case cases[] = {
        {"a full disk", [&] { return mount_tmpfs("full", 0); }, m_clip, m_folder + "/full/out.mkv",
         Codec::Vorbis, u"the disk is full"},
        {"a read-only file system", [&] { return mount_tmpfs("ro", MS_RDONLY); }, m_clip,
         m_folder + "/ro/out.mkv", Codec::Vorbis,
         u"cannot create the output file: Read-only file system"},
        {"a folder the user may not write",
         [&] {
             std::filesystem::create_directory(m_folder + "/locked");
             return chmod((m_folder + "/locked").c_str(), 0555) == 0;
         },
         m_clip, m_folder + "/locked/out.mkv", Codec::Vorbis,
         u"cannot create the output file: Permission denied", geteuid() == 0},
        {"a missing folder", [] { return true; }, m_clip, m_folder + "/missing/out.mkv",
         Codec::Vorbis, u"cannot create the output file: No such file or directory"},
        // MPEG-PS holds no AAC; FFmpeg's last line comes after its cause.
        {"a codec the container refuses", [] { return true; }, m_clip, m_folder + "/out.mpg",
         Codec::Aac, u"FFmpeg could not convert it: Error initializing output stream 0:1 --"},
        // The input's name, in FFmpeg's line, breaks no line of a list.
        {"an input that is no movie", [] { return true; }, noise, m_folder + "/noise out.mkv",
         Codec::Vorbis,
         u"FFmpeg could not convert it: " + shown_noise +
             u": Invalid data found when processing input"},
    };
    std::vector<std::string> not_arranged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.arrange()) {
            not_arranged.push_back(c.what);
            continue;
        }
        const std::u16string reason = c.as_nobody
                                          ? list_reason_as_nobody(c.input, c.output, c.codec)
                                          : list_reason(c.input, m_media, c.output, c.codec);
        EXPECT_EQ(reason, c.reason) << utf8_from_utf16(reason);
        // No partial output is left behind, on the full disk neither.
        const std::filesystem::path folder = std::filesystem::path(c.output).parent_path();
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                EXPECT_EQ(partial_of_run_file(entry.path().filename().u16string()), u"")
                    << entry.path();
            }
        }
    }
    if (!not_arranged.empty()) {
        std::string which;
        for (const std::string& what : not_arranged) {
            which += " " + what + ";";
        }
        GTEST_SKIP() << "needs root to mount a small file system:" << which;
    }
}

// Run by list_reason_as_nobody in a process of its own: the reason of the
// one run its settings name, on a line of its own.
TEST(FailureReasonChild, DISABLED_ReasonOfTheOneRun) {
    const char* input = std::getenv("TESSARIN_TEST_INPUT");
    const char* output = std::getenv("TESSARIN_TEST_OUTPUT");
    const char* codec = std::getenv("TESSARIN_TEST_CODEC");
    if (input == nullptr || output == nullptr || codec == nullptr) {
        GTEST_SKIP() << "run by the table of reasons";
    }
    set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
    set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
    const MediaInfo media = probe_file(get_prober_path(), utf16_from_utf8(input), nullptr).info;
    const std::u16string reason = list_reason(input, media, output, *codec_at(std::atoi(codec)));
    std::printf("\nreason: %s\n", utf8_from_utf16(reason).c_str());
}

// A prober that cannot start: the file is said to be unreadable for that
// cause, not for what it holds, and the list goes on to the next.
TEST(ReadingFailure, AProberThatCannotStartSaysSo) {
    const std::string folder = make_temp_folder("reading");
    make_clip(folder + "/a.mkv");
    set_prober_path(utf16_from_utf8(folder + "/bin/ffprobe"));
    EndingObserver observer;
    ListRunner runner(observer);
    runner.read({utf16_from_utf8(folder + "/a.mkv"), utf16_from_utf8(folder + "/b.mkv")});
    observer.waitForReading();
    set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
    ASSERT_EQ(observer.readings.size(), 2u);
    for (const auto& [index, info] : observer.readings) {
        EXPECT_FALSE(info.opened);
        const FileDecision decision =
            decide_list_file(utf16_from_utf8(folder + "/a.mkv"),
                             utf16_from_utf8(folder + "/[Mirelo]a.mkv"), info, ListChoices{});
        EXPECT_EQ(decision.action, FileAction::Unreadable);
        EXPECT_EQ(decision.reason, u"cannot start FFmpeg: No such file or directory") << index;
    }
}

}  // namespace
}  // namespace tessarin
