// The list runner without any window: real ffmpeg reading and converting
// clips the test makes, an observer recording what it is told.
#include "list_runner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>

#include "folder_scan.h"
#include "media_fixture.h"
#include "output_name.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

// Runs the list runner against real FFmpeg and compares the order of its callbacks, its reasons
// and the files it leaves. RecordingObserver keeps, under one mutex, the media read, a trace of
// events per file and the outcomes; the tests sleep on its counters until a reading or a list has
// ended. The media that read() delivers goes into the plans for convert(), so reading has to end
// before planning starts. ThrowingObserver records in the same way but throws from two callbacks,
// and one test without a runner covers the names of partial outputs.
class RecordingObserver : public ListObserver {
public:
    struct Ended {
        FileOutcome outcome;
        std::u16string reason;
    };

    void fileRead(std::uint64_t, int index, const MediaInfo& info) override {
        std::lock_guard lock(m_mutex);
        read[index] = info;
    }
    void readingEnded(std::uint64_t reading) override { done(readingsEnded, reading); }
    void fileStarted(int index) override { add(index, "started"); }
    // Folds a run of progress reports into one entry, because their number depends on the
    // machine's speed: started, progress, progress, checking is kept as started, progress,
    // checking. Calling back() needs a non-empty trace, so fileStarted must have come first for
    // this index.
    void fileProgress(int index, const FileProgress&) override {
        std::lock_guard lock(m_mutex);
        if (events[index].back() != "progress")
            events[index].push_back("progress");
    }
    void fileChecking(int index) override { add(index, "checking"); }
    void fileEnded(int index, FileOutcome outcome, const std::u16string& reason) override {
        // add() takes the mutex itself and has to return before the lock below is taken;
        // std::mutex is not recursive, so swapping the two lines would lock it twice on one
        // thread.
        add(index, "ended");
        std::lock_guard lock(m_mutex);
        // emplace keeps the first outcome. A second ending would not change it but would show as
        // another "ended" in the trace.
        ended.emplace(index, Ended{outcome, reason});
    }
    void listEnded() override { done(listsEnded, 1); }

    // Takes the counter by reference so that the predicate sees done() raise it; a copy would stay
    // at its old value and the wait would not end. Both sides touch the counter under the mutex.
    void waitFor(const int& count, int at_least) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return count >= at_least; });
    }

    // Keyed by the file's position in the list passed to read(), while events and ended use the
    // index given in the plan.
    std::map<int, MediaInfo> read;
    std::map<int, std::vector<std::string>> events;
    std::map<int, Ended> ended;
    int readingsEnded = 0;
    int listsEnded = 0;

