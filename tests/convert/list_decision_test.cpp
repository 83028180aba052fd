// The list's decisions, summary and progress, the same for the list window
// and tessarin-cli: each file's action from its reading and the list's choices.
#include "list_decision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "list_progress.h"
#include "list_summary.h"
#include "utf16.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

// Checks how a list of files is decided, summed up and timed, without converting anything.
// Readings are built by hand and go with paths and choices into the decision, which gives an
// action, a reason and, for a conversion, a plan. Real files matter only for whether an output
// exists, so the fixture provides a temporary folder. The summary and the progress are tested
// apart from that, on plain counts and lengths.
StreamInfo audio(const char* codec, int channels, const char* layout) {
    StreamInfo stream;
    stream.type = StreamType::Audio;
    stream.codec = codec;
    stream.channels = channels;
    stream.layout = layout;
    return stream;
}

// A recording as it comes: video, the broadcaster's AC3 5.1, an AAC stereo
// track, a DVB bitmap subtitle.
MediaInfo recording(const char* first_audio = "ac3") {
    MediaInfo info;
    info.opened = true;
    info.duration = 5400;
    StreamInfo video;
    video.type = StreamType::Video;
    video.codec = "mpeg2video";
    StreamInfo subtitle;
    subtitle.type = StreamType::Subtitle;
    subtitle.codec = "dvb_subtitle";
    info.streams = {video, audio(first_audio, 6, "5.1"), audio("aac", 2, "stereo"), subtitle};
    // The indexes are set once the list is complete, so each equals its stream's position.
    for (std::size_t i = 0; i < info.streams.size(); ++i) {
        info.streams[i].index = static_cast<int>(i);
    }
    return info;
}

class ListDecisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps tests that run side by side out of each other's folder, where a
        // file left by one would count as an existing output in the other.
        m_folder =
            fs::temp_directory_path() /
            ("list_decision_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::u16string path(const std::string& name) const {
        return utf16_from_utf8((m_folder / name).string());
    }
    // The content does not matter, since the readings are made by hand; the file only has to
    // exist.
    void touch(const std::string& name) const { std::ofstream(m_folder / name) << "movie"; }

    fs::path m_folder;
};

TEST_F(ListDecisionTest, EachFileGetsOneActionAndItsReason) {
    // Only these two files are made. film.ts never exists, so its rows show that the decision
    // rests on the reading given.
    touch("exists.mkv");
    touch("[Mirelo]exists.mkv");
    // Left as constructed, with opened not set, which is what makes it unreadable.
    MediaInfo unread;
    struct Case {
        const char* input;
        const char* output;
        MediaInfo media;
        ListChoices choices;
        FileAction action;
        const char16_t* reason;
        bool outputExists;
    };
    // Names no codec, so the file type decides it. An existing output under these choices still
    // gives Convert with outputExists set, which leaves the asking to the caller.
    const ListChoices ask{};
    const ListChoices mp2{Codec::Mp2, Sound::Standard, false, ExistingOutputs::Ask};
    const ListChoices skip{std::nullopt, Sound::Standard, false, ExistingOutputs::Skip};
    const ListChoices overwrite{std::nullopt, Sound::Standard, false, ExistingOutputs::Overwrite};
    // The order of the checks shows here. An input already marked as an output is skipped although
    // its AC3 would need converting, and an output equal to its input is refused without being
    // reported as existing.
    const Case cases[] = {
        {"film.ts", "[Mirelo]film.ts", recording(), ask, FileAction::Convert, u"", false},
        {"film.ts", "[Mirelo]film.ts", recording("aac"), ask, FileAction::Skip, u"already plays",
         false},
        {"film.ts", "[Mirelo]film.ts", unread, ask, FileAction::Unreadable,
         u"FFmpeg cannot read it", false},
        // Named among other files, an output would be converted again.
        {"[Mirelo]film.ts", "[Mirelo][Mirelo]film.ts", recording(), ask, FileAction::Skip,
         u"an output of Tessarin", false},
        {"film.ts", "[Mirelo]film.ts", recording("dts"), ListChoices{Codec::Vorbis},
         FileAction::Refuse,
         u"VORBIS audio cannot be stored in .ts files. Please choose AAC or MP2.", false},
        {"exists.mkv", "exists.mkv", recording(), ask, FileAction::Refuse,
         u"the output would be the input", false},
        {"exists.mkv", "[Mirelo]exists.mkv", recording(), ask, FileAction::Convert, u"", true},
        {"exists.mkv", "[Mirelo]exists.mkv", recording(), skip, FileAction::Skip,
         u"the output exists", true},
        {"exists.mkv", "[Mirelo]exists.mkv", recording(), overwrite, FileAction::Convert, u"",
         true},
        {"film.vob", "[Mirelo]film.vob", recording("truehd"), mp2, FileAction::Convert, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        const FileDecision decision =
            decide_list_file(path(c.input), path(c.output), c.media, c.choices);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.reason, c.reason);
        EXPECT_EQ(decision.outputExists, c.outputExists);
    }
}

