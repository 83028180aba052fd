// The list of many movies through its logic alone: real ffmpeg reading and
// converting a folder of clips the test makes, a recording view answering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>

#include "batch_list.h"
#include "library_memory.h"
#include "list_runner.h"
#include "media_fixture.h"
#include "memory_settings_store.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "window_choices.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

// Records what the list shows and answers its questions from a script.
class RecordingView : public BatchListView {
public:
    std::u16string title;
    std::vector<BatchRow> rows;
    std::u16string note;
    int position = 0;
    std::u16string count;
    bool running = false;
    bool convertEnabled = false;
    std::vector<std::u16string> questions;
    std::deque<int> answers;  // the last button when empty
    std::vector<std::u16string> shownInFolder;
    // Stays -1 until endDialog() is called, which lets a test tell an open window from one that
    // ended with a result.
    int ended = -1;
    // Called after the row has been stored, from inside the list's own call to showRow(). A test
    // uses it to act at the moment a certain status appears, such as cancelling at "0 %".
    std::function<void(int, const BatchRow&)> onRow;

    void setTitle(std::u16string_view text) override { title = text; }
    // Starts over with blank rows. References into rows, such as those row() returns, end here.
    void setRowCount(int n) override { rows.assign(static_cast<std::size_t>(n), BatchRow{}); }
    void showRow(int index, const BatchRow& row) override {
        // at() throws on an index outside the count last set, where [] would write past the end.
        rows.at(static_cast<std::size_t>(index)) = row;
        if (onRow)
            onRow(index, row);
    }
    void setNote(std::u16string_view text) override { note = text; }
    void setOverall(int p, std::u16string_view c) override {
        position = p;
        count = c;
    }
    void setRunning(bool r) override { running = r; }
    void setConvertEnabled(bool e) override { convertEnabled = e; }
    int selected = -1;
    int selectedRow() const override { return selected; }
    std::function<void()> whileAsking;  // the question's own message loop
    int asking = 0;
    bool askedOverAQuestion = false;
    // Records the question, runs whileAsking if one is set, and only then takes an answer from the
    // front of the queue. With no answer left it picks the last button: of three buttons, position
    // 2.
    int ask(std::u16string_view text, const std::vector<std::u16string>& buttons) override {
        questions.emplace_back(text);
        // asking is above zero only while whileAsking runs, so this catches a question put on top
        // of an open one. Questions that follow one another do not set it.
        askedOverAQuestion |= asking > 0;
        if (whileAsking) {
            ++asking;
            // The hook is emptied before it is called, so a question asked from inside it does not
            // run it again. The function itself lives on in the temporary until the call returns.
            std::exchange(whileAsking, nullptr)();
            --asking;
        }
        if (answers.empty())
            return static_cast<int>(buttons.size()) - 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showInFolder(std::u16string_view path) override { shownInFolder.emplace_back(path); }
    void endDialog(int result) override { ended = result; }
};

std::string u8(const std::u16string& text) {
    return utf8_from_utf16(text);
}

// Runs the list on the test's own thread, as a window would. The queue's callback counts wakes
// under m_wakeMutex, and pumpUntil() sleeps until there is one, then runs what was posted. Each
// test gets a freshly made folder, so outputs of one test are not in the way of another.
class BatchListTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        m_folder = make_movie_folder("movies");
        // DTS with a language tag; FFmpeg's encoder is marked experimental.
        make_clip(m_folder + "/sub/dts.mkv", "dca", 3,
                  {"-strict", "-2", "-ac", "6", "-metadata:s:a:0", "language=eng"});
    }

    // The condition is tested first, so nothing is waited for when it already holds. It is tested
    // again only after a turn of the queue, on this thread, so it may read the view and the list
    // without a lock.
    void pumpUntil(const std::function<bool()>& done) {
        while (!done()) {
            std::unique_lock lock(m_wakeMutex);
            // Waits for the count and not for the notification alone, so a wake that came before
            // the wait began is not lost.
            m_woken.wait(lock, [this] { return m_wakes > 0; });
            // Cleared before the queue runs: a wake raised during runPending() then counts for the
            // next turn. Cleared afterwards, it would be wiped out and the next wait could last
            // forever.
            m_wakes = 0;
            // Work run from the queue may post more work, and the queue's callback locks this same
            // mutex, so it must be free by then.
            lock.unlock();
            m_queue.runPending();
        }
    }

    // Returns when every file has been read, so the rows that a test checks next have their final
    // action.
    void open(bool subfolders) {
        m_list.OnInitDialog({utf16_from_utf8(m_folder)}, subfolders);
        pumpUntil([this] { return !m_list.isReading(); });
    }

    // Returns when the run is over. It returns at once if OnConvert() started none, for instance
    // because a question was answered with Cancel.
    void convert() {
        m_list.OnConvert();
        pumpUntil([this] { return !m_list.isRunning(); });
    }

    // Looks a row up by its bare name, without the folder, and returns the first match. The
    // reference points into m_view.rows and holds until the row count is set again.
    const BatchRow& row(const std::string& name) {
        for (const BatchRow& r : m_view.rows)
            if (u8(r.name) == name)
                return r;
        ADD_FAILURE() << "no row " << name;
        // A missing row fails the test but still yields an empty row, so the checks after it can
        // run. It is static because a reference to it is returned.
        static const BatchRow none;
        return none;
    }

    // Puts the prefix in front of the file's name, not of the path: "sub/dts.mkv" splits after the
    // slash at position 3 into "sub/" and "dts.mkv" and gives "sub/[Mirelo]dts.mkv" under
    // m_folder. A name without a slash gets the prefix directly.
    std::string output(const std::string& relative) {
        const auto slash = relative.rfind('/');
        return m_folder + "/" + relative.substr(0, slash == std::string::npos ? 0 : slash + 1) +
               "[Mirelo]" + relative.substr(slash == std::string::npos ? 0 : slash + 1);
    }

    std::string m_folder;
    // Guards m_wakes, which the queue's callback changes on whichever thread calls it.
    std::mutex m_wakeMutex;
    std::condition_variable m_woken;
    int m_wakes = 0;
    // The callback uses the mutex, the condition variable and the counter, so these are declared
    // before the queue and outlive it.
    WindowQueue m_queue{[this] {
        std::lock_guard lock(m_wakeMutex);
        ++m_wakes;
        m_woken.notify_all();
    }};
    RecordingView m_view;
    MemorySettingsStore m_settings;
    // Declared last, so the list is destroyed before the view, the queue and the settings it was
    // built with.
    BatchList m_list{m_view, m_queue, m_settings};
};

