// The main window's logic without a toolkit: fake controls behind the window
// seam, a real message queue served on the test's thread, the real ffmpeg and
// ffprobe on clips the test makes, and the fake transcoder only where a run
// must hang or print chosen lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "codec_table.h"
#include "file_filter.h"
#include "main_window_template.h"
#include "media_fixture.h"
#include "memory_settings_store.h"
#include "resource_ids.h"
#include "scripted_prompts.h"
#include "settings.h"
#include "sound_mix.h"
#include "tessarin_dlg.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "window_choices.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

// Every run that passes the output check ends with this question. Most tests compare the whole
// message text with it, so a run whose message carries an added line, such as the one about an
// unknown channel layout, has to expect that line in front of it.
constexpr char16_t kCompletion[] =
    u"Transcoding complete!\nPlease transfer the output video to Mirelo's Documents by "
    u"iTunes.\nDo you want to show the output video?";
constexpr char16_t kExitQuestion[] = u"Transcoding is in progress. Do you want to exit?";
constexpr char16_t kListDuringRun[] =
    u"Transcoding is in progress. Please convert the list when it has ended.";
// The same sentence serves twice: as the note under the codec list when the choice is made, and as
// the message when Transcode is pressed anyway.
constexpr char16_t kVorbisInTs[] =
    u"VORBIS audio cannot be stored in .ts files. Please choose AAC or MP2.";

// A control as the logic sees it: its text, whether it is enabled and shown.
template <class Seam>
class Fake : public Seam {
public:
    std::u16string text() const override { return m_text; }
    void setText(std::u16string_view text) override { m_text = text; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isVisible() const override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }

protected:
    std::u16string m_text;
    bool m_enabled = true;
    // FakeFrame copies text and the disabled state from the template, but not visibility. A
    // control therefore starts shown, and one that a test finds hidden after open() was hidden by
    // the window's own code.
    bool m_visible = true;
};

class FakeProgress : public Fake<ProgressControl> {
public:
    // A new range doesn't move a position set before it; only the next setPosition is held to it.
    // low must not exceed high, since std::clamp requires ordered bounds.
    void setRange(int low, int high) override { m_range = {low, high}; }
    std::pair<int, int> range() const override { return m_range; }
    // Holds the position to the range: with 0 to 100, 130 is kept as 100 and -5 as 0.
    void setPosition(int position) override {
        m_position = std::clamp(position, m_range.first, m_range.second);
    }
    int position() const { return m_position; }

private:
    std::pair<int, int> m_range{0, 100};
    int m_position = 0;
};

// A list that tells nobody when its choice changes. A test sets the index and then calls the
// window's handler itself, as pickCodec and pickSound do.
class FakeCombo : public Fake<ComboControl> {
public:
    // The text follows from the chosen item, not from m_text, so the text the template gives a
    // combo is stored by setText but never returned here. With no choice the text is empty.
    std::u16string text() const override {
        return m_index >= 0 ? m_items[static_cast<std::size_t>(m_index)] : u"";
    }
    void addItem(std::u16string_view text) override { m_items.emplace_back(text); }
    // An index outside the list clears the choice instead of failing: with four items, 4 and -1
    // both give -1. EachCodecShowsItsNoteAndNoChoiceNone uses this to reach the state without a
    // codec.
    void setCurrentIndex(int index) override {
        m_index = index >= 0 && index < static_cast<int>(m_items.size()) ? index : -1;
    }
    int currentIndex() const override { return m_index; }

    const std::vector<std::u16string>& items() const { return m_items; }
    // What a translation changes: the texts, not their order.
    void setItemTexts(std::vector<std::u16string> texts) { m_items = std::move(texts); }

private:
    std::vector<std::u16string> m_items;
    // -1 means no choice. The index is checked against the items only in setCurrentIndex, so
    // setItemTexts has to be given as many texts as there were items; with fewer, text() could
    // read past the end.
    int m_index = -1;
};

// The dialog of the template's controls, as each front end makes it.
class FakeFrame : public DialogFrame {
public:
    // The type made for each id follows the template's kind. DlgTest's combo() and bar() cast
    // without a check and depend on this, so a new kind of fake control needs its branch here as
    // well as its helper there.
    FakeFrame() {
        for (const TemplateItem& item : kMainTemplate) {
            // An item with a negative id can't be asked for by id, so no control is made for it.
            if (item.id < 0) {
                continue;
            }
            std::unique_ptr<Control> control;
            if (item.kind == TemplateItem::Combo) {
                control = std::make_unique<FakeCombo>();
            } else if (item.kind == TemplateItem::Progress) {
                control = std::make_unique<FakeProgress>();
            } else {
                control = std::make_unique<Fake<Control>>();
            }
            control->setText(item.text);
            control->setEnabled(!item.disabled);
            m_controls[item.id] = std::move(control);
        }
    }
    // The frame keeps ownership. An id that isn't in the template gives null, which the fixture's
    // helpers text(), enabled() and visible() don't check, so they may be called only with ids
    // from the template.
    Control* control(int id) override {
        const auto found = m_controls.find(id);
        return found == m_controls.end() ? nullptr : found->second.get();
    }
    // Only the value is recorded; the window object lives on. What would follow the end of a real
    // modal loop has to be called by the test, as ClosingDuringARunAsksFirst does with
    // OnWindowEnded.
    void endDialog(int ended) override { result = ended; }
    void openList(const std::vector<std::u16string>& paths) override { lists.push_back(paths); }

    // 0 stands for a window that hasn't ended, and the tests read it so. open() makes a new frame
    // and thereby sets it back.
    int result = 0;
    // One entry for each call of openList, so a test sees both what was opened and how often.
    std::vector<std::vector<std::u16string>> lists;

private:
    std::map<int, std::unique_ptr<Control>> m_controls;
};

// The platform's answers about names, from a table: what each name is, and
// a relative name made absolute in the working folder.
class TablePaths : public PathQuestions {
public:
    // The name is made absolute before the lookup, so the keys of kinds must be absolute:
    // "relative.mp4" is found under "/here/relative.mp4". The disk is never asked; a file a test
    // really made is Missing here until it has an entry.
    PathKind kindOf(const std::u16string& path) const override {
        const auto found = kinds.find(absolutePath(path));
        return found == kinds.end() ? PathKind::Missing : found->second;
    }
    // An empty name stays empty and an absolute one stays as it is. Nothing is tidied: "../a"
    // becomes "/here/../a", which is looked up in exactly that spelling.
    std::u16string absolutePath(const std::u16string& path) const override {
        return path.empty() || path.front() == u'/' ? path : workingFolder + u"/" + path;
    }

    std::map<std::u16string, PathKind> kinds;
    std::u16string workingFolder = u"/here";
};

