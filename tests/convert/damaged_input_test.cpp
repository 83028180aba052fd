// Inputs that are cut short or joined, converted by the real FFmpeg: each is
// judged by what it really holds, and a refusal names the input's own fault.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>

#include "build_command_line.h"
#include "ending_observer.h"
#include "file_plan.h"
#include "job_run.h"
#include "list_runner.h"
#include "media_fixture.h"
#include "output_check_text.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

// Makes short clips with the real FFmpeg, damages them byte by byte and checks how their
// conversion is judged. A file is probed first, and that reading gives both the plan and the
// length to expect. convertInList() goes through the list runner and yields its outcome and
// reason, while convertAlone() runs the transcoder directly and returns the reading for check().
// That reading must come from before the run, because the output and any later change of the input
// are judged against it.
std::string bytes_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replaces the file unless append is set. The stream is a temporary, so the file is closed before
// the function returns and the next reader sees all the bytes.
void write(const std::string& path, const std::string& bytes, bool append = false) {
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
}

// As `head -c` keeps the first share of a file: a download cut short.
void cut(const std::string& from, const std::string& to, double share) {
    // Reads everything before writing, so from and to may be the same file.
    const std::string bytes = bytes_of(from);
    // The share is of bytes, rounded down: 0.4 of 1001 bytes keeps 400.
    write(to, bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * share)));
}

// SetUp runs before each test, so each starts with newly made six-second clips.
class DamagedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
        m_folder = make_temp_folder("damaged");
        make_clip(at("film.mkv"), "ac3", 6);
        make_clip(at("film.ts"), "ac3", 6);
    }

    std::string at(const std::string& name) const { return m_folder + "/" + name; }

    // Probes again on each call, so a result describes the file as it was at that moment.
    MediaInfo read(const std::string& path) {
        return probe_file(get_prober_path(), utf16_from_utf8(path), nullptr).info;
    }

    struct Ending {
        FileOutcome outcome;
        std::string reason;
    };

    // Converts path through the list runner, as the list and tessarin-cli do.
    Ending convertInList(const std::string& path) {
        const MediaInfo media = read(path);
        // EXPECT, not ASSERT, because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(media.opened) << path;
        // Declared before the runner, which refers to it, so that it is destroyed after the
        // runner.
        EndingObserver observer;
        ListRunner runner(observer);
        runner.convert({{0, utf16_from_utf8(path), media, utf16_from_utf8(path + ".out.mkv"),
                         window_plan(media, Codec::Aac, Sound::Standard), true}});
        // The outcome and reason may be read only once this returns.
        observer.waitForEnd();
        return {observer.outcomes[0], observer.reasons[0]};
    }

    // Converts input to output as the window does, calling during after each
    // of FFmpeg's lines; the input as read before the run.
    MediaInfo convertAlone(const std::string& input, const std::string& output,
                           JobCallback during = nullptr, void* context = nullptr) {
        const MediaInfo media = read(input);
        EXPECT_TRUE(media.opened) << input;
        const auto command =
            build_command_line(utf16_from_utf8(input), utf16_from_utf8(output), media,
                               window_plan(media, Codec::Aac, Sound::Standard));
        EXPECT_TRUE(command.has_value());
        const JobRun run = run_transcoder(*command, during, context, media.duration, nullptr);
        // FFmpeg is expected to exit with 0 even for a cut input, so the exit code alone cannot
        // reveal a short output.
        EXPECT_EQ(run.exit_code, 0u) << input;
        return media;
    }

    OutputJudgement check(const MediaInfo& input, const std::string& output) {
        // Must build the same plan as convertAlone(), since the output is checked against it.
        const OutputCheck checked =
            check_output(get_prober_path(), input, window_plan(input, Codec::Aac, Sound::Standard),
                         utf16_from_utf8(output), nullptr);
        EXPECT_TRUE(checked.ran);
        return checked.judgement;
    }

    std::string m_folder;
};