TEST_F(BatchListTest, ReadsEachFileAndConvertsWhatThePlayerCannotPlay) {
    // Without subfolders only the three files at the top count; the two in sub join them after the
    // change below.
    open(false);
    EXPECT_EQ(m_view.title, u"Tessarin — 3 files");
    EXPECT_EQ(m_view.rows.size(), 3u);
    m_list.OnSubfoldersChanged(true);
    pumpUntil([this] { return !m_list.isReading(); });
    EXPECT_EQ(m_view.title, u"Tessarin — 5 files");
    EXPECT_TRUE(m_view.convertEnabled);

    // What needs converting is ticked; what already plays may be; a file
    // FFmpeg cannot read has no check box.
    struct Expected {
        const char* name;
        const char* audio;
        RowAction action;
        const char* action_text;
        bool checked, checkable;
        const char* status;
        const char* codec;  // of the output; empty: none made
    };
    // No codec is chosen here, so the container decides: the .mkv rows expect Vorbis and the .mp4
    // row that needs converting expects AAC.
    const Expected expected[] = {
        {"ac3.mkv", "AC3 5.1 → VORBIS", RowAction::Convert, "Convert", true, true,
         "waiting (VORBIS)", "vorbis"},
        {"aac.mp4", "AAC stereo kept", RowAction::Skip, "Skip: already plays", false, true,
         "skipped", ""},
        {"noise.mkv", "", RowAction::CannotRead, "Cannot read", false, false, "skipped", ""},
        {"eac3.mp4", "E-AC3 stereo → AAC", RowAction::Convert, "Convert", true, true,
         "waiting (AAC)", "aac"},
        {"dts.mkv", "DTS 5.1 eng → VORBIS", RowAction::Convert, "Convert", true, true,
         "waiting (VORBIS)", "vorbis"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const RowCells cells = row_cells(row(e.name));
        EXPECT_EQ(u8(row(e.name).audio), e.audio);
        EXPECT_EQ(row(e.name).action, e.action);
        // The output's path is filled in for every row, including those that will not be
        // converted.
        EXPECT_EQ(u8(row(e.name).output), u8(row(e.name).folder) + "/[Mirelo]" + e.name);
        EXPECT_EQ(u8(cells.text[kAudioColumn]), e.audio);
        EXPECT_EQ(u8(cells.text[kActionColumn]), e.action_text);
        EXPECT_EQ(u8(cells.text[kOutputColumn]), std::string("[Mirelo]") + e.name);
        EXPECT_EQ(u8(cells.text[kStatusColumn]), e.status);
        EXPECT_EQ(cells.checked, e.checked);
        EXPECT_EQ(cells.checkable, e.checkable);
    }

    // Show in folder at the end shows the selected row's output.
    for (std::size_t i = 0; i < m_view.rows.size(); ++i)
        if (u8(m_view.rows[i].name) == "dts.mkv")
            m_view.selected = static_cast<int>(i);
    // Button 0 of the summary is the one that shows the output in its folder; the tests that want
    // nothing shown answer 1.
    m_view.answers = {0};
    convert();
    // The five rows add up: ac3, eac3 and dts converted, aac skipped, noise unreadable.
    EXPECT_EQ(m_view.questions, std::vector<std::u16string>{
                                    u"3 converted, 1 skipped, 1 could not be read, 0 failed"});
    EXPECT_EQ(m_view.shownInFolder, std::vector<std::u16string>{row("dts.mkv").output});
    // Counts the ticked rows only, so it ends at 3 and not at 5.
    EXPECT_EQ(m_view.count, u"3 of 3");
    EXPECT_FALSE(m_view.running);
    for (const Expected& e : expected) {
        const std::string input = u8(row(e.name).input);
        const std::string made = u8(row(e.name).output);
        if (*e.codec == '\0') {
            EXPECT_FALSE(std::filesystem::exists(made)) << made;
            continue;
        }
        EXPECT_EQ(u8(row(e.name).status), "done") << e.name;
        const AudioInfo audio = probe_audio(made);
        EXPECT_EQ(audio.codec, e.codec) << e.name;
        // Two channels are expected even where the source has 5.1, as in ac3.mkv and dts.mkv.
        EXPECT_EQ(audio.channels, 2) << e.name;
        // Equal packet sums show that the video was copied and not encoded again.
        EXPECT_EQ(stream_md5(made, "v:0"), stream_md5(input, "v:0")) << e.name;
    }
}

// The user's ticks decide what converts: a file that already plays may be
// converted anyway; one FFmpeg cannot read stays unticked.
TEST_F(BatchListTest, TheUsersTicksDecideWhatConverts) {
    open(false);
    // OnRowChecked() takes a position, not a name. A name that is not listed fails the test and
    // gives -1.
    const auto index = [this](const char* name) {
        for (std::size_t i = 0; i < m_view.rows.size(); ++i)
            if (u8(m_view.rows[i].name) == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no row " << name;
        return -1;
    };
    m_list.OnRowChecked(index("ac3.mkv"), false);
    m_list.OnRowChecked(index("aac.mp4"), true);
    // This tick must have no effect, because the file could not be read; the checks below expect
    // the row to stay unticked and skipped.
    m_list.OnRowChecked(index("noise.mkv"), true);
    EXPECT_FALSE(row("ac3.mkv").checked);
    EXPECT_EQ(u8(row("ac3.mkv").status), "skipped");
    EXPECT_TRUE(row("aac.mp4").checked);
    EXPECT_EQ(u8(row("aac.mp4").status), "waiting (AAC)");
    EXPECT_FALSE(row("noise.mkv").checked);
    EXPECT_EQ(u8(row("noise.mkv").status), "skipped");

    m_view.answers = {1};
    convert();
    // The counts follow the ticks: aac.mp4 is the one converted, ac3.mkv the one skipped, and
    // noise.mkv still counts as unreadable and not as skipped.
    EXPECT_EQ(m_view.questions, std::vector<std::u16string>{
                                    u"1 converted, 1 skipped, 1 could not be read, 0 failed"});
    EXPECT_EQ(u8(row("aac.mp4").status), "done");
    EXPECT_EQ(u8(row("ac3.mkv").status), "skipped");
    EXPECT_EQ(probe_audio(output("aac.mp4")).codec, "aac");
    EXPECT_FALSE(std::filesystem::exists(output("ac3.mkv")));
}

// A folder's scan leaves Tessarin's outputs out; one given by name is listed
// and skipped, as tessarin-cli skips it, unless the user ticks it.
TEST_F(BatchListTest, AGivenOutputOfTessarinIsSkipped) {
    const std::string given = m_folder + "/[Mirelo]dts.mkv";
    std::filesystem::copy_file(m_folder + "/sub/dts.mkv", given);
    // Two files are given here and no folder, so the list holds just these two.
    m_list.OnInitDialog({utf16_from_utf8(given), utf16_from_utf8(m_folder + "/ac3.mkv")}, false);
    pumpUntil([this] { return !m_list.isReading(); });
    ASSERT_EQ(m_view.rows.size(), 2u);
    const BatchRow& skipped = row("[Mirelo]dts.mkv");
    EXPECT_EQ(skipped.action, RowAction::Skip);
    EXPECT_EQ(u8(action_text(skipped)), "Skip: an output of Tessarin");
    EXPECT_FALSE(skipped.checked);
    EXPECT_TRUE(row_checkable(skipped));
    EXPECT_EQ(u8(skipped.status), "skipped");

    m_view.answers = {1};
    convert();
    EXPECT_EQ(m_view.questions, std::vector<std::u16string>{
                                    u"1 converted, 1 skipped, 0 could not be read, 0 failed"});
    // Had the skipped row been converted, its output would carry the prefix twice.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/[Mirelo][Mirelo]dts.mkv"));
    EXPECT_EQ(u8(row("ac3.mkv").status), "done");
}

// The sound and "Files at once" are kept in the settings, whatever the
// choice, and the next list starts with them; the codec is not kept.
TEST_F(BatchListTest, TheSoundAndFilesAtOnceAreRememberedForTheNextList) {
    // Nothing kept: by file type, Standard, one a core.
    EXPECT_EQ(m_list.codec(), std::nullopt);
    // Position 0 means that no codec is forced, which codec() reports as nullopt.
    EXPECT_EQ(m_list.codecChoice(), 0);
    EXPECT_EQ(u8(list_codec_choices()[0].text), "By file type");
    EXPECT_EQ(m_list.sound(), Sound::Standard);
    EXPECT_EQ(m_list.soundChoice(), choice_of_sound(Sound::Standard));
    EXPECT_EQ(m_list.filesAtOnce(), default_files_at_once());
    // Positions start at 0 and the number of files at 1, so four files at once is position 3.
    EXPECT_EQ(m_list.filesAtOnceChoice(), default_files_at_once() - 1);
    // Building a list may read the settings but must not write its defaults into them.
    EXPECT_TRUE(m_settings.texts.empty());
    EXPECT_TRUE(m_settings.numbers.empty());

    // The first case chooses the sound that is already the default. It must be stored all the same
    // and not be passed over as unchanged.
    const struct {
        Sound sound;
        int files;
    } cases[] = {{Sound::Standard, 1}, {Sound::ClearDialogue, most_files_at_once()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(sound_row(c.sound).name);
        m_list.OnSoundChosen(choice_of_sound(c.sound));
        m_list.OnFilesAtOnceChosen(choice_of_files_at_once(c.files));
        m_list.OnCodecChosen(list_choice_of_codec(Codec::Flac));
        EXPECT_EQ(m_list.sound(), c.sound);
        EXPECT_EQ(m_list.filesAtOnce(), c.files);
        EXPECT_EQ(m_list.codec(), Codec::Flac);
        EXPECT_EQ(m_settings.texts.at(Setting::Sound), sound_row(c.sound).name);
        EXPECT_EQ(m_settings.numbers.at(Setting::FilesAtOnce), c.files);

        RecordingView view;
        // The callback can be empty because this list is never opened; only the choices it starts
        // with are read.
        WindowQueue queue{[] {}};
        // A new list over the same settings stands for the next start of the program. Its codec
        // must be back at nullopt although Flac was just chosen in the other list.
        const BatchList next(view, queue, m_settings);
        EXPECT_EQ(next.sound(), c.sound);
        EXPECT_EQ(next.soundChoice(), choice_of_sound(c.sound));
        EXPECT_EQ(next.filesAtOnce(), c.files);
        EXPECT_EQ(next.filesAtOnceChoice(), c.files - 1);
        EXPECT_EQ(next.codec(), std::nullopt);
    }

    // A position outside its list changes nothing.
    for (const int outside : {-1, 99}) {
        m_list.OnSoundChosen(outside);
        m_list.OnFilesAtOnceChosen(outside);
        m_list.OnCodecChosen(outside);
    }
    // Still the values of the last case in the loop above, both in the list and in the settings.
    EXPECT_EQ(m_list.sound(), Sound::ClearDialogue);
    EXPECT_EQ(m_list.filesAtOnce(), most_files_at_once());
    EXPECT_EQ(m_list.codec(), Codec::Flac);
    EXPECT_EQ(m_settings.texts.at(Setting::Sound), "clear-dialogue");
}

TEST_F(BatchListTest, TogglingSubfoldersQuicklyShowsTheLastScanOnly) {
    open(false);
    // No turn of the window's loop between them: both scans may be under way.
    m_list.OnSubfoldersChanged(true);
    EXPECT_EQ(m_view.title, u"Tessarin — looking for movies…");
    EXPECT_FALSE(m_view.convertEnabled);
    m_list.OnSubfoldersChanged(false);
    // isReading() has to stay true until the second scan is done, even if the first one's results
    // arrive in between.
    pumpUntil([this] { return !m_list.isReading(); });
    EXPECT_EQ(m_view.title, u"Tessarin — 3 files");
    // Five rows here would mean that the abandoned scan with subfolders had been let in. A row
    // left at Reading would mean that a result went to the wrong scan.
    ASSERT_EQ(m_view.rows.size(), 3u);
    for (const BatchRow& r : m_view.rows)
        EXPECT_NE(r.action, RowAction::Reading) << u8(r.name);
}

TEST_F(BatchListTest, ExistingOutputsAreAskedAboutOnceForTheWholeList) {
    open(true);
    convert();
    // The time of the last write shows later whether the run that skips existing files left this
    // one alone.
    const auto first_run = std::filesystem::last_write_time(output("ac3.mkv"));

    // MP2 for every row now; the three outputs of the first run are in the way.
    m_list.OnCodecChosen(list_choice_of_codec(Codec::Mp2));
    m_view.questions.clear();
    // One answer for two questions: the first takes it, and the summary finds the queue empty and
    // gets its last button.
    m_view.answers = {kSkipThoseAnswer};
    convert();
    // The three rows whose outputs exist join aac.mp4, which is not ticked, to make four skipped.
    EXPECT_EQ(m_view.questions, (std::vector<std::u16string>{
                                    u"3 output files already exist.",
                                    u"0 converted, 4 skipped, 1 could not be read, 0 failed"}));
    EXPECT_EQ(std::filesystem::last_write_time(output("ac3.mkv")), first_run);

    m_view.questions.clear();
    m_view.answers = {kOverwriteAnswer};
    convert();
    EXPECT_EQ(m_view.questions, (std::vector<std::u16string>{
                                    u"3 output files already exist.",
                                    u"3 converted, 1 skipped, 1 could not be read, 0 failed"}));
    // MP4 has one object type for MPEG-1 audio of any layer: it reads back as mp3.
    const std::pair<const char*, const char*> made[] = {
        {"ac3.mkv", "mp2"}, {"sub/eac3.mp4", "mp3"}, {"sub/dts.mkv", "mp2"}};
    // The codecs read back differ from those of the first run, which proves that the files were
    // really replaced.
    for (const auto& [name, codec] : made) {
        EXPECT_EQ(probe_audio(output(name)).codec, codec) << name;
    }

    // Cancel leaves everything as it was.
    m_view.questions.clear();
    m_view.answers = {2};
    // Called directly and not through convert(), since Cancel must leave nothing running to wait
    // for.
    m_list.OnConvert();
    EXPECT_EQ(m_view.questions, std::vector<std::u16string>{u"3 output files already exist."});
    EXPECT_FALSE(m_list.isRunning());
}

TEST_F(BatchListTest, AnOutputThatIsTheInputIsRefusedForThatRowAlone) {
    // The output's name leads back to the input itself.
    std::filesystem::create_symlink("ac3.mkv", output("ac3.mkv"));
    open(true);
    // Said as soon as the file is read; the row stays ticked, for the summary
    // to count it.
    EXPECT_EQ(u8(row("ac3.mkv").status), "the output would be the input");
    EXPECT_TRUE(row("ac3.mkv").checked);
    convert();
    EXPECT_EQ(u8(row("ac3.mkv").status), "failed: the output would be the input");
    EXPECT_EQ(u8(row("dts.mkv").status), "done");
    // All five rows are counted once: eac3 and dts converted, aac skipped, noise unreadable and
    // ac3 failed. A refused row does not stop the others.
    EXPECT_EQ(m_view.questions.back(), u"2 converted, 1 skipped, 1 could not be read, 1 failed");
    // Writing through the link would have replaced the source, so its audio must still be AC3.
    EXPECT_EQ(probe_audio(m_folder + "/ac3.mkv").codec, "ac3");
}

// Each converted track is followed by its original where the container can
// hold it; where it cannot (TrueHD in MP4 is experimental to FFmpeg 5.1),
// the row says so and converts without it.
TEST_F(BatchListTest, KeepTheOriginalTooWhereTheContainerHoldsIt) {
    // This encoder too needs -strict -2. The clip is made before the list is opened, so that the
    // scan finds it.
    make_clip(m_folder + "/truehd.mp4", "truehd", 2, {"-strict", "-2"});
    open(false);
    m_list.OnKeepOriginalChanged(true);
    EXPECT_EQ(u8(row("ac3.mkv").audio), "AC3 5.1 → VORBIS and kept");
    EXPECT_EQ(u8(row("truehd.mp4").audio), "TrueHD stereo → AAC");
    EXPECT_EQ(u8(row("ac3.mkv").status), "waiting (VORBIS)");
    EXPECT_EQ(u8(row("truehd.mp4").status),
              "waiting (AAC; .mp4 cannot keep the TrueHD stereo original)");
    m_view.answers = {0};
    convert();
    EXPECT_EQ(u8(row("ac3.mkv").status), "done");
    EXPECT_EQ(u8(row("truehd.mp4").status), "done");
    // ffprobe prints one line for each audio track, the codec and then the title if it has one.
    // The expected text therefore checks the order as well: the converted track first, then the
    // original with its title.
    const std::string with_original =
        run_program({TESSARIN_FFPROBE, "-v", "error", "-select_streams", "a", "-show_entries",
                     "stream=codec_name:stream_tags=title", "-of", "csv=p=0", output("ac3.mkv")})
            .output;
    EXPECT_EQ(with_original, "vorbis\nac3,Original\n");
    // Looks at the first audio track only, which has to be the converted one.
    EXPECT_EQ(probe_audio(output("truehd.mp4")).codec, "aac");
}

// Clear dialogue is named in the note, and each file's audio, 5.1 or stereo,
// comes out checked: stereo at its own sample rate.
TEST_F(BatchListTest, ClearDialogueIsNamedInTheNoteAndEveryFileConverts) {
    open(true);
    // The sound stands at the end of the note, so only the end is compared.
    EXPECT_TRUE(u8(m_view.note).ends_with(" Sound: Standard.")) << u8(m_view.note);
    // The note must change with the choice itself; no file is read again in between.
    m_list.OnSoundChosen(choice_of_sound(Sound::ClearDialogue));
    EXPECT_EQ(m_list.sound(), Sound::ClearDialogue);
    EXPECT_TRUE(u8(m_view.note).ends_with(" Sound: Clear dialogue.")) << u8(m_view.note);
    EXPECT_EQ(u8(row("ac3.mkv").audio), "AC3 5.1 → VORBIS");
    m_view.answers = {0};
    convert();
    EXPECT_EQ(m_view.questions, std::vector<std::u16string>{
                                    u"3 converted, 1 skipped, 1 could not be read, 0 failed"});
    for (const char* name : {"ac3.mkv", "sub/eac3.mp4", "sub/dts.mkv"}) {
        const std::string made = output(name);
        const std::string rates =
            run_program({TESSARIN_FFPROBE, "-v", "error", "-select_streams", "a:0", "-show_entries",
                         "stream=channels,sample_rate", "-of", "csv=p=0", made})
                .output;
        // ffprobe prints the sample rate before the channels, though they are asked for the other
        // way round. The clips are generated at 48000 Hz, so that rate has to come through
        // unchanged.
        EXPECT_EQ(rates, "48000,2\n") << name;
    }
}

// Two files at once: Yes stops every running file and skips the rest,
// leaving no output, whole or partial; No changes nothing.
TEST_F(BatchListTest, CancelAsksWhetherToStopTheWholeList) {
    open(true);
    m_list.OnFilesAtOnceChosen(choice_of_files_at_once(2));
    ASSERT_EQ(m_list.filesAtOnce(), 2);
    // 0 is Yes and 1 is No. Both passes use the same list, so the second also shows that a stopped
    // list can be run again.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        // Outputs left by an earlier pass would bring up the question about existing files and
        // upset the count of questions. remove() accepts a file that is not there, so the first
        // pass needs no exception.
        for (const char* made : {"ac3.mkv", "sub/eac3.mp4", "sub/dts.mkv"})
            std::filesystem::remove(output(made));
        m_view.questions.clear();
        m_view.answers = {answer};
        bool cancelled = false;
        // "0 %" means that a file has begun, so the cancel comes in the middle of a run. The flag
        // keeps it to one cancel, since the second file shows "0 %" too.
        m_view.onRow = [&](int, const BatchRow& r) {
            if (!cancelled && r.status == u"0 %") {
                cancelled = true;
                m_list.OnCancel();
            }
        };
        convert();
        // The hook refers to cancelled, which ends with this pass, so it must be taken out first.
        m_view.onRow = nullptr;
        ASSERT_EQ(m_view.questions.size(), 2u);
        EXPECT_EQ(m_view.questions[0], u"Stop converting the list?");
        if (answer == 1) {
            for (const char* name : {"ac3.mkv", "eac3.mp4", "dts.mkv"})
                EXPECT_EQ(u8(row(name).status), "done") << name;
            EXPECT_EQ(u8(m_view.questions[1]),
                      "3 converted, 1 skipped, 1 could not be read, 0 failed");
            continue;
        }
        // How many files were under way depends on timing, so the number is counted from the rows
        // and the summary is worked out from it.
        int stopped = 0;
        for (const char* name : {"ac3.mkv", "eac3.mp4", "dts.mkv"}) {
            const std::string status = u8(row(name).status);
            EXPECT_TRUE(status == "stopped" || status == "skipped: the list was stopped")
                << name << ": " << status;
            stopped += status == "stopped";
        }
        EXPECT_GE(stopped, 1);
        // Four rows could be read. With two stopped, the summary says 2 skipped, which are aac.mp4
        // and the file that had not begun; with one stopped, it says 3.
        EXPECT_EQ(u8(m_view.questions[1]), "0 converted, " + std::to_string(4 - stopped) +
                                               " skipped, 1 could not be read, 0 failed, " +
                                               std::to_string(stopped) + " stopped");
        // Searches the whole tree for the prefix and not just for the three outputs, so that a
        // partial file with a longer name is found as well.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder))
            EXPECT_EQ(entry.path().filename().string().find("[Mirelo]"), std::string::npos)
                << entry.path();
    }
    // Idle, Cancel closes the window.
    m_list.OnCancel();
    EXPECT_EQ(m_view.ended, 2);
}

// A list that ends while its stop or exit question is open shows its
// summary once the question is answered, not over it; No lets it end as
// it would have.
TEST_F(BatchListTest, AnEndWhileAskingWaitsForTheAnswer) {
    open(false);
    // The two passes differ only in which question is open: the stop question from OnCancel(),
    // then the exit question from OnClose().
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing);
        std::filesystem::remove(output("ac3.mkv"));
        m_view.questions.clear();
        // No in both passes. The summary that follows gets its last button, as the queue is empty
        // by then.
        m_view.answers = {1};
        m_view.askedOverAQuestion = false;
        bool asked = false;
        m_view.onRow = [&](int, const BatchRow& r) {
            if (asked || r.status != u"0 %")
                return;
            asked = true;
            // Plays the part of a dialog's message loop: while the question is open, the queue
            // goes on until ac3.mkv, the only ticked file, is converted.
            m_view.whileAsking = [&] {
                pumpUntil([&] { return row("ac3.mkv").outcome == RowOutcome::Converted; });
                // The list's end is posted just after the file's; let it in.
                std::unique_lock lock(m_wakeMutex);
                // The wait has a limit because the list's end may already have been handled in the
                // last turn of pumpUntil(); then no further wake comes.
                m_woken.wait_for(lock, std::chrono::seconds(5), [this] { return m_wakes > 0; });
                m_wakes = 0;
                lock.unlock();
                m_queue.runPending();
            };
            closing ? m_list.OnClose() : m_list.OnCancel();
        };
        convert();
        m_view.onRow = nullptr;
        // Set by ask() if the summary came while the hook was still running.
        EXPECT_FALSE(m_view.askedOverAQuestion);
        ASSERT_EQ(m_view.questions.size(), 2u);
        EXPECT_EQ(u8(m_view.questions[1]), "1 converted, 1 skipped, 1 could not be read, 0 failed");
        // The answer was No, so the window has to stay open even after the exit question.
        EXPECT_EQ(m_view.ended, -1);
    }
}