// Owns one window at a time together with its frame and queue. Prompts, store, paths and recorded
// messages belong to the test and outlive each window, so open() acts like a restart with the same
// kept settings, and a test that loops must clear the records itself.
class DlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The paths are set for the whole process, so each test puts the real programs back here
        // whatever the last one used. Fixtures and tests that need others set them after this.
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
        open();
    }
    void TearDown() override {
        // The window goes before the variables do. These belong to the process, and one left set
        // would steer the fake programs in the next test.
        m_dlg.reset();
        unsetenv("FAKE_TRANSCODER_STEPS");
        unsetenv("FAKE_PROBER_JSON");
        unsetenv("FAKE_PROBER_OUTPUT_JSON");
    }

    // A new window in place of the last, as the next start of the program.
    void open() {
        // The old window holds references to its frame and queue, so it must be destroyed before
        // either is replaced below.
        m_dlg.reset();
        m_frame = std::make_unique<FakeFrame>();
        m_queue = std::make_unique<WindowQueue>([this] {
            // The lock lets a wake come from another thread while pumpUntil waits on the test's
            // own. The count remembers a wake that comes when nobody is waiting.
            std::lock_guard lock(m_wakeMutex);
            ++m_wakes;
            m_woken.notify_all();
        });
        // Ties the queue to the thread that later runs it in pumpUntil and serve.
        m_queue->bindToCurrentThread();
        m_dlg = std::make_unique<CTessarinDlg>(*m_frame, prompts, *m_queue, store, paths);
        // Installed before OnInitDialog, so that messages caused by the window's start are
        // recorded too. The call goes through the virtual onMessage.
        m_dlg->setMessageObserver([this](unsigned message) { onMessage(message); });
        m_dlg->OnInitDialog();
    }

    // Keeps every message in order, which finished(), count() and the order checks read. At a
    // progress message it also takes down what the display shows at that moment, since the display
    // is hidden again by the time a run has ended.
    virtual void onMessage(unsigned message) {
        messages.push_back(message);
        if (message == WM_JOB_PROGRESS) {
            fpsAtProgress.push_back(text(IDC_FPS_TEXT));
            progressWasVisible = progressWasVisible || visible(IDC_PROGRESS);
            // The action is taken out before it is called, so it runs once even if it leads to
            // further progress messages.
            if (auto action = std::exchange(onFirstProgress, nullptr))
                action();
        }
    }

    CTessarinDlg& dlg() { return *m_dlg; }
    FakeFrame& frame() { return *m_frame; }
    std::u16string text(int id) { return m_frame->control(id)->text(); }
    bool enabled(int id) { return m_frame->control(id)->isEnabled(); }
    bool visible(int id) { return m_frame->control(id)->isVisible(); }
    // The cast is unchecked: the id has to be one of the template's combos, because only those are
    // made as FakeCombo.
    FakeCombo& combo(int id) { return static_cast<FakeCombo&>(*m_frame->control(id)); }
    FakeCombo& codecs() { return combo(IDC_AUDIO_CODEC); }
    FakeProgress& bar() { return static_cast<FakeProgress&>(*m_frame->control(IDC_PROGRESS)); }

    // As the user does it.
    void chooseInput(const std::u16string& path) {
        // Browse for input asks openFilesDialog, which falls back to files only while fileLists is
        // empty. A list left over in fileLists would be taken instead, and this path would wait
        // for the next dialog.
        prompts.files.push_back(path);
        dlg().OnBrowseInput();
    }
    void chooseOutput(const std::u16string& path) {
        prompts.files.push_back(path);
        dlg().OnBrowseOutput();
    }
    void pickCodec(int index) {
        // The index comes first and the handler second, as a toolkit reports a choice after making
        // it. The handler takes the choice from the list.
        codecs().setCurrentIndex(index);
        dlg().OnCodecChanged();
    }
    void pickSound(int index) {
        combo(IDC_SOUND).setCurrentIndex(index);
        dlg().OnSoundChanged();
    }

    // Serves the window's queue on this thread until done() holds; fails
    // only on a hang.
    void pumpUntil(const std::function<bool()>& done) {
        // Far longer than the short clips need, so that a slow machine doesn't fail a test. The
        // fake that hangs and the sleeping prober outlast it, so a cancel that doesn't work is
        // noticed.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) {
                // FAIL returns from this function alone. The calling test goes on to its next
                // checks, so further failures after this one may be mere consequences.
                FAIL() << "the window never got there";
            }
            {
                // The lock is held in this block only. Work run from the queue may post more and
                // so call the wake function on this very thread; still holding the mutex there
                // would deadlock.
                std::unique_lock lock(m_wakeMutex);
                // Some conditions wake no queue, such as a file that a child process writes. The
                // wait therefore ends after 20 ms at the latest, and done() is asked again.
                m_woken.wait_for(lock, std::chrono::milliseconds(20),
                                 [this] { return m_wakes > 0; });
                // Set to zero before the queue is run, not after. A wake that arrives during
                // runPending is then still counted, and the next wait returns at once.
                m_wakes = 0;
            }
            m_queue->runPending();
        }
    }
    // What one turn of the window's loop runs.
    void serve() { m_queue->runPending(); }
    // Looks at the last message only. Before a second run in the same test, messages must be
    // cleared: otherwise the first run's WM_JOB_FINISHED is still last, and a wait would end
    // before the new run has begun.
    bool finished() const { return !messages.empty() && messages.back() == WM_JOB_FINISHED; }
    int count(unsigned message) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), message));
    }

    // The fake stands in for ffmpeg behind the same command line.
    void useFake(const std::string& steps) {
        // Transcoder and prober are replaced together. The steps travel in the environment, which
        // a child process inherits when it starts, so they have to be set before the run they are
        // meant for.
        set_transcoder_path(utf16_from_utf8(TESSARIN_FAKE_TRANSCODER));
        set_prober_path(utf16_from_utf8(TESSARIN_FAKE_PROBER));
        setenv("FAKE_TRANSCODER_STEPS", steps.c_str(), 1);
    }
    // A fake whose run hangs after one line of progress, with its pid in a file.
    void useHangingFake(const std::string& folder) {
        m_pidFile = folder + "/pid";
        // The pid is written before the line is printed and the hang begins, so fakePid() can get
        // it while the process lives. The line ends with a carriage return, as ffmpeg's own
        // progress lines do.
        useFake("pidfile|" + m_pidFile + "|out|frame=  1 fps= 12 time=00:00:01.00\r|hang");
    }
    pid_t fakePid() {
        pid_t pid = 0;
        // Until the file exists and holds a number, the read fails and the loop goes on. The queue
        // is served meanwhile, so the run can get under way during the wait.
        pumpUntil([&] { return bool(std::ifstream(m_pidFile) >> pid); });
        return pid;
    }
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH is the one error
    // that means it doesn't; a child that has ended but hasn't been waited for still counts as
    // existing, so true also means that it was reaped.
    static bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

    ScriptedPrompts prompts;
    MemorySettingsStore store;
    TablePaths paths;
    std::vector<unsigned> messages;
    // One entry for each progress message: the frame rate text as it stood when the message was
    // observed.
    std::vector<std::u16string> fpsAtProgress;
    bool progressWasVisible = false;
    // Runs once, inside the first progress message, so a test can act while a run is surely going
    // on.
    std::function<void()> onFirstProgress;
    std::string m_pidFile;

private:
    std::mutex m_wakeMutex;
    std::condition_variable m_woken;
    int m_wakes = 0;
    std::unique_ptr<FakeFrame> m_frame;
    std::unique_ptr<WindowQueue> m_queue;
    // Declared after the frame and the queue it refers to, and so destroyed before them.
    std::unique_ptr<CTessarinDlg> m_dlg;
};

// For text that is valid UTF-8. A file name of arbitrary bytes goes through
// utf16_from_system_bytes instead.
std::u16string u16(const std::string& text) {
    return utf16_from_utf8(text);
}

// ---- The choices ----

