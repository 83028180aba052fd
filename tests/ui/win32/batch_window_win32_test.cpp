// The list window on Win32 under Wine: the real ListView from its template,
// the real ffmpeg.exe on clips made at build time.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "batch_window_win32.h"
#include "list_runner.h"
#include "prompts_win32.h"
#include "question_box_win32.h"
#include "settings_win32.h"
#include "sound_mix.h"
#include "transcoder_path.h"
#include "win32_clips.h"
#include "window_choices.h"
#include "window_win32_fixture.h"

namespace tessarin::testing {
namespace {

struct Asked {
    std::u16string text;
    std::vector<std::u16string> buttons;
};

// The kept "Files at once" as the registry holds it; nothing when absent.
std::optional<DWORD> kept_files_at_once() {
    const auto value = read_setting(kFilesAtOnceValue);
    if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD number = 0;
    std::memcpy(&number, value->bytes.data(), sizeof number);
    return number;
}

// Any number, even one the window would never write; nothing deletes it.
void keep_files_at_once(std::optional<DWORD> value) {
    write_setting(kFilesAtOnceValue,
                  value ? std::optional<RegistryValue>(dword_value(*value)) : std::nullopt);
}

class Win32ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = from_wide(temp, wcslen(temp)) + u"tessarin-list-win32-" +
                   to_u16(std::string(test->name()) + "-" + std::to_string(GetCurrentProcessId()));
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_folder), ignored);
        std::filesystem::create_directories(std::filesystem::path(m_folder + u"\\sub"));
        set_transcoder_path(ffmpeg_path());
    }
    void TearDown() override {
        m_window.reset();
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_folder), ignored);
    }
    static std::u16string to_u16(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }

    void open(const std::vector<std::u16string>& paths) {
        m_window = std::make_unique<BatchWindowWin32>(
            &taskbar, [this](std::u16string_view text, const std::vector<std::u16string>& buttons) {
                asked.push_back({std::u16string(text), buttons});
                if (answers.empty())
                    return static_cast<int>(buttons.size()) - 1;
                const int answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
        ASSERT_NE(m_window->Create(paths), nullptr);
        ShowWindow(dialog(), SW_SHOW);
        pumpUntil([this] { return !m_window->logic().isReading(); });
    }

    HWND dialog() const { return m_window->window(); }
    HWND item(int id) const { return GetDlgItem(dialog(), id); }
    HWND list() const { return item(IDC_BATCH_LIST); }
    void click(int id) { SendMessageW(item(id), BM_CLICK, 0, 0); }
    // As the user picks from a drop-down list.
    void choose(int id, int index) {
        SendMessageW(item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(item(id)));
    }
    void chooseFilesAtOnce(int files) { choose(IDC_BATCH_FILES_AT_ONCE, files - 1); }
    int shownFilesAtOnce() const {
        return static_cast<int>(SendMessageW(item(IDC_BATCH_FILES_AT_ONCE), CB_GETCURSEL, 0, 0)) +
               1;
    }
    // A status of progress past the start: "42 %, 87 fps, …".
    bool moving(int row) const {
        const std::u16string status = cell(row, kStatusColumn);
        return status.find(u" %, ") != std::u16string::npos && status.rfind(u"0 %", 0) != 0;
    }
    int movingRows() const {
        int rows = 0;
        for (int i = 0; i < ListView_GetItemCount(list()); ++i)
            rows += moving(i) ? 1 : 0;
        return rows;
    }
    int rowOf(const std::u16string& name) const {
        const int rows = ListView_GetItemCount(list());
        for (int i = 0; i < rows; ++i)
            if (cell(i, kNameColumn) == name)
                return i;
        return -1;
    }
    // A text of the ListView's that message fills in item with.
    template <typename Item>
    std::u16string listText(UINT message, int index, Item item) const {
        wchar_t text[512] = {};
        item.pszText = text;
        item.cchTextMax = 512;
        SendMessageW(list(), message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return from_wide(text, wcslen(text));
    }
    std::u16string cell(int row, int column) const {
        LVITEMW item{};
        item.iSubItem = column;
        return listText(LVM_GETITEMTEXTW, row, item);
    }
    std::u16string columnTitle(int column) const {
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT;
        return listText(LVM_GETCOLUMNW, column, header);
    }
    // 0: no check box, 1: clear, 2: ticked.
    int checkImage(int row) const {
        return static_cast<int>(ListView_GetItemState(list(), row, LVIS_STATEIMAGEMASK) >> 12);
    }
    // Each row of the ListView as the logic words it: texts and check box.
    void expectTheListShowsTheRows() const {
        const std::vector<BatchRow>& rows = m_window->logic().rows();
        ASSERT_EQ(ListView_GetItemCount(list()), static_cast<int>(rows.size()));
        for (int row = 0; row < ListView_GetItemCount(list()); ++row) {
            const RowCells cells = row_cells(rows[static_cast<std::size_t>(row)]);
            SCOPED_TRACE(narrow(cells.text[kNameColumn]));
            for (int column = 0; column < kRowColumnCount; ++column)
                EXPECT_EQ(cell(row, column), cells.text[static_cast<std::size_t>(column)])
                    << column;
            EXPECT_EQ(checkImage(row), cells.checkable ? (cells.checked ? 2 : 1) : 0);
        }
    }
    bool checked(const std::u16string& name) const {
        return m_window->logic().rows().at(static_cast<std::size_t>(rowOf(name))).checked;
    }

    // The sound's tip as the user would see it on the sound list.
    std::u16string soundTip() const {
        wchar_t text[256] = {};
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = dialog();
        tool.uId = reinterpret_cast<UINT_PTR>(item(IDC_BATCH_SOUND));
        tool.lpszText = text;
        SendMessageW(m_window->soundTip(), TTM_GETTEXTW, std::size(text),
                     reinterpret_cast<LPARAM>(&tool));
        return from_wide(text, wcslen(text));
    }

    void pumpUntil(const std::function<bool()>& done) {
        pump_until(dialog(), done, std::chrono::seconds(120));
    }

    std::u16string m_folder;
    RecordingTaskbar taskbar;
    std::vector<Asked> asked;
    std::vector<int> answers;
    // Before the window, which reads them.
    KeptSettingGuard m_keptSound{kSoundValue};
    KeptSettingGuard m_keptFilesAtOnce{kFilesAtOnceValue};
    std::unique_ptr<BatchWindowWin32> m_window;
};

// A folder with a subfolder: what needs converting is ticked and converted,
// what already plays is not unless the user ticks it, and a file FFmpeg
// cannot read has no check box at all.
TEST_F(Win32ListTest, AFolderIsReadTickedAndConvertedAsTheUserLeavesIt) {
    make_clip(m_folder + u"\\a.mkv");
    make_clip(m_folder + u"\\sub\\b.mp4");
    make_clip(m_folder + u"\\c.mp4", u"clip-aac.mp4");
    std::ofstream(std::filesystem::path(m_folder + u"\\noise.mkv")) << "not a movie";
    open({m_folder});
    EXPECT_EQ(window_text(dialog()), u"Tessarin — 3 files");
    // The codecs the logic offers, by file type first.
    std::vector<std::u16string> codecs;
    for (const ChoiceItem& choice : list_codec_choices())
        codecs.push_back(choice.text);
    EXPECT_EQ(combo_items(item(IDC_BATCH_CODEC)), codecs);
    EXPECT_EQ(SendMessageW(item(IDC_BATCH_CODEC), CB_GETCURSEL, 0, 0),
              m_window->logic().codecChoice());
    click(IDC_BATCH_SUBFOLDERS);
    pumpUntil([this] { return !m_window->logic().isReading(); });
    EXPECT_EQ(window_text(dialog()), u"Tessarin — 4 files");
    SendMessageW(dialog(), taskbar_button_created_message(), 0, 0);

    // The columns' titles; each row as the logic words it, with a path of
    // this platform.
    for (int column = 0; column < kRowColumnCount; ++column)
        EXPECT_EQ(columnTitle(column), kRowColumnTitles[static_cast<std::size_t>(column)]);
    for (const char16_t* name : {u"a.mkv", u"c.mp4", u"noise.mkv", u"b.mp4"})
        EXPECT_GE(rowOf(name), 0) << narrow(name);
    expectTheListShowsTheRows();
    EXPECT_EQ(cell(rowOf(u"b.mp4"), kFolderColumn), m_folder + u"\\sub");
    EXPECT_EQ(cell(rowOf(u"b.mp4"), kOutputColumn), u"[Mirelo]b.mp4");
    EXPECT_EQ(checkImage(rowOf(u"noise.mkv")), 0);

    // The user's own choices: the AAC clip ticked, b.mp4 cleared; the logic
    // hears them.
    ListView_SetCheckState(list(), rowOf(u"c.mp4"), TRUE);
    ListView_SetCheckState(list(), rowOf(u"b.mp4"), FALSE);
    EXPECT_TRUE(checked(u"c.mp4"));
    EXPECT_FALSE(checked(u"b.mp4"));
    expectTheListShowsTheRows();
    ASSERT_TRUE(IsWindowEnabled(item(IDC_BATCH_CONVERT)));
    click(IDC_BATCH_CONVERT);
    // The user turns to another window while the list converts.
    HWND other = CreateWindowExW(0, L"STATIC", L"Another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    EXPECT_FALSE(IsWindowEnabled(item(IDC_BATCH_CODEC)));
    pumpUntil([this] { return !m_window->logic().isRunning(); });
    const bool behind = GetForegroundWindow() == other;
    DestroyWindow(other);

    EXPECT_EQ(cell(rowOf(u"a.mkv"), kStatusColumn), u"done");
    EXPECT_EQ(cell(rowOf(u"c.mp4"), kStatusColumn), u"done");
    EXPECT_EQ(cell(rowOf(u"b.mp4"), kStatusColumn), u"skipped");
    expectTheListShowsTheRows();
    EXPECT_EQ(window_text(item(IDC_BATCH_COUNT)), u"2 of 2");
    EXPECT_EQ(SendMessageW(item(IDC_BATCH_PROGRESS), PBM_GETPOS, 0, 0), 100);
    const struct {
        std::u16string output;
        const char* audio;
    } outputs[] = {{m_folder + u"\\[Mirelo]a.mkv", "codec_name=vorbis|channels=2"},
                   {m_folder + u"\\[Mirelo]c.mp4", "codec_name=aac|channels=2"}};
    for (const auto& output : outputs) {
        EXPECT_EQ(stream_fields(output.output, u"a"), output.audio);
    }
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(m_folder + u"\\sub\\[Mirelo]b.mp4")));

    // One summary, and one taskbar progress for the whole list: cleared once,
    // one flash as the list ends behind the other window.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, u"2 converted, 1 skipped, 1 could not be read, 0 failed");
    EXPECT_EQ(asked[0].buttons, (std::vector<std::u16string>{u"Show in folder", u"OK"}));
    EXPECT_EQ(std::count(taskbar.calls.begin(), taskbar.calls.end(), "clear"), 1);
    ASSERT_TRUE(behind);
    EXPECT_EQ(std::count(taskbar.calls.begin(), taskbar.calls.end(), "flash"), 1);
    EXPECT_EQ(taskbar.calls.front(), "created");
    EXPECT_EQ(taskbar.calls.at(1), "progress 0/100");
}

TEST_F(Win32ListTest, ExistingOutputsAreAskedAboutOnceAndSkippedWhenTheUserSaysSo) {
    make_clip(m_folder + u"\\a.mkv");
    make_clip(m_folder + u"\\b.mkv");
    std::ofstream(std::filesystem::path(m_folder + u"\\[Mirelo]a.mkv")) << "earlier";
    std::ofstream(std::filesystem::path(m_folder + u"\\[Mirelo]b.mkv")) << "earlier";
    open({m_folder + u"\\a.mkv", m_folder + u"\\b.mkv"});
    answers = {kSkipThoseAnswer};
    click(IDC_BATCH_CONVERT);
    pumpUntil([this] { return !m_window->logic().isRunning(); });

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, u"2 output files already exist.");
    EXPECT_EQ(asked[0].buttons,
              (std::vector<std::u16string>{u"Overwrite", u"Skip those", u"Cancel"}));
    EXPECT_EQ(asked[1].text, u"0 converted, 2 skipped, 0 could not be read, 0 failed");
    EXPECT_EQ(cell(0, kStatusColumn), u"skipped: the output exists");
    std::ifstream kept(std::filesystem::path(m_folder + u"\\[Mirelo]a.mkv"));
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "earlier");
}