private:
    void add(int index, const char* event) {
        std::lock_guard lock(m_mutex);
        events[index].push_back(event);
    }
    // The reading's number is not looked at: the tests ask only how many readings or lists have
    // ended.
    void done(int& count, std::uint64_t) {
        std::lock_guard lock(m_mutex);
        ++count;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

TEST(ListRunner, ReadsThenConvertsAndChecksEachFile) {
    set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
    const std::string folder = make_movie_folder("runner");
    const std::u16string ac3 = utf16_from_utf8(folder + "/ac3.mkv");
    const std::u16string noise = utf16_from_utf8(folder + "/noise.mkv");
    RecordingObserver observer;
    ListRunner runner(observer);

    runner.read({ac3, noise, utf16_from_utf8(folder + "/aac.mp4")});
    // After this wait the test reads the observer's map without its lock, so all three files must
    // have been reported by then.
    observer.waitFor(observer.readingsEnded, 1);
    ASSERT_EQ(observer.read.size(), 3u);
    EXPECT_TRUE(observer.read[0].opened);
    const auto audio = [&](int index) {
        return streams_of_type(observer.read[index], StreamType::Audio);
    };
    ASSERT_EQ(audio(0).size(), 1u);
    EXPECT_EQ(audio(0)[0].codec, "ac3");
    // A file that cannot be read is still reported, with opened false, which is why the map holds
    // three entries and not two.
    EXPECT_FALSE(observer.read[1].opened);
    EXPECT_EQ(audio(2).at(0).codec, "aac");

    // A converted file, one FFmpeg cannot read, one whose output's folder is missing.
    const std::string good = folder + "/[Mirelo]ac3.mkv";
    // The noise file is planned with the AC3 file's media, since its own reading has no streams to
    // plan from. That takes it as far as FFmpeg, whose error is what the test wants to see. The
    // reference stays good because a std::map does not move its elements.
    const MediaInfo& media = observer.read[0];
    runner.convert({{0, ac3, media, utf16_from_utf8(good),
                     list_plan(media, Codec::Vorbis, Sound::Standard, false), false},
                    {1, noise, media, utf16_from_utf8(folder + "/[Mirelo]noise.mkv"),
                     list_plan(media, Codec::Vorbis, Sound::Standard, false), false},
                    {2, ac3, media, utf16_from_utf8(folder + "/none/[Mirelo]ac3.mkv"),
                     list_plan(media, Codec::Aac, Sound::Standard, false), false}});
    observer.waitFor(observer.listsEnded, 1);
    runner.wait();

    using Events = std::vector<std::string>;
    EXPECT_EQ(observer.events[0], (Events{"started", "progress", "checking", "ended"}));
    EXPECT_EQ(observer.ended[0].outcome, FileOutcome::Converted);
    // Probes the written file afresh, so the result does not rest on the runner's own verdict.
    EXPECT_EQ(probe_audio(good).codec, "vorbis");
    EXPECT_EQ(probe_audio(good).channels, 2);

    EXPECT_EQ(observer.ended[1].outcome, FileOutcome::Failed);
    // FFmpeg's last error line after the runner's own words.
    EXPECT_EQ(observer.ended[1].reason, std::u16string(kJobFailedReason) + u": " + noise +
                                            u": Invalid data found when processing input");
    EXPECT_EQ(observer.ended[2].outcome, FileOutcome::Failed);
    EXPECT_EQ(observer.ended[2].reason,
              std::u16string(kCannotCreateReason) + u": No such file or directory");
    // The start is reported before the output is created, so a missing folder still gives
    // "started", but neither progress nor checking follows.
    EXPECT_EQ(observer.events[2], (Events{"started", "ended"}));
}

// A partial's name is no output's (every output starts with "[Mirelo]"), no
// movie a scan would take, and the clean-up knows it and its cover copies
// by it alone.
TEST(ListRunner, PartialNamesAreNoOutputsAndNoMovies) {
    // The ".part" inside the name is there to show that an output of that name is not taken for a
    // partial.
    const std::u16string output = u"/films/[Mirelo]x.part.mkv";
    EXPECT_EQ(partial_output_path(output, 1), u"/films/.[Mirelo]x.part.mkv.tessarin-partial");
    // The name is a dot, the output's name, the number when it is above 1, then the suffix. So
    // attempt 1 has no number and attempt 2 puts ".2" before ".tessarin-partial".
    EXPECT_EQ(partial_output_path(output, 2), u"/films/.[Mirelo]x.part.mkv.2.tessarin-partial");
    EXPECT_EQ(partial_output_path(u"[Mirelo]a.ts", 1), u".[Mirelo]a.ts.tessarin-partial");
    // The scan goes by the last extension, which is the partial's suffix although "mkv" still
    // stands inside the name.
    EXPECT_FALSE(is_movie_file(partial_output_path(output, 1)));
    // Its type is its output's.
    EXPECT_EQ(output_type_extension(partial_output_path(output, 1)), u"mkv");
    // Both the suffix and the number must come off first: ".[Mirelo]a.m2ts.12.tessarin-partial"
    // gives "m2ts", not "12".
    EXPECT_EQ(output_type_extension(partial_output_path(u"/f/[Mirelo]a.m2ts", 12)), u"m2ts");
    EXPECT_EQ(output_type_extension(u"/f/[Mirelo]a.mp4"), u"mp4");
    EXPECT_EQ(output_type_extension(partial_output_path(u"/f/out.mpg", 1)), u"mpg");
    // A cover copy maps to the partial it belongs to, so ".cover2" is cut off, while an attempt's
    // number such as ".3" is part of the partial's name and stays. Refused are a cover with no
    // number or a leading zero, a name without the leading dot, and a suffix with no output name
    // before it.
    const struct {
        std::u16string_view name;
        std::u16string_view partial;  // empty: not a run's file
    } names[] = {
        {u".[Mirelo]x.mkv.tessarin-partial", u".[Mirelo]x.mkv.tessarin-partial"},
        {u".[Mirelo]x.mkv.3.tessarin-partial", u".[Mirelo]x.mkv.3.tessarin-partial"},
        {u".[Mirelo]x.mkv.tessarin-partial.cover2", u".[Mirelo]x.mkv.tessarin-partial"},
        {u".[Mirelo]x.mkv.tessarin-partial.cover12", u".[Mirelo]x.mkv.tessarin-partial"},
        {u".[Mirelo]x.mkv.tessarin-partial.cover", u""},
        {u".[Mirelo]x.mkv.tessarin-partial.cover01", u""},
        {u".[Mirelo]x.mkv.tessarin-partial.old", u""},
        {u"[Mirelo]x.part.mkv", u""},
        {u"x.part.mkv", u""},
        {u"[Mirelo]x.mkv.tessarin-partial", u""},
        {u".out.mpg.tessarin-partial", u".out.mpg.tessarin-partial"},
        {u".tessarin-partial", u""},
        {u".[Mirelo].tessarin-partial", u".[Mirelo].tessarin-partial"},
        {u".hidden", u""},
    };
    for (const auto& n : names) {
        EXPECT_EQ(partial_of_run_file(n.name), n.partial) << utf8_from_utf16(n.name);
    }
}

// Records what a list tells, and throws once, on the worker's thread, where
// an observer (a report's writing, a window's queue) could.
class ThrowingObserver : public RecordingObserver {
public:
    void fileStarted(int index) override {
        // Records before throwing, so the start stays in the trace. The base call has released the
        // mutex by then, and the exception does not leave it locked.
        RecordingObserver::fileStarted(index);
        if (index == 0)
            throw std::bad_alloc();
    }
    void fileProgress(int index, const FileProgress& progress) override {
        RecordingObserver::fileProgress(index, progress);
        // File 1 fails later than file 0, once its transcoder is already reporting progress, so
        // there is a running process and a partial to clear away. File 2 meets neither throw and
        // converts.
        if (index == 1)
            throw std::filesystem::filesystem_error("cannot look", std::filesystem::path("x"),
                                                    std::make_error_code(std::errc::io_error));
    }
};

// An exception on one file's thread fails that file with its reason, stops
// its transcoder and removes its partial; the list goes on to its end.
TEST(ListRunner, AnExceptionInAWorkerFailsOnlyItsFile) {
    set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
    set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
    const std::string folder = make_temp_folder("throwing");
    make_clip(folder + "/a.mkv", "ac3", 30);
    const std::u16string input = utf16_from_utf8(folder + "/a.mkv");
    ThrowingObserver observer;
    ListRunner runner(observer);
    // With a single slot, file 2 can run only if the slot was given back after both exceptions.
    runner.setFilesAtOnce(1);
    runner.read({input});
    observer.waitFor(observer.readingsEnded, 1);
    const MediaInfo media = observer.read[0];
    std::vector<PlannedFile> plan;
    // The three files share one input but need outputs of their own; a shared output would be
    // refused before the observer's exceptions came into play.
    for (int index = 0; index < 3; ++index) {
        const std::string output = folder + "/[Mirelo]" + std::to_string(index) + ".mkv";
        plan.push_back({index, input, media, utf16_from_utf8(output),
                        list_plan(media, Codec::Vorbis, Sound::Standard, false), false});
    }
    runner.convert(plan);
    observer.waitFor(observer.listsEnded, 1);
    runner.wait();

    EXPECT_EQ(observer.ended[0].outcome, FileOutcome::Failed);
    // The text after the colon is the runner's own wording for std::bad_alloc, whose what()
    // differs between standard libraries.
    EXPECT_EQ(observer.ended[0].reason, std::u16string(kTessarinFailedReason) + u": out of memory");
    EXPECT_EQ(observer.ended[1].outcome, FileOutcome::Failed);
    // The wording of what() is the library's, so the expected text is taken from an equal
    // exception instead of being written out.
    EXPECT_EQ(utf8_from_utf16(observer.ended[1].reason),
              utf8_from_utf16(kTessarinFailedReason) + ": " +
                  std::filesystem::filesystem_error("cannot look", std::filesystem::path("x"),
                                                    std::make_error_code(std::errc::io_error))
                      .what());
    EXPECT_EQ(observer.ended[2].outcome, FileOutcome::Converted);
    // Listing the whole folder also shows hidden names, so a partial left by file 0 or 1 would
    // appear here. The order of a directory is unspecified, hence the sort; '[' comes before 'a'
    // in it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"[Mirelo]2.mkv", "a.mkv"}));
}

}  // namespace
}  // namespace tessarin