TEST_F(DlgTest, OpensIdleWithVorbisAndTheKeptSound) {
    // The list must have the table's rows in the table's order, because a choice is known by its
    // place alone.
    std::vector<std::u16string> codec_names;
    for (const CodecRow& row : kCodecTable)
        codec_names.emplace_back(row.display_name);
    EXPECT_EQ(codecs().items(), codec_names);
    EXPECT_EQ(codecs().currentIndex(), choice_of_codec(Codec::Vorbis));
    EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(Codec::Vorbis).note);
    std::vector<std::u16string> sound_names;
    for (const SoundRow& row : kSoundTable)
        sound_names.emplace_back(row.display_name);
    EXPECT_EQ(combo(IDC_SOUND).items(), sound_names);
    EXPECT_EQ(combo(IDC_SOUND).currentIndex(), choice_of_sound(Sound::Standard));
    EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(Sound::Standard).note);
    EXPECT_EQ(bar().range(), (std::pair<int, int>{0, 100}));
    for (const int id : {IDC_PROGRESS, IDC_FPS_TEXT, IDC_TIME_LEFT})
        EXPECT_FALSE(visible(id)) << id;
    EXPECT_EQ(text(IDC_FPS_TEXT), u"");
    EXPECT_EQ(text(IDC_TIME_LEFT), u"");
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u"");
    EXPECT_FALSE(dlg().isBusy());
    // Nothing is written before a choice.
    EXPECT_TRUE(store.texts.empty());

    // A new window starts with the kept sound; with Standard for anything the
    // windows would not have written.
    const struct {
        // No value and an empty text are different states of the store, and both are tried.
        std::optional<std::string> kept;
        Sound shown;
    } cases[] = {
        {"clear-dialogue", Sound::ClearDialogue},
        {"standard", Sound::Standard},
        {"Clear dialogue", Sound::Standard},
        {"loud?!", Sound::Standard},
        {"", Sound::Standard},
        {std::nullopt, Sound::Standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept.value_or("(nothing)"));
        store.texts.clear();
        if (c.kept)
            store.texts[Setting::Sound] = *c.kept;
        // The setting is read while a window starts, so each kept value needs a new window.
        open();
        EXPECT_EQ(dlg().sound(), c.shown);
        EXPECT_EQ(combo(IDC_SOUND).currentIndex(), choice_of_sound(c.shown));
        EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(c.shown).note);
        // An unknown text such as "loud?!" is shown as Standard but stays in the store as it was;
        // only a choice by the user replaces it.
        EXPECT_EQ(store.readText(Setting::Sound), c.kept);  // read, not written
    }
}

TEST_F(DlgTest, EachCodecShowsItsNoteAndNoChoiceNone) {
    for (const CodecRow& row : kCodecTable) {
        pickCodec(choice_of_codec(row.codec));
        EXPECT_EQ(text(IDC_CODEC_NOTE), row.note);
    }
    pickCodec(-1);
    EXPECT_EQ(text(IDC_CODEC_NOTE), u"");
}

// A choice shows its note, is the next run's and is kept for the next start.
TEST_F(DlgTest, ASoundChoiceShowsItsNoteAndIsKept) {
    // Begins with Clear dialogue because Standard is what a new window shows anyway, and a first
    // step without effect would go unnoticed. It ends there too, so that the reopened window must
    // have read the store to show it.
    for (const Sound sound : {Sound::ClearDialogue, Sound::Standard, Sound::ClearDialogue}) {
        SCOPED_TRACE(sound_row(sound).name);
        pickSound(choice_of_sound(sound));
        EXPECT_EQ(dlg().sound(), sound);
        EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(sound).note);
        EXPECT_EQ(store.texts[Setting::Sound], sound_row(sound).name);
    }
    open();
    EXPECT_EQ(dlg().sound(), Sound::ClearDialogue);
    EXPECT_EQ(combo(IDC_SOUND).currentIndex(), choice_of_sound(Sound::ClearDialogue));
}

// With every item's text changed, as a translation would, the choices are
// still those at their places: the run converts to the codec and with the
// sound chosen, and the sound kept is the one chosen.
TEST_F(DlgTest, ChoicesAreTakenByTheirPlaceNotTheirText) {
    const std::string folder = make_temp_folder("translated");
    const std::string input = folder + "/sixteen.mkv";
    // Sixteen channels are a layout Clear dialogue doesn't know. The message about it at the end
    // shows which sound the run used, which the finished file alone would not.
    make_clip(input, "pcm_s16le", 3, {"-ac", "16"});
    // Each text names another choice: a logic reading texts would pick that one.
    std::vector<std::u16string> codec_texts = codecs().items();
    // Moving all texts by one place leaves none where it was: A, B, C becomes B, C, A.
    std::rotate(codec_texts.begin(), codec_texts.begin() + 1, codec_texts.end());
    codecs().setItemTexts(codec_texts);
    std::vector<std::u16string> sound_texts = combo(IDC_SOUND).items();
    std::reverse(sound_texts.begin(), sound_texts.end());
    combo(IDC_SOUND).setItemTexts(sound_texts);

    // The input has to come before the codec: choosing an .mkv proposes Vorbis and would undo the
    // choice of FLAC.
    chooseInput(u16(input));
    pickCodec(choice_of_codec(Codec::Flac));
    pickSound(choice_of_sound(Sound::ClearDialogue));
    EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(Codec::Flac).note);
    EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(Sound::ClearDialogue).note);
    EXPECT_EQ(store.texts[Setting::Sound], "clear-dialogue");
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });

    // Clear dialogue was the run's: it says it kept Standard for 16 channels.
    ASSERT_EQ(prompts.messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with these words.
    EXPECT_EQ(prompts.messages[0].text.rfind(u"Clear dialogue does not know", 0), 0u)
        << utf8_from_utf16(prompts.messages[0].text);
    const AudioInfo audio = probe_audio(utf8_from_utf16(text(IDC_OUTPUT_VIDEO)));
    EXPECT_EQ(audio.codec, "flac");
    EXPECT_EQ(audio.channels, 2);
}

TEST_F(DlgTest, TheAboutCommandIgnoresTheLowFourBits) {
    dlg().OnSysCommand(IDM_ABOUT, 0);
    // The system may use the low four bits of a system command for itself, so the window has to
    // mask them before it compares.
    dlg().OnSysCommand(IDM_ABOUT | 0x000F, 0);
    EXPECT_EQ(prompts.aboutBoxes, 2);
    // Masked, this is still 0xF020 and not the About command, so the count stays at 2.
    dlg().OnSysCommand(0xF020, 0);  // SC_MINIMIZE
    EXPECT_EQ(prompts.aboutBoxes, 2);
}

// ---- The paths ----

TEST_F(DlgTest, AnInputProposesTheOutputAndTheCodec) {
    struct Case {
        std::u16string input;
        std::u16string output;
        Codec codec;
    };
    // The extension decides the codec whatever its case: .VOB gives MP2 as .vob does. A name
    // without an extension gets AAC, and in "/a.b/movie" the dot belongs to the folder, so that
    // name counts as having none.
    const Case cases[] = {
        {u"/videos/movie.mkv", u"/videos/[Mirelo]movie.mkv", Codec::Vorbis},
        {u"/videos/movie.VOB", u"/videos/[Mirelo]movie.VOB", Codec::Mp2},
        {u"/videos/movie.Avi", u"/videos/[Mirelo]movie.Avi", Codec::Vorbis},
        {u"/v/Trip One.ts", u"/v/[Mirelo]Trip One.ts", Codec::Aac},
        {u"/v/a.mp4", u"/v/[Mirelo]a.mp4", Codec::Aac},
        {u"/v/a.mov", u"/v/[Mirelo]a.mov", Codec::Aac},
        {u"/v/a.m4v", u"/v/[Mirelo]a.m4v", Codec::Aac},
        {u"/v/a.flv", u"/v/[Mirelo]a.flv", Codec::Aac},
        {u"/v/movie", u"/v/[Mirelo]movie", Codec::Aac},
        {u"/a.b/movie", u"/a.b/[Mirelo]movie", Codec::Aac},
        {u"/Ünï/映画.mkv", u"/Ünï/[Mirelo]映画.mkv", Codec::Vorbis},
    };
    // All cases share one window, so each input must also replace the path and the codec that the
    // one before it proposed.
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8_from_utf16(c.input));
        chooseInput(c.input);
        EXPECT_EQ(text(IDC_INPUT_VIDEO), c.input);
        EXPECT_EQ(text(IDC_OUTPUT_VIDEO), c.output);
        EXPECT_EQ(codecs().currentIndex(), choice_of_codec(c.codec));
        EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(c.codec).note);
        EXPECT_TRUE(enabled(IDC_BROWSE_OUTPUT));
        EXPECT_TRUE(enabled(IDC_TRANSCODE));
    }
    EXPECT_EQ(prompts.filters.front(), kInputFilter);
}