// A folder without movies says so, and where some are when its subfolders
// hold them.
TEST_F(BatchListTest, AnEmptyListSaysWhy) {
    struct Case {
        const char* folder;
        const char* hint;  // expected at the note's end
    };
    std::filesystem::create_directories(m_folder + "/empty");
    std::filesystem::create_directories(m_folder + "/above/below");
    // "/above" holds no movie of its own, only one a level further down, which is what its hint
    // has to count.
    std::filesystem::copy_file(m_folder + "/ac3.mkv", m_folder + "/above/below/ac3.mkv");
    const Case cases[] = {
        {"/empty", ".mpg or .mpeg) were found in "},
        {"/above", "Its subfolders hold 1 movie file: tick “Include subfolders” to list them."},
    };
    for (const Case& c : cases) {
        const std::u16string folder = utf16_from_utf8(m_folder + c.folder);
        // The same list is opened once for each folder, so the second opening must replace the
        // title and note of the first.
        m_list.OnInitDialog({folder}, false);
        pumpUntil([this] { return !m_list.isReading(); });
        EXPECT_EQ(m_view.title, u"Tessarin — 0 files");
        // rfind with position 0 tests only the beginning, so a result of 0 means that the note
        // starts with this text.
        EXPECT_EQ(u8(m_view.note).rfind("No movie files (.mkv, .avi, ", 0), 0u) << u8(m_view.note);
        EXPECT_NE(u8(m_view.note).find(c.hint), std::string::npos) << u8(m_view.note);
    }
    // The list still stands on "/above", the last folder opened, and now finds the one movie below
    // it.
    m_list.OnSubfoldersChanged(true);
    pumpUntil([this] { return !m_list.isReading(); });
    EXPECT_EQ(m_view.title, u"Tessarin — 1 file");
    EXPECT_EQ(u8(m_view.note).find("No movie files"), std::string::npos);
}