// Two long clips at once: both rows move at the same time, the count tells
// the files ended and the time left, and the choice waits while they run.
TEST_F(Win32ListTest, TwoFilesAtOnceBothShowTheirProgress) {
    make_clip(m_folder + u"\\one.mp4", u"clip-long.mp4");
    make_clip(m_folder + u"\\two.mp4", u"clip-long.mp4");
    open({m_folder});
    chooseFilesAtOnce(2);
    click(IDC_BATCH_CONVERT);
    ASSERT_TRUE(m_window->logic().isRunning());
    // The choices wait while the list runs.
    constexpr int kChoices[] = {IDC_BATCH_CODEC, IDC_BATCH_SOUND, IDC_BATCH_FILES_AT_ONCE,
                                IDC_BATCH_SUBFOLDERS, IDC_BATCH_KEEP_ORIGINAL};
    for (const int id : kChoices)
        EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
    pumpUntil([this] { return movingRows() == 2 || !m_window->logic().isRunning(); });
    EXPECT_EQ(movingRows(), 2) << narrow(cell(0, kStatusColumn)) << " / "
                               << narrow(cell(1, kStatusColumn));
    std::u16string count;
    pumpUntil([&] {
        count = window_text(item(IDC_BATCH_COUNT));
        return count.find(u"remaining") != std::u16string::npos || !m_window->logic().isRunning();
    });
    // "1 of 2, 00:00:04 remaining": ended files of those planned.
    EXPECT_EQ(count.size(), std::u16string(u"0 of 2, 00:00:00 remaining").size()) << narrow(count);
    EXPECT_TRUE(count.rfind(u"0 of 2, ", 0) == 0 || count.rfind(u"1 of 2, ", 0) == 0)
        << narrow(count);
    pumpUntil([this] { return !m_window->logic().isRunning(); });

    for (const int id : kChoices)
        EXPECT_TRUE(IsWindowEnabled(item(id))) << id;
    EXPECT_EQ(window_text(item(IDC_BATCH_COUNT)), u"2 of 2");
    for (const char16_t* name : {u"one.mp4", u"two.mp4"}) {
        SCOPED_TRACE(narrow(name));
        EXPECT_EQ(cell(rowOf(name), kStatusColumn), u"done");
        EXPECT_EQ(stream_fields(m_folder + u"\\[Mirelo]" + name, u"a"),
                  "codec_name=aac|channels=2");
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, u"2 converted, 0 skipped, 0 could not be read, 0 failed");
}