TEST_F(DlgTest, AnOutputKeepsTheInputsExtension) {
    struct Case {
        std::u16string input;
        std::u16string chosen;
        std::u16string output;
    };
    // The input's extension wins in the input's own spelling: movie.MKV with film.mp4 gives
    // film.MKV. Where the chosen extension differs only in case, as in film.MKV for movie.mkv, the
    // chosen name is left alone.
    const Case cases[] = {
        {u"/in/movie.mkv", u"/out/film.mp4", u"/out/film.mkv"},
        {u"/in/movie.mkv", u"/out/film.MKV", u"/out/film.MKV"},
        {u"/in/movie.mkv", u"/out/film", u"/out/film.mkv"},
        {u"/in/movie.MKV", u"/out/film.mp4", u"/out/film.MKV"},
        {u"/in/movie.VOB", u"/out/film.mp4", u"/out/film.VOB"},
        // A dot in a folder's name is no extension.
        {u"/in/movie.mov", u"/home/u/out.d/film", u"/home/u/out.d/film.mov"},
        {u"/in.d/movie.mov", u"/out/film.d", u"/out/film.mov"},
        // Without an extension to keep, the chosen name stands.
        {u"/in/movie", u"/out/film.mp4", u"/out/film.mp4"},
        {u"/in.d/movie", u"/out/film", u"/out/film"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8_from_utf16(c.chosen));
        chooseInput(c.input);
        // None of these inputs proposes FLAC, so finding it still chosen afterwards shows that
        // Browse for output leaves the codec alone.
        pickCodec(choice_of_codec(Codec::Flac));
        chooseOutput(c.chosen);
        EXPECT_EQ(text(IDC_OUTPUT_VIDEO), c.output);
        EXPECT_EQ(codecs().currentIndex(), choice_of_codec(Codec::Flac));
        EXPECT_TRUE(enabled(IDC_TRANSCODE));
    }
    EXPECT_EQ(prompts.filters.back(), kOutputFilter);
}

TEST_F(DlgTest, CancelledDialogsChangeNothing) {
    // With nothing in the script each dialog counts as cancelled. It is tried first in a window
    // without paths, where both buttons must stay disabled, and then with an input whose paths and
    // codec must survive.
    dlg().OnBrowseInput();
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
    EXPECT_FALSE(enabled(IDC_TRANSCODE));
    EXPECT_FALSE(enabled(IDC_BROWSE_OUTPUT));
    chooseInput(u"/in/movie.vob");
    dlg().OnBrowseOutput();
    dlg().OnBrowseInput();
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"/in/movie.vob");
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u"/in/[Mirelo]movie.vob");
    EXPECT_EQ(codecs().currentIndex(), choice_of_codec(Codec::Mp2));
    EXPECT_TRUE(frame().lists.empty());
}

// Names handed over from outside, as a drop or the program's arguments, and
// several chosen in Browse for input: where each goes.
TEST_F(DlgTest, GivenAndDroppedNamesGoWhereTheyBelong) {
    // The only names that exist for these cases. The working folder is /here, so the last one is
    // what "relative.mp4" turns into.
    paths.kinds = {{u"/films/movie.VOB", PathKind::File},
                   {u"/films/second.mkv", PathKind::File},
                   {u"/films", PathKind::Folder},
                   {u"/here/relative.mp4", PathKind::File}};
    enum How { Given, Dropped, Chosen };
    struct Case {
        const char* what;
        How how;
        std::vector<std::u16string> names;
        std::u16string input;              // chosen as the input; empty: unchanged
        std::vector<std::u16string> list;  // opened as a list
        std::u16string message;            // said
    };
    // The message puts the name in front as it was given, not made absolute: "gone.mkv cannot be
    // opened." With an empty name the text begins with the blank.
    const std::u16string cannot = u" cannot be opened. Please choose a video file.";
    // Given and dropped names differ when one is missing. Several given names go to the list with
    // the missing one included and made absolute, and a single missing one is reported. A drop
    // that holds a missing name is refused as a whole and without a message.
    const Case cases[] = {
        {"one file given", Given, {u"/films/movie.VOB"}, u"/films/movie.VOB", {}, {}},
        {"a relative name given", Given, {u"relative.mp4"}, u"/here/relative.mp4", {}, {}},
        {"a folder given", Given, {u"/films"}, {}, {u"/films"}, {}},
        {"several given",
         Given,
         {u"/films/movie.VOB", u"gone.mkv"},
         {},
         {u"/films/movie.VOB", u"/here/gone.mkv"},
         {}},
        {"a missing name given", Given, {u"gone.mkv"}, {}, {}, u"gone.mkv" + cannot},
        {"an empty name given", Given, {u""}, {}, {}, cannot},
        {"nothing given", Given, {}, {}, {}, {}},
        {"one file dropped", Dropped, {u"/films/second.mkv"}, u"/films/second.mkv", {}, {}},
        {"a folder dropped", Dropped, {u"/films"}, {}, {u"/films"}, {}},
        {"several dropped",
         Dropped,
         {u"/films/movie.VOB", u"/films"},
         {},
         {u"/films/movie.VOB", u"/films"},
         {}},
        {"a missing name dropped", Dropped, {u"/films/gone.mkv"}, {}, {}, {}},
        {"a missing name among several dropped",
         Dropped,
         {u"/films/movie.VOB", u"/films/gone.mkv"},
         {},
         {},
         {}},
        {"nothing dropped", Dropped, {}, {}, {}, {}},
        {"several chosen",
         Chosen,
         {u"/films/movie.VOB", u"/films/second.mkv"},
         {},
         {u"/films/movie.VOB", u"/films/second.mkv"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so that paths, buttons and opened lists can't come from the
        // case before.
        open();
        switch (c.how) {
            case Given:
                dlg().OpenGivenPaths(c.names);
                break;
            case Dropped: {
                // A drop is expected to be taken exactly when the case leads to an input or a
                // list. AcceptsDrop, asked beforehand, and OnDropPaths must give the same answer.
                const bool taken = !c.input.empty() || !c.list.empty();
                EXPECT_EQ(dlg().AcceptsDrop(c.names), taken);
                EXPECT_EQ(dlg().OnDropPaths(c.names), taken);
                // A list opens once the drop has returned to its source.
                EXPECT_TRUE(frame().lists.empty());
                // Where no list is expected the condition holds at once and the queue isn't run;
                // otherwise this serves the queue until the list has opened.
                pumpUntil([&] { return c.list.empty() || !frame().lists.empty(); });
                break;
            }
            case Chosen:
                prompts.fileLists.push_back(c.names);
                dlg().OnBrowseInput();
                break;
        }
        EXPECT_EQ(text(IDC_INPUT_VIDEO), c.input);
        if (!c.input.empty()) {
            // Puts the prefix after the last slash: "/films/movie.VOB" has it at 6, so "/films/"
            // and "movie.VOB" are joined around [Mirelo].
            EXPECT_EQ(text(IDC_OUTPUT_VIDEO), c.input.substr(0, c.input.rfind(u'/') + 1) +
                                                  u"[Mirelo]" +
                                                  c.input.substr(c.input.rfind(u'/') + 1));
            EXPECT_TRUE(enabled(IDC_TRANSCODE));
        } else {
            EXPECT_FALSE(enabled(IDC_TRANSCODE));
        }
        using Lists = std::vector<std::vector<std::u16string>>;
        EXPECT_EQ(frame().lists, c.list.empty() ? Lists{} : Lists{c.list});
        if (c.message.empty()) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, c.message);
            EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::Ok);
        }
        // The prompts outlive the window, so open() doesn't empty them.
        prompts.messages.clear();
    }
    // The codec follows the file given as Browse's choice would.
    open();
    dlg().OpenGivenPaths({u"/films/movie.VOB"});
    EXPECT_EQ(codecs().currentIndex(), choice_of_codec(Codec::Mp2));
}