// The close box and Escape: No lets the list go on; Yes stops the running
// file and ends the window, with no summary after it.
TEST_F(BatchListTest, ClosingDuringARunAsksFirst) {
    open(true);
    // No comes first, because Yes ends the window and has to be the last pass.
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        for (const char* made : {"ac3.mkv", "sub/eac3.mp4", "sub/dts.mkv"})
            std::filesystem::remove(output(made));
        m_view.questions.clear();
        m_view.answers = {answer};
        bool asked = false;
        m_view.onRow = [&](int, const BatchRow& r) {
            if (!asked && r.status == u"0 %") {
                asked = true;
                m_list.OnClose();
            }
        };
        m_list.OnConvert();
        // Waits for either event: with No the run finishes, and with Yes the window may end before
        // the list reports that it is no longer running.
        pumpUntil([this] { return !m_list.isRunning() || m_view.ended != -1; });
        m_view.onRow = nullptr;
        ASSERT_FALSE(m_view.questions.empty());
        EXPECT_EQ(m_view.questions[0], u"Transcoding is in progress. Do you want to exit?");
        if (answer == 1) {
            EXPECT_EQ(m_view.ended, -1);
            EXPECT_EQ(u8(m_view.questions.back()),
                      "3 converted, 1 skipped, 1 could not be read, 0 failed");
            continue;
        }
        EXPECT_EQ(m_view.ended, 2);
        m_list.OnWindowEnded();  // what the end of the modal run does
        // Only the exit question was asked; a summary after the window's end would make it two.
        EXPECT_EQ(m_view.questions.size(), 1u);
        EXPECT_NE(u8(row("ac3.mkv").status), "done");
    }
}

