// Jobs over the fake transcoder, on every platform.
#include "transcode_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exit_code.h"
#include "job_runner.h"

namespace tessarin {
namespace {

using testing::create_recording_job;
using testing::fake_transcoder;
using testing::JobRecord;

struct Outcome {
    std::uint32_t exit_code;
    JobRecord record;
};

Outcome run(const std::vector<std::string>& steps, double duration = 0) {
    Outcome outcome{};
    TranscodeJob* job = create_recording_job(fake_transcoder(steps), &outcome.record);
    EXPECT_NE(job, nullptr);
    job->duration = duration;
    transcode_job_start(job);
    transcode_job_join(job);
    outcome.exit_code = job->exit_code;
    transcode_job_free(job);
    return outcome;
}

// The duration is the prober's; a Duration line on the way changes nothing.
TEST(TranscodeJob, CallsBackOncePerLineWithTheCells) {
    const Outcome outcome =
        run({"out", "Input #0\\r\\n", "err", "  Duration: 00:00:20.00, start: 0.000000\\n", "out",
             "frame=  100 fps= 25 q=-1.0 size=  10kB time=00:00:05.00 bitrate=1.0kbits/s\\r", "out",
             "no progress here\\n", "out", "a last piece without an end"},
            10);
    EXPECT_EQ(outcome.exit_code, 0u);
    const auto& s = outcome.record.samples;
    ASSERT_EQ(s.size(), 6u);  // the CRLF counts twice
    EXPECT_EQ(s[0].percent, 0);
    EXPECT_EQ(s[0].fps, 0);
    EXPECT_EQ(s[2].percent, 0);  // duration known, no position yet
    EXPECT_DOUBLE_EQ(s[3].percent, 50);
    EXPECT_DOUBLE_EQ(s[3].fps, 25);
    EXPECT_DOUBLE_EQ(s[4].percent, 50);  // unchanged, yet called back
    EXPECT_DOUBLE_EQ(s[5].fps, 25);
}

TEST(TranscodeJob, ReportsHowTheTranscoderEnded) {
    struct Case {
        std::vector<std::string> steps;
        std::uint32_t exit_code;
    };
    const Case cases[] = {
        {{"exit", "0"}, 0},
        {{"exit", "7"}, 7},
        {{"exit", "3"}, 3},
        {{"lines", "20", "exit", "0"}, 0},
        {{"close", "sleep", "300", "exit", "4"}, 4},
        // FFmpeg 5.1 on a full disk: says so, then exits with 0.
        {{"err", "Error writing trailer of /out/x.mkv: No space left on device\\n", "exit", "0"},
         kJobFailedExitCode},
        {{"err", "Error closing file /out/x.mkv: No space left on device\\n", "exit", "0"},
         kJobFailedExitCode},
        {{"err", "Error writing trailer of x.mkv: No space left on device\\n", "exit", "5"}, 5},
        {{"out", "said: Error writing trailer\\n", "exit", "0"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.steps).exit_code, c.exit_code) << c.steps[0] << " " << c.steps[1];
    }
}

// Under "-v error" FFmpeg writes only errors besides its progress: the job
// keeps the last line that is no progress line, bounded, whole characters.
TEST(TranscodeJob, KeepsTheLastErrorLine) {
    const std::string progress =
        "frame=  100 fps= 25 q=-1.0 size=  10kB time=00:00:05.00 bitrate=1.0kbits/s\\r";
    const std::string wide(kErrorLineLimit - 1, 'w');
    struct Case {
        std::vector<std::string> steps;
        std::string error_line;
    };
    const Case cases[] = {
        {{"out", progress, "exit", "0"}, ""},
        {{"err", "\\n \\r\\n", "exit", "1"}, ""},
        {{"err", "[mpeg @ 0x1] Unsupported audio codec.\\n", "err",
          "  Error initializing output stream 0:1 -- \\n", "exit", "1"},
         "Error initializing output stream 0:1 --"},
        // Progress after the error, and FFmpeg's own closing words, are no cause.
        {{"err", "av_interleaved_write_frame(): Invalid argument\\r\\n", "out", progress, "out",
          "size=  1kB time=00:00:01.00 bitrate=1.0kbits/s\\n", "err", "Conversion failed!\\n",
          "exit", "1"},
         "av_interleaved_write_frame(): Invalid argument"},
        // The last piece needs no line end.
        {{"err", "first\\n", "err", "no end", "exit", "1"}, "no end"},
        // A line longer than the reader's buffer is one line, cut at the limit.
        {{"err", std::string(3000, 'x') + "\\n", "exit", "1"}, std::string(kErrorLineLimit, 'x')},
        {{"err", std::string(3000, 'x') + "\\n" + "short\\n", "exit", "1"}, "short"},
        // A cut never halves a character: é is two bytes in UTF-8.
        {{"err", wide + "é and more\\n", "exit", "1"}, wide},
        {{"err", wide.substr(1) + "é and more\\n", "exit", "1"}, wide.substr(1) + "é"},
    };
    for (const Case& c : cases) {
        JobRecord record;
        TranscodeJob* job = create_recording_job(fake_transcoder(c.steps), &record);
        ASSERT_NE(job, nullptr);
        transcode_job_start(job);
        transcode_job_join(job);
        EXPECT_EQ(job->error_line, c.error_line) << c.steps[1].substr(0, 60);
        transcode_job_free(job);
    }
}

// A reader of machine output takes stdout whole: no line cut at the line
// buffer, no space trimmed, stderr's warnings apart, no callback.
TEST(TranscodeJob, CapturesTheStandardOutputWholeAndApart) {
    struct Case {
        std::vector<std::string> steps;
        std::string output;
        std::uint32_t exit_code;
    };
    const Case cases[] = {
        {{"out", "{ \"a\": 1 }\n", "err", "a warning\n", "out", "  {}  ", "exit", "0"},
         "{ \"a\": 1 }\n  {}  ",
         0},
        {{"bytes", "5000", "x", "exit", "0"}, std::string(5000, 'x'), 0},
        {{"err", "No such file\n", "exit", "1"}, "", 1},
    };
    for (const Case& c : cases) {
        JobRecord record;
        TranscodeJob* job = create_recording_job(fake_transcoder(c.steps), &record);
        ASSERT_NE(job, nullptr);
        job->capture_output = true;
        transcode_job_start(job);
        transcode_job_join(job);
        EXPECT_EQ(job->captured_output, c.output) << c.steps[1];
        EXPECT_EQ(job->exit_code, c.exit_code) << c.steps[1];
        EXPECT_TRUE(record.samples.empty());
        transcode_job_free(job);
    }
}

TEST(TranscodeJob, TerminateEndsTheTranscoderWithThree) {
    JobRecord record;
    TranscodeJob* job =
        create_recording_job(fake_transcoder({"out", "started\\n", "hang"}), &record);
    ASSERT_NE(job, nullptr);
    transcode_job_start(job);
    // Once it runs, so the kill is not the early one.
    testing::wait_until_launched(job);
    transcode_job_terminate(job);
    transcode_job_join(job);
    EXPECT_EQ(job->exit_code, kStoppedExitCode);
    transcode_job_terminate(job);  // after the end: must not reach anything
    transcode_job_free(job);
}

TEST(TranscodeJob, TerminateAfterItsOwnEndKeepsItsCode) {
    JobRecord record;
    TranscodeJob* job = create_recording_job(fake_transcoder({"exit", "6"}), &record);
    ASSERT_NE(job, nullptr);
    transcode_job_start(job);
    transcode_job_join(job);
    transcode_job_terminate(job);
    EXPECT_EQ(job->exit_code, 6u);
    transcode_job_free(job);
}

TEST(TranscodeJob, TerminateBeforeStartNeverRunsTheTranscoder) {
    JobRecord record;
    TranscodeJob* job = create_recording_job(fake_transcoder({"out", "ran\\n", "hang"}), &record);
    ASSERT_NE(job, nullptr);
    transcode_job_terminate(job);
    transcode_job_start(job);
    transcode_job_join(job);
    EXPECT_EQ(job->exit_code, kStoppedExitCode);
    EXPECT_TRUE(record.samples.empty());
    transcode_job_free(job);
}

TEST(TranscodeJob, AbsentOrEmptyCommandStartsNothing) {
    for (auto command :
         {std::optional<std::u16string_view>{}, std::optional(std::u16string_view{})}) {
        TranscodeJob* job = transcode_job_create(command, nullptr, nullptr);
        ASSERT_NE(job, nullptr);
        EXPECT_FALSE(job->main_command.has_value());
        transcode_job_start(job);
        transcode_job_join(job);
        EXPECT_FALSE(job->worker_started);
        transcode_job_free(job);
    }
}

}  // namespace
}  // namespace tessarin