// During a run a drop changes the paths for the next run, as Browse would; a
// list is not opened then, as it could overwrite the run's output.
TEST_F(DlgTest, ADropDuringARunChangesThePathsButOpensNoList) {
    const std::string folder = make_temp_folder("drop");
    useHangingFake(folder);
    paths.kinds = {{u"/films/first.mkv", PathKind::File}, {u"/films/second.VOB", PathKind::File}};
    ASSERT_TRUE(dlg().OnDropPaths({u"/films/first.mkv"}));
    // The proposed output would lie in /films, which exists only in the table. Transcode creates
    // the output file before the run, so it needs a folder that is really there.
    frame().control(IDC_OUTPUT_VIDEO)->setText(u16(folder + "/[Mirelo]first.mkv"));
    dlg().OnTranscode();
    const pid_t pid = fakePid();
    pumpUntil([this] { return dlg().isBusy(); });

    ASSERT_TRUE(dlg().OnDropPaths({u"/films/second.VOB"}));
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"/films/second.VOB");
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u"/films/[Mirelo]second.VOB");
    EXPECT_EQ(codecs().currentIndex(), choice_of_codec(Codec::Mp2));
    // The run goes on with what it started with.
    EXPECT_TRUE(dlg().isBusy());
    EXPECT_FALSE(processGone(pid));

    // The drop is still taken, since it is answered before the list would open. The refusal comes
    // later from the queue, as a message.
    EXPECT_TRUE(dlg().OnDropPaths({u"/films/first.mkv", u"/films/second.VOB"}));
    pumpUntil([this] { return !prompts.messages.empty(); });
    EXPECT_TRUE(frame().lists.empty());
    EXPECT_EQ(prompts.messages[0].text, kListDuringRun);
    // Emptied so that the check after the stop sees only what the end of the run says, which must
    // be nothing.
    prompts.messages.clear();
    dlg().OnStop();
    pumpUntil([this] { return finished(); });
    EXPECT_TRUE(prompts.messages.empty());
}

// Such a name reaches the transcoder whole; the file given converts.
TEST_F(DlgTest, AFileWithQuotesInItsNameConverts) {
    const std::string folder = make_temp_folder("quotes");
    const std::string input = folder + "/it's \"quoted\".mkv";
    make_clip(input, "ac3", 2);
    // Names given from outside are judged by the table, so even a clip that exists on disk needs
    // its entry.
    paths.kinds = {{u16(input), PathKind::File}};
    dlg().OpenGivenPaths({u16(input)});
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u16(input));
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kCompletion);
    EXPECT_EQ(probe_audio(folder + "/[Mirelo]it's \"quoted\".mkv").codec, "vorbis");
}

// ---- Runs of the real ffmpeg ----

TEST_F(DlgTest, EachDefaultCodecConvertsARealClip) {
    const std::string folder = make_temp_folder("codecs");
    struct Case {
        const char* file;
        std::optional<Codec> codec;  // nothing: the proposed one
        const char* expected_audio;
    };
    const Case cases[] = {
        {"movie one.mkv", std::nullopt, "vorbis"},
        {"movie.mp4", std::nullopt, "aac"},
        {"movie.vob", std::nullopt, "mp2"},
        {"flac.mkv", Codec::Flac, "flac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A finished() left over from the last clip would end the next wait at once. The prompts
        // and the visible flag are cleared so that each clip is judged by its own run.
        messages.clear();
        prompts.messages.clear();
        prompts.shownInFolder.clear();
        progressWasVisible = false;
        const std::string input = folder + "/" + c.file;
        make_clip(input, "ac3", 4);
        chooseInput(u16(input));
        if (c.codec)
            pickCodec(choice_of_codec(*c.codec));
        const std::u16string output = text(IDC_OUTPUT_VIDEO);
        // Yes to the completion question is what leads to the output being shown in its folder.
        prompts.answers = {IDYES};
        dlg().OnTranscode();
        pumpUntil([this] { return finished(); });

        // The least a run sends: started, one progress, ended and finished.
        ASSERT_GE(messages.size(), 4u);
        EXPECT_EQ(messages.front(), WM_JOB_STARTED);
        EXPECT_EQ(messages[messages.size() - 2], WM_JOB_ENDED);
        // Takes away started, ended and finished; whatever remains must be progress. Of ten
        // messages, seven have to be progress messages.
        EXPECT_EQ(count(WM_JOB_PROGRESS), static_cast<int>(messages.size()) - 3);
        EXPECT_TRUE(progressWasVisible);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, kCompletion);
        EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::YesNo);
        EXPECT_EQ(prompts.shownInFolder, std::vector<std::u16string>{output});
        EXPECT_EQ(dlg().lastExitCode(), 0u);
        // The display went away full; its last texts stay in the controls.
        EXPECT_FALSE(visible(IDC_PROGRESS));
        EXPECT_FALSE(visible(IDC_FPS_TEXT));
        EXPECT_FALSE(visible(IDC_TIME_LEFT));
        EXPECT_EQ(bar().position(), 100);
        EXPECT_NE(text(IDC_FPS_TEXT).find(u" fps"), std::u16string::npos);
        EXPECT_NE(text(IDC_TIME_LEFT).find(u"remaining"), std::u16string::npos);
        EXPECT_NE(bar().text().find(u" %"), std::u16string::npos);
        EXPECT_TRUE(enabled(IDC_TRANSCODE));
        EXPECT_FALSE(dlg().isBusy());

        const std::string output8 = utf8_from_utf16(output);
        // The same checksum for both video streams shows that the video was copied and only the
        // sound was converted.
        EXPECT_EQ(stream_md5(output8, "v:0"), stream_md5(input, "v:0"));
        const AudioInfo audio = probe_audio(output8);
        EXPECT_EQ(audio.codec, c.expected_audio);
        EXPECT_EQ(audio.channels, 2);
    }
}

// A 5.1 film converts with Clear dialogue and passes the check; a layout it
// does not know converts with Standard, and the end says so.
TEST_F(DlgTest, ClearDialogueConvertsAndSaysWhenALayoutKeepsStandard) {
    const std::string folder = make_temp_folder("clear");
    struct Case {
        const char* file;
        const char* source_audio;
        std::vector<std::string> extra;
        std::u16string prefix;  // before the completion question
    };
    const Case cases[] = {
        {"film.mkv", "ac3", {}, u""},
        {"sixteen.mkv",
         "pcm_s16le",
         {"-ac", "16"},
         u"Clear dialogue does not know the channel layout of pcm_s16le 16 ch; its sound is "
         u"Standard.\n"},
    };
    // Chosen once for both clips: unlike the codec, the sound isn't proposed anew with each input.
    pickSound(choice_of_sound(Sound::ClearDialogue));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        prompts.messages.clear();
        const std::string input = folder + "/" + c.file;
        make_clip(input, c.source_audio, 4, c.extra);
        chooseInput(u16(input));
        prompts.answers = {IDNO};
        dlg().OnTranscode();
        pumpUntil([this] { return finished(); });
        ASSERT_EQ(prompts.messages.size(), 1u);
        // Compared whole, so the 5.1 film must bring no line about the sound at all, and the
        // sixteen channels exactly this one.
        EXPECT_EQ(prompts.messages[0].text, c.prefix + kCompletion);
        EXPECT_TRUE(prompts.shownInFolder.empty());
        const AudioInfo audio = probe_audio(utf8_from_utf16(text(IDC_OUTPUT_VIDEO)));
        EXPECT_EQ(audio.codec, "vorbis");
        EXPECT_EQ(audio.channels, 2);
    }
}

TEST_F(DlgTest, ANonMovieInputReportsAFailure) {
    const std::string input = make_temp_folder("noise") + "/noise.mkv";
    // The name ends in .mkv but the content is one repeated byte, so the window accepts the choice
    // and the failure comes only from the run.
    std::ofstream(input) << std::string(4096, '\x5a');
    chooseInput(u16(input));
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The comparison is exact: here no reason from FFmpeg follows, unlike in
    // AFailedRunGivesFFmpegsLastErrorLine.
    EXPECT_EQ(prompts.messages[0].text, kJobFailureMessage);
    EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::Ok);
    EXPECT_TRUE(enabled(IDC_TRANSCODE));
    EXPECT_FALSE(dlg().isBusy());
}

