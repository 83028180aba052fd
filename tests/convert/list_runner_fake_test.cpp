// The list runner over a fake transcoder and prober: how many files run at
// once, stopping, and what a failure leaves, which the real FFmpeg cannot
// be made to show on demand.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "list_runner.h"
#include "media_fixture.h"
#include "output_name.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

// Scripts the two fake programs through environment variables and checks what a ListRunner reports
// and leaves on disk. A test first sets the fake transcoder's steps, then has plan() write small
// inputs and describe their outputs, and hands these to convert(). The runner calls back into
// EndingObserver, which gathers starts, outcomes and reasons under one mutex and wakes the test
// when the list has ended. The steps must be set before convert(), and the observer must outlive
// the runner that refers to it.
constexpr const char* kInputJson =
    R"({"streams": [{"index": 0, "codec_type": "audio", "codec_name": "ac3", "channels": 6,
        "sample_rate": "48000"}], "format": {"duration": "10.000000"}})";
// Differs from the input above in codec and channel count alone: Vorbis in two channels is what
// the plan asks for, so an output described like this passes the check and its file can end as
// Converted.
constexpr const char* kOutputJson =
    R"({"streams": [{"index": 0, "codec_type": "audio", "codec_name": "vorbis", "channels": 2,
        "sample_rate": "48000"}], "format": {"duration": "10.000000"}})";

// Counts starts and appends outcomes instead of overwriting them, so a file that started or ended
// twice shows up in the comparison. The tests read the public maps without the lock, which is why
// they wait for the list's end first.
class EndingObserver : public ListObserver {
public:
    void fileRead(std::uint64_t, int, const MediaInfo&) override {}
    void readingEnded(std::uint64_t) override {}
    void fileStarted(int index) override {
        std::lock_guard lock(m_mutex);
        ++started[index];
    }
    void fileProgress(int index, const FileProgress& progress) override {
        std::lock_guard lock(m_mutex);
        lastPercent[index] = progress.percent;
    }
    void fileChecking(int) override {}
    void fileEnded(int index, FileOutcome outcome, const std::u16string& reason) override {
        std::lock_guard lock(m_mutex);
        ended[index].push_back(outcome);
        reasons[index] = reason;
    }
    void listEnded() override {
        std::lock_guard lock(m_mutex);
        ++listsEnded;
        // Notified with the mutex still held, so the waiting test cannot get past its wait before
        // this call has finished with the condition variable.
        m_changed.notify_all();
    }
    // The predicate looks at the counter, so a list that ended before this call returns at once
    // and a spurious wake-up goes back to waiting. The counter is not reset, so an observer can
    // wait for one list only.
    void waitForList() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return listsEnded > 0; });
    }

    std::map<int, int> started;
    std::map<int, double> lastPercent;
    // Reading a missing index with [] adds an empty vector. A file with no reported end therefore
    // fails an equality check, while code that takes element 0 has to assert the size first.
    std::map<int, std::vector<FileOutcome>> ended;
    std::map<int, std::u16string> reasons;
    int listsEnded = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class ListRunnerFakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::make_temp_folder("runner-fake"));
        fs::create_directories(m_dir / "marks");
        set_transcoder_path(utf16_from_utf8(TESSARIN_FAKE_TRANSCODER));
        set_prober_path(utf16_from_utf8(TESSARIN_FAKE_PROBER));
        setenv("FAKE_PROBER_JSON", kInputJson, 1);
        setenv("FAKE_PROBER_OUTPUT_JSON", kOutputJson, 1);
        // Parsed from the same text the fake prober is given for inputs, so the plans and the
        // prober agree about the source.
        m_media = parse_probe_output(kInputJson);
    }
    void TearDown() override {
        // The environment belongs to the whole test process; values left set would steer the fakes
        // in whichever test runs next.
        unsetenv("FAKE_TRANSCODER_STEPS");
        unsetenv("FAKE_PROBER_JSON");
        unsetenv("FAKE_PROBER_OUTPUT_JSON");
    }

    // The text is a run of fields parted by '|', a step's name followed by its arguments, as in
    // "lines|3|exit|0". It replaces the previous script and holds for every file started
    // afterwards.
    void steps(const std::string& text) { setenv("FAKE_TRANSCODER_STEPS", text.c_str(), 1); }
    std::string marks() const { return (m_dir / "marks").string(); }

    // count files, each with an input of its own; output names as the list gives them.
    std::vector<PlannedFile> plan(int count, const std::string& tag = "clip") {
        std::vector<PlannedFile> files;
        for (int i = 0; i < count; ++i) {
            const std::string name = tag + std::to_string(i) + ".mkv";
            // The temporary stream is closed at the end of the statement, so the input is complete
            // on disk before the runner gets its path.
            std::ofstream(m_dir / name) << "movie";
            // The index given to the runner is the position in the vector, so the observer's maps
            // can be read with the same i.
            files.push_back({i, utf16_from_utf8((m_dir / name).string()), m_media,
                             utf16_from_utf8((m_dir / ("[Mirelo]" + name)).string()),
                             list_plan(m_media, Codec::Vorbis, Sound::Standard, false), false});
        }
        return files;
    }

    // Takes the largest number found in the files named "seen.*" in the marks folder, and 0 when
    // there are none. Marks stay until the folder is removed, so this is the peak since then and
    // not the number running now.
    int mostSeenAtOnce() const {
        int most = 0;
        for (const auto& entry : fs::directory_iterator(m_dir / "marks")) {
            if (entry.path().filename().string().rfind("seen.", 0) == 0) {
                // Starts at 0 so that a mark already created but still empty counts as nothing
                // when a test polls during a run.
                int seen = 0;
                std::ifstream(entry.path()) >> seen;
                most = std::max(most, seen);
            }
        }
        return most;
    }

    // Partial outputs and their cover copies, left behind by a run.
    std::vector<std::string> partials() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (!partial_of_run_file(entry.path().filename().u16string()).empty()) {
                found.push_back(entry.path().filename().string());
            }
        }
        return found;
    }

    fs::path m_dir;
    MediaInfo m_media;
};