// A folder whose names are no UTF-8 or hold control characters: each row
// shows its name safely, and each file converts under its own bytes.
// The list opened again over the same library memory reads no file: the
// counting prober is not started once.
TEST_F(BatchListTest, ASecondOpeningRecallsEveryFileFromTheLibraryMemory) {
    const std::string count = make_temp_folder("prober") + "/readings";
    const std::string library = make_temp_folder("memory") + "/library.sqlite";
    // The prober is a child process and gets the file's path through the environment, so this must
    // be set before the list starts one.
    setenv("FAKE_PROBER_COUNT", count.c_str(), 1);
    set_prober_path(utf16_from_utf8(TESSARIN_FAKE_PROBER));
    // Counts the lines in the prober's file, leaving out those that say "json", then removes the
    // file so that the next call counts from nothing. If no prober ran there is no file, and the
    // result is 0.
    const auto readings = [&count] {
        std::ifstream file(count);
        int files = 0;
        for (std::string line; std::getline(file, line);)
            files += line != "json";  // its version asked
        std::filesystem::remove(count);
        return files;
    };
    m_list.useLibraryMemory(open_library_memory(utf16_from_utf8(library)));
    open(true);
    EXPECT_EQ(readings(), 5);
    // A copy and not a reference, because the second list writes its rows into the same view.
    const std::vector<BatchRow> first = m_view.rows;

    // Shares the view and the queue with m_list, which has finished reading by now and does not
    // post in between.
    BatchList again{m_view, m_queue, m_settings};
    again.useLibraryMemory(open_library_memory(utf16_from_utf8(library)));
    again.OnInitDialog({utf16_from_utf8(m_folder)}, true);
    pumpUntil([&again] { return !again.isReading(); });
    unsetenv("FAKE_PROBER_COUNT");
    EXPECT_EQ(readings(), 0);
    ASSERT_EQ(m_view.rows.size(), first.size());
    // The same status in the same place shows that the recalled rows match those that were read
    // from the files.
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(m_view.rows[i].status, first[i].status) << u8(first[i].name);
    }
}