// Another input chosen while a run goes on is for the next run; the end of
// this one names and shows the file this one wrote.
TEST_F(DlgTest, TheEndOfARunShowsTheOutputItWrote) {
    const std::string folder = make_temp_folder("end");
    const std::string first = folder + "/long.mkv";
    const std::string second = folder + "/my clip.mkv";
    make_clip(first, "ac3", 2);
    std::filesystem::copy_file(first, second);
    chooseInput(u16(first));
    // Read before the run, because the field will show the second file's output by the time the
    // run ends.
    const std::u16string output = text(IDC_OUTPUT_VIDEO);
    bool chosen = false;
    onFirstProgress = [&] {
        chooseInput(u16(second));
        chosen = true;
    };
    prompts.answers = {IDYES};
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });

    // Without this the test could pass with no choice made during the run, and so without trying
    // anything.
    EXPECT_TRUE(chosen);
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u16(folder + "/[Mirelo]my clip.mkv"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kCompletion);
    EXPECT_EQ(prompts.shownInFolder, std::vector<std::u16string>{output});
    EXPECT_EQ(dlg().lastOutputPath(), output);
    const AudioInfo audio = probe_audio(utf8_from_utf16(output));
    EXPECT_EQ(audio.codec, "vorbis");
    EXPECT_EQ(audio.channels, 2);
    // Choosing an input only fills the fields. An output file is created when Transcode is
    // pressed.
    EXPECT_FALSE(std::filesystem::exists(folder + "/[Mirelo]my clip.mkv"));
}

// A name that is no UTF-8 and holds a newline: the fields and the question
// show its display form; the run reads and writes the very bytes.
TEST_F(DlgTest, AnyNameIsShownSafelyAndConvertedUnderItsOwnBytes) {
    const std::string folder = make_temp_folder("names");
    // The byte E9 followed by a newline isn't valid UTF-8, so no plain conversion could bring this
    // name back unchanged.
    const std::string input = folder + "/Caf\xE9\nfilm.mkv";
    const std::string output = folder + "/[Mirelo]Caf\xE9\nfilm.mkv";
    make_clip(input, "ac3", 2);
    // An output already there brings up the overwrite question, which makes it possible to see how
    // that question shows the name.
    std::ofstream(output) << "old";
    chooseInput(utf16_from_system_bytes(input));
    // The strange byte and the newline appear as visible escapes, a backslash followed by xE9 or
    // n, so the field stays on one line.
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u16(folder) + u"/Caf\\xE9\\nfilm.mkv");
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u16(folder) + u"/[Mirelo]Caf\\xE9\\nfilm.mkv");
    prompts.answers = {IDYES, IDNO};  // overwrite; not shown in its folder
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });

    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text,
              u"[Mirelo]Caf\\xE9\\nfilm.mkv exists. Do you want to overwrite?");
    EXPECT_EQ(prompts.messages[1].text, kCompletion);
    // The path kept for the output must stand for the very bytes of the name, not for the escaped
    // form in the field.
    EXPECT_EQ(dlg().lastOutputPath(), utf16_from_system_bytes(output));
    EXPECT_EQ(probe_audio(output).codec, "vorbis");
}

// The run ends while the exit question is open: the question is withdrawn,
// unanswered, and the completion question comes; the window stays.
TEST_F(DlgTest, TheEndOfTheRunWithdrawsThePendingExitQuestion) {
    const std::string folder = make_temp_folder("held");
    make_clip(folder + "/held.mkv", "ac3", 2);
    // The transcoder waits for the release; the prober reads the input at once.
    const std::string transcoder = folder + "/held-ffmpeg";
    const std::string release = folder + "/release";
    // The stream is a temporary, so the script is complete and closed when this statement ends; a
    // file still open for writing couldn't be run. The exec puts ffmpeg in the shell's own
    // process, so stopping that process stops ffmpeg.
    std::ofstream(transcoder) << "#!/bin/sh\nwhile [ ! -e '" << release
                              << "' ]; do sleep 0.05; done\nexec '" << TESSARIN_FFMPEG
                              << "' \"$@\"\n";
    std::filesystem::permissions(transcoder, std::filesystem::perms::owner_all);
    set_transcoder_path(u16(transcoder));
    set_prober_path(u16(TESSARIN_FFPROBE));
    chooseInput(u16(folder + "/held.mkv"));
    dlg().OnTranscode();
    pumpUntil([this] { return dlg().isBusy(); });

    // The withdrawn exit question takes no answer from the script, so this one remains for the
    // completion question.
    prompts.answers = {IDNO};  // to the completion question
    // Runs inside the exit question: it lets the transcoder go and serves the queue until the run
    // has finished. The completion question is thus asked while the first box is still open, as in
    // a real nested message loop.
    prompts.whileAsking = [&] {
        std::ofstream{release};
        pumpUntil([this] { return finished(); });
    };
    dlg().OnClose();  // returns once the exit question has gone

    // Messages are recorded when a box opens, so the exit question is first although it is over
    // last.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, kExitQuestion);
    EXPECT_EQ(prompts.messages[1].text, kCompletion);
    EXPECT_EQ(prompts.withdrawn, std::vector<std::u16string>{kExitQuestion});
    EXPECT_EQ(frame().result, 0);  // the window stays
    EXPECT_FALSE(dlg().isBusy());
    EXPECT_TRUE(enabled(IDC_TRANSCODE));
    EXPECT_EQ(probe_audio(folder + "/[Mirelo]held.mkv").codec, "vorbis");
}

// ---- Runs of the fake transcoder ----

TEST_F(DlgTest, CancelStopsTheRunSilently) {
    const std::string folder = make_temp_folder("cancel");
    useHangingFake(folder);
    chooseInput(u16(folder + "/in.mkv"));
    dlg().OnTranscode();
    const pid_t pid = fakePid();
    pumpUntil([this] { return count(WM_JOB_PROGRESS) > 0; });
    EXPECT_TRUE(dlg().isBusy());
    EXPECT_TRUE(visible(IDC_PROGRESS));
    EXPECT_NE(text(IDC_FPS_TEXT).find(u" fps"), std::u16string::npos);
    EXPECT_FALSE(enabled(IDC_TRANSCODE));

    // Transcode while busy does nothing, even after a Browse enabled it.
    chooseInput(u16(folder + "/other.mkv"));
    EXPECT_TRUE(enabled(IDC_TRANSCODE));
    dlg().OnTranscode();
    // Transcode creates its output file before the job starts, so a press that had got through
    // would have left this file behind.
    EXPECT_FALSE(std::filesystem::exists(folder + "/[Mirelo]other.mkv"));

    dlg().OnStop();
    pumpUntil([this] { return finished(); });
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(enabled(IDC_TRANSCODE));
    EXPECT_FALSE(visible(IDC_PROGRESS));
    EXPECT_FALSE(dlg().isBusy());
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(frame().result, 0);  // the window stays
}

TEST_F(DlgTest, ClosingDuringARunAsksFirst) {
    const std::string folder = make_temp_folder("close");
    useHangingFake(folder);
    chooseInput(u16(folder + "/in.mkv"));
    dlg().OnTranscode();
    const pid_t pid = fakePid();
    pumpUntil([this] { return dlg().isBusy(); });

    // No keeps both the window and the run. The process is looked at below as well, since a busy
    // window alone wouldn't show that the transcoder survived.
    prompts.answers = {IDNO};
    dlg().OnClose();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kExitQuestion);
    EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::YesNo);
    EXPECT_EQ(frame().result, 0);
    // The run goes on.
    pumpUntil([this] { return count(WM_JOB_PROGRESS) > 0; });
    EXPECT_TRUE(dlg().isBusy());
    EXPECT_FALSE(processGone(pid));

    // Escape and Enter during a run are the same question.
    prompts.answers = {IDNO, IDNO};
    dlg().OnCancel();
    dlg().OnOK();
    EXPECT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages.back().text, kExitQuestion);
    EXPECT_EQ(frame().result, 0);

    prompts.answers = {IDYES};
    dlg().OnClose();
    // Yes ends the dialog with the same value as closing an idle window does.
    EXPECT_EQ(frame().result, IDCANCEL);
    dlg().OnWindowEnded();  // what the end of the modal run does
    // Looked at without serving the queue, so OnWindowEnded must not return before the process has
    // ended and been reaped.
    EXPECT_TRUE(processGone(pid));
    // Three questions answered with No and one with Yes; the run cut off by closing adds no
    // message of its own.
    EXPECT_EQ(prompts.messages.size(), 4u);
}