TEST_F(DamagedInputTest, CutAndJoinedFilesConvertAtTheLengthTheyHold) {
    cut(at("film.mkv"), at("cut.mkv"), 0.55);
    cut(at("film.ts"), at("cut.ts"), 0.55);
    // Two recordings joined with cat: the second's times are 5000 s before
    // the first's end, which FFprobe reads as a day and more.
    make_clip(at("late.ts"), "ac3", 3, {"-output_ts_offset", "5000"});
    make_clip(at("early.ts"), "ac3", 3);
    // The later times come first, so the clock jumps backwards at the joint.
    write(at("joined.ts"), bytes_of(at("late.ts")) + bytes_of(at("early.ts")));
    struct Case {
        const char* name;
        double length;  // what the progress counts against, near enough
    };
    // 0.55 of a six-second clip is 3.3 s, and two joined clips of 3 s make 6 s. The share is of
    // bytes, not time, hence the tolerance of 0.6 s.
    const Case cases[] = {{"cut.mkv", 3.3}, {"cut.ts", 3.3}, {"joined.ts", 6}};
    for (const Case& c : cases) {
        const MediaInfo media = read(at(c.name));
        EXPECT_NEAR(media.duration, c.length, 0.6) << c.name;
        const Ending ended = convertInList(at(c.name));
        EXPECT_EQ(ended.outcome, FileOutcome::Converted) << c.name << ": " << ended.reason;
        EXPECT_NEAR(read(at(c.name) + ".out.mkv").duration, c.length, 0.6) << c.name;
    }
    // Shows that the joined file really declares more than a day (86400 s), while the duration
    // checked above stays near 6 s.
    EXPECT_GT(read(at("joined.ts")).declared_duration, 86400);
}

TEST_F(DamagedInputTest, AShortOutputIsRefusedWithTheInputsOwnFault) {
    cut(at("film.mkv"), at("cut.mkv"), 0.55);
    struct Case {
        const char* input;
        OutputVerdict verdict;
        const char* reason;
    };
    // Both outputs are cut alike; only the input differs. film.mkv is whole, whereas cut.mkv still
    // declares more than it holds, so its reason names the incomplete input.
    const Case cases[] = {
        {"film.mkv", OutputVerdict::Shorter,
         "Transcoding ended, but the output video ends before the input video does: the input "
         "may be damaged."},
        {"cut.mkv", OutputVerdict::IncompleteInput,
         "Transcoding ended, but the output video is short: the input ends before its declared "
         "length: it may be an incomplete download."},
    };
    for (const Case& c : cases) {
        const std::string output = at(std::string(c.input) + ".out.mkv");
        const MediaInfo input = convertAlone(at(c.input), output);
        // The untouched output must pass first, so that the verdict after the cut is due to the
        // cut alone.
        ASSERT_EQ(check(input, output).verdict, OutputVerdict::Complete) << c.input;
        cut(output, output, 0.4);  // the output cut after the run
        const OutputJudgement judgement = check(input, output);
        EXPECT_EQ(judgement.verdict, c.verdict) << c.input;
        EXPECT_EQ(utf8_from_utf16(output_check_reason(judgement, Codec::Aac)), c.reason);
    }
}

// Appends to the input once, while FFmpeg converts it.
int append_once(TranscodeJob* job) {
    auto* input = static_cast<std::string*>(job->callback_context);
    // An empty path marks the append as done, as this callback runs again for later lines.
    if (!input->empty()) {
        write(*input, std::string(188, '\0'), true);
        input->clear();
    }
    return 0;
}

TEST_F(DamagedInputTest, AnInputThatChangesAfterItWasReadIsSaidToHaveChanged) {
    for (const bool during_the_run : {true, false}) {
        const std::string input = at(during_the_run ? "during.ts" : "after.ts");
        write(input, bytes_of(at("film.ts")));
        // A copy, because the callback clears the string it is given while input is still needed
        // below.
        std::string appended = input;
        const MediaInfo media = convertAlone(input, input + ".out.mkv",
                                             during_the_run ? append_once : nullptr, &appended);
        if (!during_the_run) {
            write(input, std::string(188, '\0'), true);
        }
        // media dates from before the append in both rounds, which is what lets the check notice
        // the change.
        const OutputJudgement judgement = check(media, input + ".out.mkv");
        EXPECT_EQ(judgement.verdict, OutputVerdict::InputChanged) << input;
        EXPECT_EQ(utf8_from_utf16(output_check_reason(judgement, Codec::Aac)),
                  "Transcoding ended, but the input video changed after it was read: something "
                  "may still be writing it.");
    }
}

}  // namespace
}  // namespace tessarin