TEST_F(ListRunnerFakeTest, RunsAsManyFilesAtOnceAsChosenAndNoMore) {
    for (const int atOnce : {1, 2, 3}) {
        SCOPED_TRACE(atOnce);
        // Marks from the round before would raise the peak, and its outputs bear the same names:
        // an existing [Mirelo]clip0.mkv without overwrite makes its file fail, as
        // EachFileEndsOnItsOwn shows.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "marks");
        // Each file waits for the others: only all of them at once can end.
        steps("count|" + marks() + "|await|" + marks() + "|" + std::to_string(atOnce) +
              "|lines|3|uncount|" + marks() + "|exit|0");
        {
            // The block ends this runner before the steps change for the second half. Being
            // declared after the observer, the runner is destroyed first, while the observer it
            // calls still exists.
            EndingObserver observer;
            ListRunner runner(observer);
            runner.setFilesAtOnce(atOnce);
            runner.convert(plan(atOnce, "together"));
            observer.waitForList();
            for (int i = 0; i < atOnce; ++i) {
                EXPECT_EQ(observer.ended[i], std::vector{FileOutcome::Converted}) << i;
            }
        }
        // Three times as many files, each on its own: never more at once.
        steps("count|" + marks() + "|sleep|30|uncount|" + marks() + "|exit|0");
        EndingObserver observer;
        ListRunner runner(observer);
        runner.setFilesAtOnce(atOnce);
        // Gives 4, 7 and 10 files for limits of 1, 2 and 3. With 2 and 3 the last file is left
        // over after full rounds, so an uneven end of the list is covered too.
        runner.convert(plan(3 * atOnce + 1));
        observer.waitForList();
        runner.wait();
        EXPECT_EQ(observer.listsEnded, 1);
        for (int i = 0; i < 3 * atOnce + 1; ++i) {
            EXPECT_EQ(observer.started[i], 1) << i;
            EXPECT_EQ(observer.ended[i], std::vector{FileOutcome::Converted}) << i;
            EXPECT_TRUE(fs::exists(m_dir / ("[Mirelo]clip" + std::to_string(i) + ".mkv"))) << i;
        }
        // An upper bound only, since the short sleep makes files overlap without forcing it. That
        // the limit is really reached is proved by the first half, where the files wait for one
        // another.
        EXPECT_LE(mostSeenAtOnce(), atOnce);
        EXPECT_EQ(partials(), std::vector<std::string>{});
    }
}