TEST_F(DlgTest, TheIdleWindowEndsByEachWay) {
    // Enter alone ends the idle window with IDOK. The Cancel button closes it here, while during a
    // run the same handler stops the run and leaves the window open.
    const struct {
        const char* way;
        void (CTessarinDlg::*handler)();
        int result;
    } cases[] = {
        {"Enter", &CTessarinDlg::OnOK, IDOK},
        {"Escape", &CTessarinDlg::OnCancel, IDCANCEL},
        {"close box", &CTessarinDlg::OnClose, IDCANCEL},
        {"Cancel button", &CTessarinDlg::OnStop, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        open();
        (dlg().*c.handler)();
        EXPECT_EQ(frame().result, c.result);
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(DlgTest, ASecondRunShowsTheFirstRunsTextsUntilItsOwnProgress) {
    const std::string folder = make_temp_folder("second");
    // The fake prints a length of 10 seconds and then a time of 5 seconds, which the bar shows as
    // 50.00 %.
    useFake(
        "err|  Duration: 00:00:10.00, start: 0.0\n|out|frame=  9 fps= 31 q=-1.0 size=  1kB "
        "time=00:00:05.00 bitrate=1.0kbits/s\r");
    chooseInput(u16(folder + "/in.mkv"));
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });
    EXPECT_EQ(text(IDC_FPS_TEXT), u"31 fps");
    EXPECT_EQ(bar().text(), u"50.00 %");
    ASSERT_EQ(prompts.messages.size(), 1u);  // exit 0: the completion question

    fpsAtProgress.clear();
    messages.clear();
    // Prints no line with progress, so anything the display shows before the window's own update
    // must come from the first run.
    useFake("out|no progress\n|exit|3");
    prompts.answers = {IDYES};
    dlg().OnTranscode();
    pumpUntil([this] { return finished(); });
    // Progress messages come even from a run that prints none. At the first one the old rate is
    // still shown, and by the end it has become 0 fps.
    ASSERT_FALSE(fpsAtProgress.empty());
    EXPECT_EQ(fpsAtProgress.front(), u"31 fps");
    EXPECT_EQ(text(IDC_FPS_TEXT), u"0 fps");
    // The messages weren't cleared: one is the first run's completion question, the other asks
    // about the file that run left behind.
    EXPECT_EQ(prompts.messages.size(), 2u);  // the overwrite question; exit 3 reports nothing
}

// ---- Transcode's checks of the output path ----

// A fake transcoder that ends at once: only whether a job starts matters.
class OutputPathTest : public DlgTest {
protected:
    void SetUp() override {
        // The base comes first: it opens the window and sets the real programs, which useFake then
        // replaces.
        DlgTest::SetUp();
        useFake("exit|3");
        m_folder = make_temp_folder("out");
        m_input = m_folder + "/movie.mkv";
        std::ofstream(m_input) << "movie";
        chooseInput(u16(m_input));
    }
    void TearDown() override {
        // A job that was started is served to its end before the window goes. Where none was
        // started there is nothing to wait for, and a wait would last until the time limit.
        if (!messages.empty())
            pumpUntil([this] { return finished(); });
        DlgTest::TearDown();
    }
    void transcodeTo(const std::string& output) {
        // Written straight into the field, since Browse would replace the extension with the
        // input's. So a path of any kind, even an empty one, can be tried.
        frame().control(IDC_OUTPUT_VIDEO)->setText(u16(output));
        dlg().OnTranscode();
        // One turn of the queue, so that started() can see a start that was posted. The end of the
        // job is left to TearDown or to the test.
        serve();
    }
    bool started() const { return !messages.empty() && messages.front() == WM_JOB_STARTED; }
    int starts() const { return count(WM_JOB_STARTED); }
    std::u16string lastMessage() const {
        return prompts.messages.empty() ? u"" : prompts.messages.back().text;
    }
    static std::string contents(const std::string& path) {
        // A missing file also reads as an empty text, so a test that cares has to check for
        // existence separately.
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string m_folder;
    std::string m_input;
};

TEST_F(OutputPathTest, AFreePathGetsAnEmptyFileAndAJob) {
    const std::string output = m_folder + "/new.mkv";
    transcodeTo(output);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_TRUE(started());
}

TEST_F(OutputPathTest, AnExistingFileIsReplacedOnlyOnYes) {
    const std::string output = m_folder + "/old file.mkv";
    std::ofstream(output) << "keep me";
    // No must leave the old content alone, so the file may not be opened for writing before the
    // answer is in.
    prompts.answers = {IDNO};
    transcodeTo(output);
    EXPECT_EQ(lastMessage(), u"old file.mkv exists. Do you want to overwrite?");
    EXPECT_EQ(prompts.messages.back().kind, MessageBoxKind::YesNo);
    EXPECT_EQ(contents(output), "keep me");
    EXPECT_FALSE(started());

    prompts.answers = {IDYES};
    transcodeTo(output);
    // The fake writes nothing, so it is the window that emptied the file before the job began.
    EXPECT_EQ(contents(output), "");
    EXPECT_TRUE(started());
}

TEST_F(OutputPathTest, FurtherPressesWaitUntilTheJobHasEnded) {
    const std::string output = m_folder + "/out.mkv";
    std::ofstream(output) << "old";
    frame().control(IDC_OUTPUT_VIDEO)->setText(u16(output));

    // A press while the overwrite question is open.
    prompts.answers = {IDYES, IDYES};
    prompts.whileAsking = [this] { dlg().OnTranscode(); };
    dlg().OnTranscode();
    EXPECT_EQ(prompts.messages.size(), 1u);
    pumpUntil([this] { return finished(); });
    EXPECT_EQ(starts(), 1);

    // A double click: both presses come before the queue runs. The first run
    // has ended, so the first press asks again.
    messages.clear();
    prompts.messages.clear();
    prompts.answers = {IDYES, IDYES};
    dlg().OnTranscode();
    dlg().OnTranscode();
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(lastMessage(), u"out.mkv exists. Do you want to overwrite?");
    pumpUntil([this] { return finished(); });
    EXPECT_EQ(starts(), 1);
}

TEST_F(OutputPathTest, PathsThatCannotBeWrittenStartNothing) {
    const std::string folder_output = m_folder + "/folder.mkv";
    std::filesystem::create_directory(folder_output);
    // Even with Yes waiting in the script, a folder is refused and left as it is.
    prompts.answers = {IDYES};
    transcodeTo(folder_output);
    EXPECT_EQ(lastMessage(), u"Cannot overwrite folder.mkv. Please check file permission.");
    EXPECT_TRUE(std::filesystem::is_directory(folder_output));

    // The system's reason follows on a line of its own.
    transcodeTo(m_folder + "/missing folder/out.mkv");
    EXPECT_EQ(lastMessage(), u"Cannot create output file. Please check write permission.\nNo "
                             u"such file or directory.");
    // An empty name fails as a path in a missing folder does, with the same reason from the
    // system.
    transcodeTo("");
    EXPECT_EQ(lastMessage(), u"Cannot create output file. Please check write permission.\nNo "
                             u"such file or directory.");
    EXPECT_FALSE(started());
}

TEST_F(OutputPathTest, TheInputItselfIsNeverTheOutput) {
    // A symbolic and a hard link have names of their own but lead to the input's data, so
    // comparing names would miss both.
    const std::string symlink_path = m_folder + "/link.mkv";
    const std::string hardlink_path = m_folder + "/hard.mkv";
    ASSERT_EQ(symlink(m_input.c_str(), symlink_path.c_str()), 0);
    ASSERT_EQ(link(m_input.c_str(), hardlink_path.c_str()), 0);
    for (const std::string& output : {m_input, symlink_path, hardlink_path}) {
        // Yes is ready each time, so if the overwrite question were asked instead, it would go
        // through and the input would lose its content.
        prompts.answers = {IDYES};
        transcodeTo(output);
        EXPECT_EQ(lastMessage(),
                  u"The output video cannot be the input video. Please choose another output "
                  u"path.");
        EXPECT_EQ(prompts.messages.back().kind, MessageBoxKind::Ok);
    }
    EXPECT_EQ(contents(m_input), "movie");
    EXPECT_FALSE(started());
}

// ---- The output check: what the container cannot hold is refused before
// the run, and an output that lost its sound or its end is a failure ----

class OutputCheckTest : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        m_folder = make_temp_folder("check");
    }

    // A shell script of choice, standing in for a program.
    std::u16string wrapper(const std::string& name, const std::string& body) {
        const std::string path = m_folder + "/" + name;
        // The temporary stream closes the file at the end of the statement, before anything can
        // try to run it.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return u16(path);
    }

    void runToTheEnd(const std::string& input) {
        // Choosing the input also proposes output and codec, so other choices made before this
        // call are lost. A second call in the same test needs messages cleared first.
        chooseInput(u16(input));
        dlg().OnTranscode();
        pumpUntil([this] { return finished(); });
    }

    std::string m_folder;
};