TEST_F(ListDecisionTest, ThePlanCarriesTheCodecTheSoundAndTheOriginals) {
    struct Case {
        const char* input;
        const char* audio;  // the first audio track's codec
        ListChoices choices;
        Codec codec;
        // What the plan ends up with, not what was chosen: the MP4 row asks for the original and
        // gets false.
        bool keepsOriginal;
        const char16_t* text;
    };
    // The first three rows choose no codec: .mkv takes Vorbis, .MPG takes MP2 in upper case too,
    // and .m2ts takes AAC.
    const Case cases[] = {
        // By file type, in the words of the codec table.
        {"a.mkv", "ac3", {}, Codec::Vorbis, false, u"AC3 5.1 → VORBIS, AAC stereo kept"},
        {"a.MPG", "ac3", {}, Codec::Mp2, false, u"AC3 5.1 → MP2, AAC stereo kept"},
        {"a.m2ts", "ac3", {}, Codec::Aac, false, u"AC3 5.1 → AAC, AAC stereo kept"},
        {"a.mkv",
         "ac3",
         {Codec::Flac, Sound::ClearDialogue, true},
         Codec::Flac,
         true,
         u"AC3 5.1 → FLAC and kept, AAC stereo kept"},
        // An MP4 cannot keep a TrueHD original: converted without it, and said.
        {"a.mp4",
         "truehd",
         {Codec::Aac, Sound::Standard, true},
         Codec::Aac,
         false,
         u"TrueHD 5.1 → AAC, AAC stereo kept (.mp4 cannot keep the TrueHD 5.1 original)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const MediaInfo media = recording(c.audio);
        const FileDecision decision = decide_list_file(
            path(c.input), path(std::string("[Mirelo]") + c.input), media, c.choices);
        ASSERT_EQ(decision.action, FileAction::Convert);
        EXPECT_EQ(decision.plan.codec, c.codec);
        EXPECT_EQ(decision.plan.sound, c.choices.sound);
        EXPECT_EQ(decision.plan.keep_original, c.keepsOriginal);
        // The same in every row: stream 1 stays Convert even when its original is kept, which the
        // plan records in keep_original instead.
        EXPECT_EQ(decision.plan.actions,
                  (std::vector<StreamAction>{StreamAction::Copy, StreamAction::Convert,
                                             StreamAction::Copy, StreamAction::Copy}));
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(utf8_from_utf16(decision_text(media, decision)), utf8_from_utf16(c.text));
    }
}

TEST(ListSummary, CountsWhatWasDecidedAndHowEachRunEnded) {
    ListSummary summary;
    // A refused file is counted as failed from the start, so the dry run already reports one
    // failure.
    for (const FileAction action : {FileAction::Convert, FileAction::Convert, FileAction::Convert,
                                    FileAction::Skip, FileAction::Unreadable, FileAction::Refuse}) {
        summary.countDecided(action);
    }
    EXPECT_EQ(summary.toConvert, 3);
    summary.dryRun = true;
    EXPECT_EQ(summary.text(), u"3 to convert, 1 skipped, 1 could not be read, 1 failed");
    summary.dryRun = false;
    // The ends add to what was decided: one failure joins the refused file to make 2, and one skip
    // joins the earlier one to make 2.
    for (const FileOutcome outcome :
         {FileOutcome::Converted, FileOutcome::Failed, FileOutcome::Skipped}) {
        summary.countEnded(outcome);
    }
    EXPECT_EQ(summary.text(), u"1 converted, 2 skipped, 1 could not be read, 2 failed");
    // The stopped count is named only once there is one; the text before this line lacks it.
    summary.countEnded(FileOutcome::Stopped);
    EXPECT_EQ(summary.text(), u"1 converted, 2 skipped, 1 could not be read, 2 failed, 1 stopped");
}

TEST(ListProgress, WeighsEachFileByItsLength) {
    struct Case {
        const char* name;
        std::vector<double> durations;
        std::vector<double> done;
        double fraction;
    };
    // Traced: half of 5400 out of 6000 seconds is 0.45. The unknown length weighs (600 + 1800) / 2
    // = 1200 of 3600 in all. With no length known, files weigh the same, so (1 + 0.5 + 0) / 3 =
    // 0.5.
    const Case cases[] = {
        {"nothing yet", {600, 5400}, {0, 0}, 0},
        {"the short one done", {600, 5400}, {1, 0}, 0.1},
        {"half the long one", {600, 5400}, {0, 0.5}, 0.45},
        // Unknown lengths weigh as the average of the known ones.
        {"an unknown length", {600, 0, 1800}, {0, 1, 0}, 1200.0 / 3600},
        {"none known", {0, -1, std::nan("")}, {1, 0.5, 0}, 0.5},
        {"held to 0..1", {100, 100}, {2, -1}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListProgress progress;
        // All files are added before any progress is set, since setDone takes a file's place in
        // the order of adding.
        for (const double duration : c.durations) {
            progress.add(duration);
        }
        for (std::size_t i = 0; i < c.done.size(); ++i) {
            progress.setDone(static_cast<int>(i), c.done[i]);
        }
        EXPECT_NEAR(progress.fraction(), c.fraction, 1e-9);
    }
}

TEST(ListProgress, TimeLeftAtThePaceSoFar) {
    ListProgress progress;
    // There is no estimate for an empty list, nor below for one where nothing is done: without a
    // pace the answer is empty, not zero.
    EXPECT_EQ(progress.remainingSeconds(10), std::nullopt);
    progress.add(300);
    progress.add(100);
    EXPECT_EQ(progress.remainingSeconds(10), std::nullopt);
    progress.setDone(0, 0.5);  // 150 of 400 seconds in 60 s
    // 150 seconds of film in 60 s is a pace of 2.5, and the 250 seconds left take 100 s.
    EXPECT_NEAR(*progress.remainingSeconds(60), 100, 1e-9);
    // A report set back is taken as it comes.
    progress.setDone(0, 0.25);
    EXPECT_NEAR(progress.fraction(), 75.0 / 400, 1e-9);
    progress.setDone(0, 1);
    progress.setDone(1, 1);
    // With everything done the answer is a real 0, distinct from the empty one at the start.
    EXPECT_EQ(progress.remainingSeconds(60), 0);
}

}  // namespace
}  // namespace tessarin