// Cancel asks first. No changes nothing; Yes stops every running file,
// leaving nothing of it, and skips the one not started.
TEST_F(Win32ListTest, CancelAsksThenStopsTheRunningFilesAndSkipsTheRest) {
    for (const char16_t* name : {u"\\a.mp4", u"\\b.mp4", u"\\c.mp4"})
        make_clip(m_folder + name, u"clip-long.mp4");
    open({m_folder});
    chooseFilesAtOnce(2);
    click(IDC_BATCH_CONVERT);
    pumpUntil([this] { return movingRows() == 2 || !m_window->logic().isRunning(); });
    ASSERT_EQ(movingRows(), 2);
    std::vector<bool> running;
    for (int row = 0; row < 3; ++row)
        running.push_back(moving(row));

    answers = {1};
    click(IDC_BATCH_CANCEL);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, u"Stop converting the list?");
    EXPECT_EQ(asked[0].buttons, (std::vector<std::u16string>{u"Yes", u"No"}));
    EXPECT_TRUE(m_window->logic().isRunning());
    EXPECT_FALSE(m_window->ended());

    answers = {0};
    click(IDC_BATCH_CANCEL);
    pumpUntil([this] { return !m_window->logic().isRunning(); });
    EXPECT_FALSE(m_window->ended());
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, kStatusColumn), running[static_cast<std::size_t>(row)]
                                                ? u"stopped"
                                                : u"skipped: the list was stopped");
    }
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].text, u"0 converted, 1 skipped, 0 could not be read, 0 failed, 2 stopped");
    EXPECT_EQ(asked[2].buttons, std::vector<std::u16string>{u"OK"});
    std::vector<std::u16string> left;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(m_folder)))
        left.push_back(entry.path().filename().u16string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::u16string>{u"a.mp4", u"b.mp4", u"c.mp4", u"sub"}));
}

