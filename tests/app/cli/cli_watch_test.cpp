// tessarin-cli --watch on a real folder with real clips: files copied in
// slowly, by a writer that keeps reopening them, moved in, in a new
// subfolder; a watched folder deleted; SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli_test_support.h"
#include "media_fixture.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the watcher has printed so far, shared with the thread that acts on the folder.
class Watcher {
public:
    // Replaces the stored text instead of appending, so each call has to bring everything printed
    // so far; count() goes through it from the start every time.
    void heard(pid_t pid, const std::string& output) {
        std::lock_guard lock(m_mutex);
        m_pid = pid;
        m_output = output;
    }

    std::string output() {
        std::lock_guard lock(m_mutex);
        return m_output;
    }

    // Waits until an event of that kind names the file (or any, for an
    // empty name); false after a generous deadline.
    bool waitFor(const std::string& event, const std::string& name = "", int times = 1) {
        // 1200 polls of 50 ms make at least 60 s, plus the time count() takes to parse the output.
        for (int polls = 0; polls < 1200; ++polls) {
            if (count(event, name) >= times) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    int count(const std::string& event, const std::string& name) {
        int found = 0;
        // output() hands over a copy and lets go of the lock, so the parsing does not hold up
        // heard().
        for (const std::string& line : lines_of(output())) {
            // With exceptions off, a line that is not JSON, such as one only half arrived, yields
            // a discarded value. That is no object, so the line is skipped and counted on a later
            // poll once it is whole.
            const auto parsed = nlohmann::json::parse(line, nullptr, false);
            if (!parsed.is_object() || parsed.value("event", "") != event) {
                continue;
            }
            // File events carry "input" and folder events "folder"; only the last path component
            // is compared, so "doomed" matches whatever the temporary folder is called.
            const std::string named = parsed.value("input", parsed.value("folder", std::string()));
            found += name.empty() || fs::path(named).filename() == name;
        }
        return found;
    }

    // Call only after heard() has run, for instance after a successful waitFor(): m_pid starts as
    // 0, and kill() with 0 signals the caller's whole process group.
    void stop() {
        std::lock_guard lock(m_mutex);
        kill(m_pid, SIGTERM);
    }

private:
    std::mutex m_mutex;
    pid_t m_pid = 0;
    std::string m_output;
};

std::string bytes_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(CliWatch, EachArrivalConvertsOnceAndNeverBeforeItIsComplete) {
    const std::string clips = make_temp_folder("clips");
    make_clip(clips + "/clip.mkv", "ac3", 3);
    const std::string clip = bytes_of(clips + "/clip.mkv");
    const std::string folder = make_temp_folder("watched");
    fs::create_directories(folder + "/doomed");
    // The library lies outside the watched folder, so writing to it makes no events there.
    const std::string library = clips + "/library.sqlite";

    Watcher watcher;
    std::map<std::string, bool> startedEarly;
    // run_program below returns only when the program has ended, so the folder has to be changed,
    // and the program stopped, from a second thread.
    std::thread actions([&] {
        ASSERT_TRUE(watcher.waitFor("watching"));
        // One writer holds the file open for four seconds of pauses.
        {
            std::ofstream slow(folder + "/slow.mkv", std::ios::binary);
            for (std::size_t part = 0; part < 4; ++part) {
                slow.write(clip.data() + part * clip.size() / 4, clip.size() / 4);
                // Pushes the part out of the stream's buffer, so that the file has really grown
                // before the pause.
                slow.flush();
                std::this_thread::sleep_for(1s);
            }
            slow.write(clip.data() + clip.size() / 4 * 4, clip.size() - clip.size() / 4 * 4);
            // Taken inside the block, while the stream still holds the file open: a "planned"
            // event counted here came before the writer's close.
            startedEarly["slow.mkv"] = watcher.count("planned", "slow.mkv") > 0;
        }
        // Another reopens it for each part, a second apart: each close is an event.
        for (std::size_t part = 0; part < 3; ++part) {
            // The temporary stream is destroyed at the end of this statement, which closes the
            // file before the pause; app mode keeps the earlier parts.
            std::ofstream(folder + "/reopened.mkv", std::ios::binary | std::ios::app)
                .write(clip.data() + part * clip.size() / 3,
                       part < 2 ? clip.size() / 3 : clip.size() - 2 * (clip.size() / 3));
            // No pause after the last part: from that close on a start is legitimate, so the check
            // has to follow at once.
            if (part < 2) {
                std::this_thread::sleep_for(1s);
            }
        }
        startedEarly["reopened.mkv"] = watcher.count("planned", "reopened.mkv") > 0;
        fs::copy_file(clips + "/clip.mkv", clips + "/moved.mkv");
        // The copy is made outside and then renamed, so the whole file appears in one step without
        // any writing in the watched folder.
        fs::rename(clips + "/moved.mkv", folder + "/moved.mkv");
        fs::create_directories(folder + "/new/deeper");
        // Written right after its two folders are made, so the file may be there before the
        // watcher has got to them.
        fs::copy_file(clips + "/clip.mkv", folder + "/new/deeper/nested.mkv");
        fs::remove_all(folder + "/doomed");
        for (const char* name : {"slow.mkv", "reopened.mkv", "moved.mkv", "nested.mkv"}) {
            // EXPECT, not ASSERT: a failed ASSERT would return from the lambda and skip stop(),
            // which ends the watch.
            EXPECT_TRUE(watcher.waitFor("ended", name)) << name;
        }
        EXPECT_TRUE(watcher.waitFor("folder_gone", "doomed"));
        // Its own outputs landing in the folder start nothing more.
        std::this_thread::sleep_for(4s);
        watcher.stop();
    });
    const ProgramResult result =
        run_program({TESSARIN_CLI, "--watch", "-r", "--json", "--library", library, folder},
                    [&](pid_t pid, const std::string& output) { watcher.heard(pid, output); });
    actions.join();

    // A process killed outright by SIGTERM would show as 143 (128 + 15) in a shell; 130 is a
    // status the program chose itself.
    EXPECT_EQ(result.exit_code, 130) << result.output;
    // The map is read only after the join. Comparing it whole also requires both checks to have
    // been made, as a missing key fails too.
    EXPECT_EQ(startedEarly,
              (std::map<std::string, bool>{{"slow.mkv", false}, {"reopened.mkv", false}}));
    for (const char* name : {"slow.mkv", "reopened.mkv", "moved.mkv", "nested.mkv"}) {
        EXPECT_EQ(watcher.count("planned", name), 1) << name;
        EXPECT_EQ(watcher.count("ended", name), 1) << name;
    }
    // The empty name counts every file, so a converted output planned as a new input would make
    // this more than 4.
    EXPECT_EQ(watcher.count("planned", ""), 4) << result.output;
    const nlohmann::json summary = nlohmann::json::parse(last_line(result.output));
    EXPECT_EQ(summary.at("event"), "summary");
    EXPECT_EQ(summary.at("converted"), 4);
    EXPECT_TRUE(fs::exists(folder + "/new/deeper/[Mirelo]nested.mkv"));
    EXPECT_TRUE(fs::exists(folder + "/[Mirelo]slow.mkv"));
}

TEST(CliWatch, AWatchNeedsAFolder) {
    const std::string folder = make_temp_folder("lone");
    make_clip(folder + "/one.mkv", "aac", 1);
    // The clip is real, so the refusal is due to its being a file and not a folder. The run ends
    // by itself, without a signal.
    const ProgramResult result =
        run_program({TESSARIN_CLI, "--watch", "--no-library", folder + "/one.mkv"});
    EXPECT_EQ(result.exit_code, 1) << result.output;
}

}  // namespace
}  // namespace tessarin