TEST_F(ListRunnerFakeTest, StoppingTheListStopsEveryRunningFileAndSkipsTheRest) {
    // The script has no exit step, so the two started files stay running until the list is
    // stopped.
    steps("count|" + marks() + "|lines|1|hang");
    EndingObserver observer;
    ListRunner runner(observer);
    runner.setFilesAtOnce(2);
    runner.convert(plan(5));
    // Stopping before both transcoders have left their marks could catch fewer than two files
    // running, and the counts of 2 stopped and 3 skipped below would no longer hold.
    while (mostSeenAtOnce() < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    runner.stopList();
    observer.waitForList();
    runner.wait();
    int stopped = 0;
    int skipped = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(observer.ended[i].size(), 1u) << i;
        // The comparison adds 0 or 1. As 2 and 3 make up all five files, the two totals also rule
        // out any other outcome.
        stopped += observer.ended[i][0] == FileOutcome::Stopped;
        skipped += observer.ended[i][0] == FileOutcome::Skipped;
        EXPECT_FALSE(fs::exists(m_dir / ("[Mirelo]clip" + std::to_string(i) + ".mkv"))) << i;
    }
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(partials(), std::vector<std::string>{});
}

// One file's failure ends that file alone; the file that would write another's
// output fails before it starts; an existing output stays until the new one
// is checked, and is replaced only when asked.
TEST_F(ListRunnerFakeTest, EachFileEndsOnItsOwn) {
    // One script serves the whole list, so the failing file is picked by the word "bad", which the
    // test puts into the input name of files[1].
    steps("exitif|bad|1|lines|3|exit|0");
    std::vector<PlannedFile> files = plan(5);
    files[1].input = utf16_from_utf8((m_dir / "bad.mkv").string());
    // Of two files with one output, the earlier in the list converts and the later is refused with
    // kSameOutputReason.
    files[3].output = files[2].output;
    std::ofstream(utf8_from_utf16(files[0].output)) << "an earlier output";
    // Files 0 and 4 both find their output already there. The flag is what parts them: file 0 is
    // replaced, file 4 fails with kCannotNameReason and its old content stays.
    files[0].overwrite = true;
    std::ofstream(utf8_from_utf16(files[4].output)) << "kept";
    EndingObserver observer;
    ListRunner runner(observer);
    runner.convert(files);
    observer.waitForList();
    runner.wait();

    struct Expected {
        FileOutcome outcome;
        std::u16string_view reason;
    };
    // Row i belongs to files[i]. The reasons are compared whole, so a failure with any added text
    // would not match.
    const Expected expected[] = {
        {FileOutcome::Converted, u""},
        {FileOutcome::Failed, kJobFailedReason},
        {FileOutcome::Converted, u""},
        {FileOutcome::Failed, kSameOutputReason},
        {FileOutcome::Failed, kCannotNameReason},
    };
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(observer.ended[i].size(), 1u) << i;
        EXPECT_EQ(observer.ended[i][0], expected[i].outcome) << i;
        EXPECT_EQ(observer.reasons[i], expected[i].reason) << i;
    }
    EXPECT_EQ(observer.lastPercent[0], 100.0);
    // The earlier output had text in it, so a size of 0 shows that it was replaced and not merely
    // left alone.
    EXPECT_EQ(fs::file_size(utf8_from_utf16(files[0].output)), 0u);  // the fake's output
    EXPECT_FALSE(fs::exists(utf8_from_utf16(files[1].output)));
    std::string kept;
    std::ifstream(utf8_from_utf16(files[4].output)) >> kept;
    EXPECT_EQ(kept, "kept");
    EXPECT_EQ(partials(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tessarin