// "Files at once" offers 1 to twice the cores and is kept for the next
// window; what the registry holds is taken within those bounds.
TEST_F(Win32ListTest, TheFilesAtOnceChoiceIsKeptForTheNextWindow) {
    keep_files_at_once(std::nullopt);
    open({m_folder});
    HWND combo = item(IDC_BATCH_FILES_AT_ONCE);
    const int most = most_files_at_once();
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), most);
    for (int i = 0; i < most; ++i) {
        wchar_t text[16] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(text), std::to_wstring(i + 1));
    }
    EXPECT_EQ(shownFilesAtOnce(), default_files_at_once());
    EXPECT_EQ(m_window->logic().filesAtOnce(), default_files_at_once());

    chooseFilesAtOnce(1);
    EXPECT_EQ(m_window->logic().filesAtOnce(), 1);
    EXPECT_EQ(kept_files_at_once(), std::optional<DWORD>(1));
    click(IDC_BATCH_CANCEL);
    ASSERT_TRUE(m_window->ended());
    open({m_folder});
    EXPECT_EQ(shownFilesAtOnce(), 1);
    EXPECT_EQ(m_window->logic().filesAtOnce(), 1);

    const struct {
        std::optional<DWORD> kept;
        int shown;
    } cases[] = {
        {std::nullopt, default_files_at_once()},
        {0, 1},
        {static_cast<DWORD>(most), most},
        {static_cast<DWORD>(most) + 1, most},  // kept on a machine with more cores
        {0xFFFFFFFF, most},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept ? std::to_string(*c.kept) : "none");
        keep_files_at_once(c.kept);
        m_window.reset();
        open({m_folder});
        EXPECT_EQ(shownFilesAtOnce(), c.shown);
        EXPECT_EQ(m_window->logic().filesAtOnce(), c.shown);
    }
}