// A damaged library memory is set aside and the list says so in its note.
TEST_F(BatchListTest, ADamagedLibraryMemoryIsSaidInTheNote) {
    const std::string library = make_temp_folder("damaged") + "/library.sqlite";
    // 4096 times the letter Z is no SQLite database. The stream is a temporary, closed at the end
    // of this statement, so the bytes are in the file before the memory is opened.
    std::ofstream(library) << std::string(4096, 'Z');
    m_list.useLibraryMemory(open_library_memory(utf16_from_utf8(library)));
    open(false);
    // The beginning and the end of the sentence are checked apart, so the test does not depend on
    // how the path between them is written.
    EXPECT_NE(u8(m_view.note).find(" The library memory "), std::string::npos) << u8(m_view.note);
    EXPECT_TRUE(u8(m_view.note)
                    .ends_with(" was damaged; it is set aside as library.sqlite.damaged "
                               "and made anew."))
        << u8(m_view.note);
}

// Replaces SetUp() without calling the base class's, so the folder holds only the three oddly
// named clips and none of the usual movies.
class BatchListNamesTest : public BatchListTest {
protected:
    void SetUp() override {
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        m_folder = make_temp_folder("names");
        // A lone byte E9 is not valid UTF-8, the second name contains a line break, and the third
        // contains the control characters 1B and 07.
        for (const char* name : {"Caf\xE9.mkv", "two\nlines.mkv", "\x1B]0;owned\x07.mkv"})
            make_clip(m_folder + "/" + name);
    }
};