TEST_F(OutputCheckTest, WhatTheContainerCannotHoldIsRefusedBeforeTheRun) {
    // The clip is never made: the refusal rests on the codec and the extension, before a program
    // would read the file.
    const std::string input = m_folder + "/film.ts";
    chooseInput(u16(input));
    pickCodec(choice_of_codec(Codec::Vorbis));
    EXPECT_EQ(text(IDC_CODEC_NOTE), kVorbisInTs);

    dlg().OnTranscode();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kVorbisInTs);
    EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::Ok);
    // Gives a wrongly posted start the chance to show up before the messages are checked.
    serve();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(std::filesystem::exists(utf8_from_utf16(text(IDC_OUTPUT_VIDEO))));

    // A codec that fits brings the usual note back; so does an output it fits.
    pickCodec(choice_of_codec(Codec::Aac));
    EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(Codec::Aac).note);
    pickCodec(choice_of_codec(Codec::Vorbis));
    // The name becomes other.ts, because the input's extension is kept, so Vorbis still doesn't
    // fit.
    chooseOutput(u16(m_folder + "/other.mkv"));  // keeps .ts
    EXPECT_EQ(text(IDC_CODEC_NOTE), kVorbisInTs);
}

TEST_F(OutputCheckTest, AnOutputThatEndsEarlyIsNotComplete) {
    // The transcoder reads only the first second, as when it stops at damage
    // in the input, and still exits with 0.
    const std::string input = m_folder + "/download.mkv";
    // Six seconds of input against one second converted leave a gap that the check can't take for
    // rounding.
    make_clip(input, "ac3", 6);
    set_transcoder_path(
        wrapper("ffmpeg-wrapper", std::string("exec '") + TESSARIN_FFMPEG + "' -t 1 \"$@\""));
    set_prober_path(u16(TESSARIN_FFPROBE));
    runToTheEnd(input);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(u"ends before the input video does"),
              std::u16string::npos)
        << utf8_from_utf16(prompts.messages[0].text);
    EXPECT_TRUE(prompts.shownInFolder.empty());
    // The output stays where it is.
    EXPECT_TRUE(std::filesystem::exists(utf8_from_utf16(text(IDC_OUTPUT_VIDEO))));
}

// A run FFmpeg refuses: its last error line follows the window's own words.
TEST_F(OutputCheckTest, AFailedRunGivesFFmpegsLastErrorLine) {
    const std::string input = m_folder + "/download.mkv";
    make_clip(input, "ac3", 2);
    set_transcoder_path(wrapper("ffmpeg-wrapper",
                                std::string("exec '") + TESSARIN_FFMPEG + "' -t nonsense \"$@\""));
    set_prober_path(u16(TESSARIN_FFPROBE));
    runToTheEnd(input);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The reason stands on a line of its own after the window's words, and the whole text is
    // compared, so earlier lines of FFmpeg's output must not appear.
    EXPECT_EQ(prompts.messages[0].text,
              std::u16string(kJobFailureMessage) +
                  u"\nFFmpeg could not convert it: Invalid duration specification for t: nonsense");
}

TEST_F(OutputCheckTest, AnOutputTheProberCannotReadIsAFailure) {
    // Exit 0, and the prober has nothing to say of the output.
    useFake("exit|0");
    setenv("FAKE_PROBER_OUTPUT_JSON", "", 1);
    runToTheEnd(m_folder + "/film.mkv");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(u"the output video cannot be read"),
              std::u16string::npos);

    // Without clearing both, the wait for the second run would end at once on the first run's last
    // message, and the indexes below would be off.
    prompts.messages.clear();
    messages.clear();
    // Audio that did not become the chosen codec: the output read as the input was.
    const char* ac3 = R"({"streams": [{"index": 1, "codec_type": "audio", "codec_name": "ac3",)"
                      R"( "channels": 6}], "format": {"duration": "10.000000"}})";
    setenv("FAKE_PROBER_JSON", ac3, 1);
    // Input and output get the same answer: AC-3 with 6 channels, where the run was to give stereo
    // Vorbis. That is wrong in codec and channels although the program ended with 0.
    setenv("FAKE_PROBER_OUTPUT_JSON", ac3, 1);
    prompts.answers = {IDYES};  // replace the empty file of the first run
    runToTheEnd(m_folder + "/film.mkv");
    // The first is the overwrite question for the file left by the first run, the second the
    // failure.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text,
              u"Transcoding ended, but the output video's sound is not stereo VORBIS. \nPlease "
              u"select other audio codec and try again.");
}

TEST_F(OutputCheckTest, CancelReachesTheCheckToo) {
    const std::string input = m_folder + "/film.mkv";
    const std::string checking = m_folder + "/checking";
    make_clip(input, "ac3", 2);
    // The real transcoder converts; asked to read the output, the prober hangs.
    set_prober_path(wrapper("ffprobe-wrapper", "case \"$*\" in *Mirelo*) touch '" + checking +
                                                   "'; exec sleep 600;; esac\nexec '" +
                                                   TESSARIN_FFPROBE + "' \"$@\""));
    chooseInput(u16(input));
    dlg().OnTranscode();
    pumpUntil([&] { return std::filesystem::exists(checking); });
    // While the output is checked the run isn't over: Transcode stays disabled and the bar stays
    // visible.
    EXPECT_TRUE(dlg().isBusy());
    EXPECT_FALSE(enabled(IDC_TRANSCODE));
    EXPECT_TRUE(visible(IDC_PROGRESS));
    dlg().OnStop();
    pumpUntil([this] { return finished(); });
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(dlg().isBusy());
}

TEST_F(OutputCheckTest, ARealConversionPassesTheCheck) {
    const std::string input = m_folder + "/film.ts";
    make_clip(input, "ac3", 3);
    runToTheEnd(input);  // AAC, the proposal for .ts
    ASSERT_EQ(prompts.messages.size(), 1u);
    // This question comes only after the check has passed, so it covers codec, channels and length
    // in one comparison.
    EXPECT_EQ(prompts.messages[0].text, kCompletion);
    EXPECT_EQ(probe_audio(utf8_from_utf16(text(IDC_OUTPUT_VIDEO))).codec, "aac");
}

}  // namespace
}  // namespace tessarin