// The sound list offers the table's sounds; a choice is the list's, the note
// says it, the list's tip tells what it does, and the registry keeps it by
// name for the next window, which takes Standard for anything the windows
// would not have written.
TEST_F(Win32ListTest, TheSoundChoiceIsKeptForTheNextWindow) {
    make_clip(m_folder + u"\\a.mkv");
    open({m_folder});
    std::vector<std::u16string> names;
    for (const ChoiceItem& choice : sound_choices())
        names.push_back(choice.text);
    EXPECT_EQ(combo_items(item(IDC_BATCH_SOUND)), names);
    EXPECT_EQ(m_window->logic().sound(), Sound::Standard);
    EXPECT_EQ(soundTip(), sound_row(Sound::Standard).note);

    for (const Sound sound : {Sound::Standard, Sound::ClearDialogue}) {
        const SoundRow& row = sound_row(sound);
        SCOPED_TRACE(row.name);
        choose(IDC_BATCH_SOUND, sound_index(sound));
        EXPECT_EQ(m_window->logic().sound(), sound);
        const std::u16string note = window_text(item(IDC_BATCH_NOTE));
        const std::u16string said = u" Sound: " + std::u16string(row.display_name) + u".";
        EXPECT_EQ(note.substr(note.size() - std::min(note.size(), said.size())), said)
            << narrow(note);
        EXPECT_EQ(soundTip(), row.note);
        EXPECT_EQ(kept_sound_text(), std::wstring(row.name.begin(), row.name.end()));
    }
    m_window.reset();
    open({m_folder});
    EXPECT_EQ(m_window->logic().sound(), Sound::ClearDialogue);
    EXPECT_EQ(window_text(item(IDC_BATCH_SOUND)), u"Clear dialogue");

    for (const KeptSoundCase& c : kept_sound_cases()) {
        SCOPED_TRACE(c.label);
        write_setting(kSoundValue, c.kept);
        m_window.reset();
        open({m_folder});
        EXPECT_EQ(m_window->logic().sound(), c.shown);
        EXPECT_EQ(SendMessageW(item(IDC_BATCH_SOUND), CB_GETCURSEL, 0, 0), sound_index(c.shown));
        EXPECT_EQ(soundTip(), sound_row(c.shown).note);
    }
}

