// The list runner without any window: real ffmpeg reading and converting
// clips the test makes, an observer recording what it is told.
#include "list_runner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include "media_fixture.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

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
    void fileProgress(int index, const FileProgress&) override {
        std::lock_guard lock(m_mutex);
        if (events[index].back() != "progress")
            events[index].push_back("progress");
    }
    void fileChecking(int index) override { add(index, "checking"); }
    void fileEnded(int index, FileOutcome outcome, const std::u16string& reason) override {
        add(index, "ended");
        std::lock_guard lock(m_mutex);
        ended.emplace(index, Ended{outcome, reason});
    }
    void listEnded() override { done(listsEnded, 1); }

    void waitFor(const int& count, int at_least) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return count >= at_least; });
    }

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
    observer.waitFor(observer.readingsEnded, 1);
    ASSERT_EQ(observer.read.size(), 3u);
    EXPECT_TRUE(observer.read[0].opened);
    const auto audio = [&](int index) {
        return streams_of_type(observer.read[index], StreamType::Audio);
    };
    ASSERT_EQ(audio(0).size(), 1u);
    EXPECT_EQ(audio(0)[0].codec, "ac3");
    EXPECT_FALSE(observer.read[1].opened);
    EXPECT_EQ(audio(2).at(0).codec, "aac");

    // A converted file, one FFmpeg cannot read, one whose output's folder is missing.
    const std::string good = folder + "/[Mirelo]ac3.mkv";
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
    EXPECT_EQ(probe_audio(good).codec, "vorbis");
    EXPECT_EQ(probe_audio(good).channels, 2);

    EXPECT_EQ(observer.ended[1].outcome, FileOutcome::Failed);
    // FFmpeg's last error line after the runner's own words.
    EXPECT_EQ(observer.ended[1].reason, std::u16string(kJobFailedReason) + u": " + noise +
                                            u": Invalid data found when processing input");
    EXPECT_EQ(observer.ended[2].outcome, FileOutcome::Failed);
    EXPECT_EQ(observer.ended[2].reason,
              std::u16string(kCannotCreateReason) + u": No such file or directory");
    EXPECT_EQ(observer.events[2], (Events{"started", "ended"}));
}

}  // namespace
}  // namespace tessarin