TEST_F(BatchListNamesTest, EachNameIsShownSafelyAndConvertedUnderItsOwnBytes) {
    open(false);
    EXPECT_EQ(m_view.title, u"Tessarin — 3 files");
    // Each name as it is on disk, beside what the list should show: the byte E9 turns into the
    // four characters \xE9, and the line break into \n.
    const struct {
        std::string bytes;
        std::u16string shown;
    } cases[] = {
        {"Caf\xE9.mkv", u"Caf\\xE9.mkv"},
        {"two\nlines.mkv", u"two\\nlines.mkv"},
        {"\x1B]0;owned\x07.mkv", u"\\x1B]0;owned\\x07.mkv"},
    };
    // The shown name is escaped and cannot serve as the key, so the row is found by its input
    // path, turned back into the system's bytes. That works only if the conversion loses nothing.
    auto row_of = [this](const std::string& bytes) -> const BatchRow& {
        for (const BatchRow& r : m_view.rows)
            if (system_bytes_from_utf16(r.input) == m_folder + "/" + bytes)
                return r;
        ADD_FAILURE() << "no row " << bytes;
        static const BatchRow none;
        return none;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(c.shown));
        const RowCells cells = row_cells(row_of(c.bytes));
        EXPECT_EQ(cells.text[kNameColumn], c.shown);
        EXPECT_EQ(cells.text[kFolderColumn], utf16_from_utf8(m_folder));
        EXPECT_EQ(cells.text[kOutputColumn], u"[Mirelo]" + c.shown);
        // The cell shows the name alone and its tip the full path; both use the escaped form.
        EXPECT_EQ(cells.tip[kOutputColumn], utf16_from_utf8(m_folder) + u"/[Mirelo]" + c.shown);
        EXPECT_EQ(u8(cells.text[kActionColumn]), "Convert");
    }
    convert();
    EXPECT_EQ(m_view.questions, std::vector<std::u16string>{
                                    u"3 converted, 0 skipped, 0 could not be read, 0 failed"});
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(c.shown));
        EXPECT_EQ(u8(row_of(c.bytes).status), "done");
        // Opens the output by the raw bytes, so a file saved under its escaped name would not be
        // found.
        EXPECT_EQ(probe_audio(m_folder + "/[Mirelo]" + c.bytes).codec, "vorbis");
    }
}

}  // namespace
}  // namespace tessarin