// Every control inside the window and apart from the others; the labels,
// the longest count, a running row's status, every choice of the drop-down
// lists, an empty folder's long note and the note of listed files in its
// longest forms fit. Also at 144 DPI.
TEST_F(Win32ListTest, ItsTextsFitAndNoControlOverlapsAnother) {
    make_clip(m_folder + u"\\sub\\below.vob");
    open({m_folder});
    std::vector<std::pair<HWND, RECT>> placed;
    for (HWND child = GetWindow(dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT rect = placed_inside(dialog(), child);
        for (const auto& [other, other_rect] : placed) {
            RECT common{};
            EXPECT_FALSE(IntersectRect(&common, &rect, &other_rect))
                << GetDlgCtrlID(other) << " and " << GetDlgCtrlID(child);
        }
        placed.emplace_back(child, rect);
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (GetDlgCtrlID(child) != IDC_BATCH_NOTE && std::wstring(name) == L"Static") {
            std::u16string text = window_text(child);
            // A label's & marks its key and is not drawn.
            if (!(GetWindowLongW(child, GWL_STYLE) & SS_NOPREFIX))
                text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
            EXPECT_LE(text_extent(child, text, false).cx, client_size(child).cx) << narrow(text);
        }
    }

    const std::u16string note = window_text(item(IDC_BATCH_NOTE));
    EXPECT_EQ(note.rfind(u"No movie files (", 0), 0u) << narrow(note);
    EXPECT_NE(note.find(u"subfolders hold 1 movie file"), std::u16string::npos) << narrow(note);
    EXPECT_LE(text_extent(item(IDC_BATCH_NOTE), note, true).cy,
              client_size(item(IDC_BATCH_NOTE)).cy)
        << narrow(note);
    EXPECT_LE(text_extent(item(IDC_BATCH_COUNT), u"120 of 120, 101:45:00 remaining", false).cx,
              client_size(item(IDC_BATCH_COUNT)).cx);
    // A running row's status in its column, with the ListView's margins.
    EXPECT_LE(SendMessageW(list(), LVM_GETSTRINGWIDTHW, 0,
                           reinterpret_cast<LPARAM>(L"100 %, 870 fps, 01:10:00 remaining")) +
                  12,
              ListView_GetColumnWidth(list(), kStatusColumn));
    // Every codec, sound and number of files beside its drop-down's arrow.
    for (const int id : {IDC_BATCH_CODEC, IDC_BATCH_SOUND, IDC_BATCH_FILES_AT_ONCE})
        expect_items_fit_beside_the_arrow(item(id));

    // The note of listed files in its longest forms: each codec, those the
    // .vob refuses, Clear dialogue, and the sentence the list adds when it
    // does not know files' channel layouts.
    click(IDC_BATCH_SUBFOLDERS);
    pumpUntil([this] { return !m_window->logic().isReading(); });
    choose(IDC_BATCH_SOUND, sound_index(Sound::ClearDialogue));
    const auto codecs = SendMessageW(item(IDC_BATCH_CODEC), CB_GETCOUNT, 0, 0);
    bool refused = false;
    for (int i = 0; i < codecs; ++i) {
        choose(IDC_BATCH_CODEC, i);
        const std::u16string shown = window_text(item(IDC_BATCH_NOTE));
        refused = refused || shown.find(u"container cannot hold it") != std::u16string::npos;
        const std::u16string longest =
            shown +
            u" Clear dialogue does not know 120 files' channel layouts; their sound is Standard.";
        EXPECT_LE(text_extent(item(IDC_BATCH_NOTE), longest, true).cy,
                  client_size(item(IDC_BATCH_NOTE)).cy)
            << narrow(longest);
    }
    EXPECT_TRUE(refused);
}

// The list grows with the window; the buttons keep to its bottom right
// corner; it cannot be made smaller than its template. Also at 144 DPI.
TEST_F(Win32ListTest, ItsControlsFollowTheWindowsSize) {
    open({m_folder});
    auto client_rect = [this](int id) {
        RECT rect{};
        GetWindowRect(item(id), &rect);
        MapWindowPoints(nullptr, dialog(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    auto client = [this] {
        RECT rect{};
        GetClientRect(dialog(), &rect);
        return rect;
    };
    const RECT list_before = client_rect(IDC_BATCH_LIST);
    const RECT cancel_before = client_rect(IDC_BATCH_CANCEL);
    const RECT client_before = client();
    RECT frame{};
    GetWindowRect(dialog(), &frame);
    SetWindowPos(dialog(), nullptr, 0, 0, frame.right - frame.left + 200,
                 frame.bottom - frame.top + 100, SWP_NOMOVE | SWP_NOZORDER);
    const RECT list_after = client_rect(IDC_BATCH_LIST);
    const RECT cancel_after = client_rect(IDC_BATCH_CANCEL);
    const RECT client_after = client();
    // The screen may not hold all of it.
    const LONG wider = client_after.right - client_before.right;
    const LONG taller = client_after.bottom - client_before.bottom;
    EXPECT_GT(wider, 0);
    EXPECT_GT(taller, 0);
    EXPECT_EQ(list_after.right - list_before.right, wider);
    EXPECT_EQ(list_after.bottom - list_before.bottom, taller);
    EXPECT_EQ(list_after.left, list_before.left);
    EXPECT_EQ(client_after.right - cancel_after.right, client_before.right - cancel_before.right);
    EXPECT_EQ(client_after.bottom - cancel_after.bottom,
              client_before.bottom - cancel_before.bottom);
    EXPECT_LT(client_rect(IDC_BATCH_CONVERT).right, cancel_after.left);

    SetWindowPos(dialog(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(client().right, client_before.right);
    EXPECT_EQ(client().bottom, client_before.bottom);
}

// The questions' own box: buttons named for the answers, Escape the last.
TEST(Win32QuestionBox, NamesItsButtonsAndEscapeGivesTheLastAnswer) {
    const std::vector<std::u16string> buttons = {u"Overwrite", u"Skip those", u"Cancel"};
    const struct {
        const char* action;  // "click N" or "escape"
        int answer;
    } cases[] = {{"click 1", 1}, {"click 0", 0}, {"escape", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        std::vector<std::u16string> shown;
        ThreadTicker ticker([&] {
            HWND box = shown_dialog(nullptr);
            if (box == nullptr || GetDlgItem(box, IDC_QUESTION_TEXT) == nullptr)
                return;
            shown.clear();
            for (int i = 0; i < 3; ++i) {
                HWND button = GetDlgItem(box, IDC_QUESTION_BUTTON + i);
                if (IsWindowVisible(button))
                    shown.push_back(window_text(button));
            }
            if (std::string(c.action) == "escape")
                PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            else
                PostMessageW(GetDlgItem(box, IDC_QUESTION_BUTTON + (c.action[6] - '0')), BM_CLICK,
                             0, 0);
        });
        EXPECT_EQ(ask_question(nullptr, u"2 output files already exist.", buttons), c.answer);
        EXPECT_EQ(shown, buttons);
    }
}

TEST(Win32OpenDialog, SeveralChosenFilesAreTheFolderAndEachName) {
    const struct {
        std::wstring buffer;  // NUL-separated, as the dialog leaves it
        std::vector<std::u16string> files;
    } cases[] = {
        {std::wstring(L"C:\\films\\one.mkv\0", 17), {u"C:\\films\\one.mkv"}},
        {std::wstring(L"C:\\films\0a.mkv\0b c.mp4\0", 23),
         {u"C:\\films\\a.mkv", u"C:\\films\\b c.mp4"}},
        {std::wstring(L"D:\\\0a.mkv\0b.mkv\0", 16), {u"D:\\a.mkv", u"D:\\b.mkv"}},
        {std::wstring(L"\0", 1), {}},
    };
    for (const auto& c : cases) {
        std::wstring buffer = c.buffer;
        buffer.push_back(L'\0');
        EXPECT_EQ(chosen_files(buffer.c_str()), c.files);
    }
}

// The main window hands several files, or a folder, to the list window; one
// file stays its own.
class Win32MainWindowListTest : public Win32WindowTest {
protected:
    void SetUp() override {
        Win32WindowTest::SetUp();
        m_window->setListOpener(
            [this](const std::vector<std::u16string>& paths) { opened.push_back(paths); });
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::string pid = std::to_string(GetCurrentProcessId());
        m_folder = from_wide(temp, wcslen(temp)) + u"tessarin-main-list-" +
                   std::u16string(pid.begin(), pid.end());
        std::filesystem::create_directories(std::filesystem::path(m_folder));
        for (const char16_t* name : {u"\\a.mkv", u"\\b.mkv"})
            std::ofstream(std::filesystem::path(m_folder + name)) << "x";
    }
    void TearDown() override {
        Win32WindowTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_folder), ignored);
    }

    std::u16string m_folder;
    std::vector<std::vector<std::u16string>> opened;
};

TEST_F(Win32MainWindowListTest, SeveralDroppedOrChosenFilesOrAFolderOpenTheList) {
    const std::u16string a = m_folder + u"\\a.mkv";
    const std::u16string b = m_folder + u"\\b.mkv";
    drop({a, b});
    pumpPending();
    drop({m_folder});
    pumpPending();
    prompts.fileLists.push_back({a, b});
    click(IDC_BROWSE_INPUT);
    pumpPending();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], (std::vector<std::u16string>{a, b}));
    EXPECT_EQ(opened[1], std::vector<std::u16string>{m_folder});
    EXPECT_EQ(opened[2], (std::vector<std::u16string>{a, b}));
    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");

    drop({a});
    pumpPending();
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(text(IDC_INPUT_VIDEO), a);
}

}  // namespace
}  // namespace tessarin::testing
