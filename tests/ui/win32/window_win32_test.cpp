// The Win32 window from its dialog template, driven in-process: messages and
// BM_CLICK in, the real child windows and the scripted prompts checked.
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>
#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "about_dlg.h"
#include "codec_table.h"
#include "prompts_win32.h"
#include "show_in_folder.h"
#include "window_win32_fixture.h"

namespace tessarin::testing {
namespace {

// Window class names ignore case and come back as they were registered, for example "Static" or
// "msctls_progress32". Folding ASCII letters to capitals lets the result be compared directly with
// the names in kExpected.
std::u16string class_of(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    std::u16string result = from_wide(name, static_cast<std::size_t>(length));
    for (char16_t& c : result) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return result;
}

// The template's controls, in tab order. Style: the bits that must be there.
struct ExpectedControl {
    const char16_t* window_class;
    // Several labels share -1, so a row is matched to its control by position, not by id.
    int id;
    // In dialog units, not pixels. A height of -1 means that the height is not compared.
    int x, y, width, height;
    LONG style;
};
// The order matters: row i is compared with the i-th child window, so a control moved in the
// template has to move here too.
const ExpectedControl kExpected[] = {
    {u"STATIC", -1, 9, 7, 398, 8, WS_GROUP},
    {u"STATIC", -1, 7, 28, 275, 8, WS_GROUP},
    {u"STATIC", -1, 7, 45, 40, 8, WS_GROUP},
    {u"STATIC", -1, 7, 62, 46, 8, WS_GROUP},
    {u"STATIC", -1, 7, 80, 68, 8, WS_GROUP},
    {u"STATIC", -1, 7, 97, 68, 8, WS_GROUP},
    {u"STATIC", IDC_CODEC_NOTE, 142, 80, 360, 11, WS_GROUP},
    {u"EDIT", IDC_INPUT_VIDEO, 58, 42, 379, 14, WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL},
    {u"EDIT", IDC_OUTPUT_VIDEO, 58, 59, 379, 14, WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL},
    {u"BUTTON", IDC_BROWSE_INPUT, 452, 40, 50, 14, WS_TABSTOP},
    {u"BUTTON", IDC_BROWSE_OUTPUT, 452, 61, 50, 14, WS_TABSTOP | WS_DISABLED},
    {u"COMBOBOX", IDC_AUDIO_CODEC, 82, 78, 48, -1, WS_TABSTOP | CBS_DROPDOWNLIST},
    {u"COMBOBOX", IDC_SOUND, 82, 95, 70, -1, WS_TABSTOP | CBS_DROPDOWNLIST},
    {u"STATIC", IDC_SOUND_NOTE, 164, 97, 338, 11, WS_GROUP},
    {u"BUTTON", IDC_STOP, 372, 132, 50, 14, WS_TABSTOP},
    {u"BUTTON", IDC_TRANSCODE, 430, 132, 72, 14, WS_TABSTOP | WS_DISABLED},
    {u"MSCTLS_PROGRESS32", IDC_PROGRESS, 7, 118, 106, 14, 0},
    {u"STATIC", IDC_FPS_TEXT, 132, 120, 29, 8, WS_GROUP},
    {u"STATIC", IDC_TIME_LEFT, 179, 120, 91, 8, WS_GROUP},
};

// Cuts each UTF-16 unit to one char. That loses non-ASCII text, which is acceptable because the
// result only goes into failure messages.
std::string narrow_text(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

using Win32WindowTemplateTest = Win32WindowTest;

// The dialog manager creates the controls in template order, and walking GW_CHILD and GW_HWNDNEXT
// gives them back in that order, so the walk and the table can be compared index by index.
TEST_F(Win32WindowTemplateTest, HasTheNineteenControlsInTemplateOrder) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // An ASSERT, since the loop below uses the child's index to read kExpected and must not run
    // past its end.
    ASSERT_EQ(children.size(), std::size(kExpected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ExpectedControl& expected = kExpected[i];
        SCOPED_TRACE(i + 1);
        HWND child = children[i];
        EXPECT_EQ(class_of(child), expected.window_class);
        // The id is stored as 16 bits, so -1 may be read back as 65535. The cast through short
        // turns both forms into -1 and leaves small positive ids as they are.
        EXPECT_EQ(static_cast<int>(static_cast<short>(GetDlgCtrlID(child))), expected.id);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        // Tests that the listed bits are set and lets further bits pass. With 0, as for the
        // progress bar, nothing is required.
        EXPECT_EQ(style & expected.style, expected.style) << std::hex << style;
        EXPECT_TRUE(style & WS_CHILD);
        if (expected.window_class == std::u16string_view(u"COMBOBOX")) {
            // The two low bits hold the kind of combo box as a number (1 simple, 2 drop-down, 3
            // drop-down list), so they are compared as a whole.
            EXPECT_EQ(style & 3, CBS_DROPDOWNLIST);
            // A sorting list would reorder its items, and the position of an item would no longer
            // be its index in the table.
            EXPECT_FALSE(style & CBS_SORT);
        }
        // Position and size each converted alone, as the dialog manager does.
        RECT placed{expected.x, expected.y, expected.width, expected.height};
        // The right and bottom members carry a width and a height here. Rounding makes the
        // difference: at 6 pixels to 4 units, x 7 gives 11 and width 275 gives 413, but the edge
        // 282 gives 423, one less than 11 + 413.
        MapDialogRect(dialog(), &placed);
        RECT actual{};
        GetWindowRect(child, &actual);
        // Converts both corners from screen to client coordinates of the dialog, which is what the
        // template's positions are measured in.
        MapWindowPoints(nullptr, dialog(), reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, placed.left);
        EXPECT_EQ(actual.top, placed.top);
        EXPECT_EQ(actual.right - actual.left, placed.right);
        if (expected.height >= 0) {  // a combo box's height includes its list
            EXPECT_EQ(actual.bottom - actual.top, placed.bottom);
        }
    }
}

// Every control inside the window, and every text in its control's own font.
TEST_F(Win32WindowTemplateTest, EveryControlAndTextFits) {
    for (HWND child = GetWindow(dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        placed_inside(dialog(), child);
        // Labels cannot scroll, so a text that is too wide would be cut off. The read-only edit
        // fields scroll sideways and are left out.
        if (class_of(child) == u"STATIC") {
            const std::u16string text = window_text(child);
            EXPECT_LE(text_extent(child, text, false).cx, client_size(child).cx)
                << narrow_text(text);
        }
    }
    // The texts the window shows later, in their longest forms.
    for (int i = 0; i < 4; ++i) {
        // Choosing through the list makes the window write the note itself, so the text measured
        // is the one a user gets.
        chooseCodec(i);
        EXPECT_LE(text_extent(item(IDC_CODEC_NOTE), text(IDC_CODEC_NOTE), false).cx,
                  client_size(item(IDC_CODEC_NOTE)).cx);
    }
    // Walks the whole table, so a sound added to it has its note measured without a change here.
    for (const SoundRow& row : kSoundTable) {
        chooseSound(row.sound);
        EXPECT_LE(text_extent(item(IDC_SOUND_NOTE), text(IDC_SOUND_NOTE), false).cx,
                  client_size(item(IDC_SOUND_NOTE)).cx)
            << narrow_text(text(IDC_SOUND_NOTE));
    }
    for (const int id : {IDC_AUDIO_CODEC, IDC_SOUND}) {
        expect_items_fit_beside_the_arrow(item(id));
    }
    // The rate and time fields are empty until a run, so wide sample texts are measured in the
    // control's font without being shown.
    EXPECT_LE(text_extent(item(IDC_FPS_TEXT), u"1000 fps", false).cx,
              client_size(item(IDC_FPS_TEXT)).cx);
    EXPECT_LE(text_extent(item(IDC_TIME_LEFT), u"101:45:00 remaining", false).cx,
              client_size(item(IDC_TIME_LEFT)).cx);
    // Strictly less than, because a button's client area also has to hold its border.
    for (const int id : {IDC_BROWSE_INPUT, IDC_STOP, IDC_TRANSCODE}) {
        EXPECT_LT(text_extent(item(id), text(id), false).cx, client_size(item(id)).cx) << id;
    }
}

// Hidden controls too: they show during a run.
TEST_F(Win32WindowTemplateTest, NoControlOverlapsAnother) {
    // Each control is compared with those placed before it, so every pair is tested once: 19
    // controls make 171 comparisons.
    std::vector<std::pair<HWND, RECT>> placed;
    for (HWND child = GetWindow(dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        for (const auto& [other, other_rect] : placed) {
            // Right and bottom edges are exclusive, so two controls that merely touch do not count
            // as overlapping.
            RECT common{};
            EXPECT_FALSE(IntersectRect(&common, &rect, &other_rect))
                << GetDlgCtrlID(other) << " and " << GetDlgCtrlID(child) << ": "
                << narrow_text(window_text(other)) << " / " << narrow_text(window_text(child));
        }
        placed.emplace_back(child, rect);
    }
}

// The scale Wine's settings give the display (LogPixels), 96 by default.
UINT display_dpi() {
    // Stays 96 when the registry has no such value, since RegGetValueW then leaves the buffer as
    // it was.
    DWORD dpi = 96;
    DWORD size = sizeof dpi;
    RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", RRF_RT_REG_DWORD,
                 nullptr, &dpi, &size);
    return dpi;
}

// Gives 0 for a null or invalid icon, so the caller's comparison fails with a clear number.
int icon_width(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    // A monochrome icon has no colour bitmap. Its mask is twice as high as the icon but just as
    // wide, so the width can be taken from either.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    // GetIconInfo creates both bitmaps for the caller, who has to delete them. For a missing
    // colour bitmap the call merely fails.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// Per-monitor aware (the manifest), the window is laid out at the display's
// scale in a font of that scale rather than stretched, and its icons are drawn
// for it: 16 and 32 pixels at 96 DPI, 24 and 48 at 144.
TEST_F(Win32WindowTemplateTest, IsLaidOutAtTheDisplaysScaleWithIconsDrawnForIt) {
    // Wine 8 gives per-monitor v2 the context of v1; the awareness is the same.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(dialog())),
              DPI_AWARENESS_PER_MONITOR_AWARE);
    const UINT dpi = display_dpi();
    EXPECT_EQ(GetDpiForWindow(dialog()), dpi);
    // 8 points, as the template asks.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog(), WM_GETFONT, 0, 0));
    LOGFONTW logfont{};
    GetObjectW(font, sizeof logfont, &logfont);
    // lfHeight is negative when it gives the character height, hence the absolute value. 8 points
    // are 11 pixels at 96 DPI (10.67 rounded) and 16 at 144.
    EXPECT_EQ(std::abs(logfont.lfHeight), MulDiv(8, static_cast<int>(dpi), 72));
    // The template's 509 by 153 dialog units in that font.
    RECT expected{0, 0, 509, 153};
    // The template's size is that of the client area, so it is compared with GetClientRect and not
    // with the window's outer size.
    MapDialogRect(dialog(), &expected);
    RECT client{};
    GetClientRect(dialog(), &client);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);

    const auto small_icon =
        reinterpret_cast<HICON>(SendMessageW(dialog(), WM_GETICON, ICON_SMALL, 0));
    const auto big_icon = reinterpret_cast<HICON>(SendMessageW(dialog(), WM_GETICON, ICON_BIG, 0));
    EXPECT_EQ(icon_width(small_icon), GetSystemMetricsForDpi(SM_CXSMICON, dpi));
    EXPECT_EQ(icon_width(big_icon), GetSystemMetricsForDpi(SM_CXICON, dpi));
    // Ties the system's metric to a known number, 16 at 96 DPI and 24 at 144; the two checks above
    // compare with the metric alone.
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXSMICON, dpi), MulDiv(16, static_cast<int>(dpi), 96));
}

// The icon resource, as Explorer and the taskbar choose from it.
TEST(Win32ProgramIcon, HoldsAPngImageAndAlphaImagesBesideTheClassicOnes) {
#pragma pack(push, 2)
    // Mirrors an entry of the icon group resource, which takes 14 bytes. With default packing the
    // DWORD would round the struct up to 16, and every entry after the first would be read from
    // the wrong place.
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bit_count;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    constexpr WORD kIcon = 3, kGroupIcon = 14;  // RT_ICON, RT_GROUP_ICON
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDI_MAIN), MAKEINTRESOURCEW(kGroupIcon));
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const WORD*>(LockResource(LoadResource(module, group)));
    // The group starts with three WORDs: reserved, type and the number of images. The entries
    // follow directly, and directory[2] is the count used by the loop.
    const auto* entries = reinterpret_cast<const GroupEntry*>(directory + 3);
    std::vector<std::string> images;
    for (WORD i = 0; i < directory[2]; ++i) {
        const GroupEntry& entry = entries[i];
        // One byte cannot hold 256, so the format stores that width as 0.
        const int size = entry.width == 0 ? 256 : entry.width;
        HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(kIcon));
        ASSERT_NE(image, nullptr);
        const auto* bytes =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, image)));
        // The first four bytes of the PNG signature. The other images start with a bitmap header
        // instead.
        const bool png = std::memcmp(bytes, "\x89PNG", 4) == 0;
        images.push_back(std::to_string(size) + "x" + std::to_string(entry.bit_count) +
                         (png ? " png" : ""));
    }
    // Sorted as text, not by number, so 16x4 comes after 16x32 and 256x32 stands between 24x32 and
    // 32x24. The expected list has to be written in the same order.
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"16x24", "16x32", "16x4", "16x8", "24x32",
                                                "256x32 png", "32x24", "32x32", "32x4", "32x8",
                                                "48x24", "48x32", "48x4", "48x8"}));
}

TEST_F(Win32WindowTemplateTest, OpensInItsInitialState) {
    EXPECT_EQ(window_text(dialog()), u"Tessarin");
    const LONG style = GetWindowLongW(dialog(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // Gives the dialog a taskbar button of its own.
    EXPECT_TRUE(GetWindowLongW(dialog(), GWL_EXSTYLE) & WS_EX_APPWINDOW);

    EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), u"");
    EXPECT_TRUE(enabled(IDC_BROWSE_INPUT));
    EXPECT_FALSE(enabled(IDC_BROWSE_OUTPUT));
    EXPECT_FALSE(enabled(IDC_TRANSCODE));
    // Enabled without a run, because it then serves as the Cancel button that ends the dialog.
    EXPECT_TRUE(enabled(IDC_STOP));

    ASSERT_EQ(SendMessageW(item(IDC_AUDIO_CODEC), CB_GETCOUNT, 0, 0), 4);
    for (int i = 0; i < 4; ++i) {
        // CB_GETLBTEXT is not told the buffer's size, so this has to hold the longest codec name
        // and its terminating NUL.
        wchar_t name[16] = {};
        SendMessageW(item(IDC_AUDIO_CODEC), CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(name));
        EXPECT_EQ(from_wide(name, wcslen(name)),
                  kCodecTable[static_cast<std::size_t>(i)].display_name);
    }
    EXPECT_EQ(comboSelection(), codec_index(Codec::Vorbis));
    EXPECT_EQ(text(IDC_AUDIO_CODEC), u"VORBIS");
    EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(Codec::Vorbis).note);
    EXPECT_EQ(text(IDC_SOUND), u"Standard");
    EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(Sound::Standard).note);

    PBRANGE range{};
    SendMessageW(item(IDC_PROGRESS), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    for (const int id : {IDC_PROGRESS, IDC_FPS_TEXT, IDC_TIME_LEFT})
        EXPECT_FALSE(visible(id)) << id;
    EXPECT_EQ(text(IDC_FPS_TEXT), u"");
    EXPECT_EQ(text(IDC_TIME_LEFT), u"");

    EXPECT_NE(SendMessageW(dialog(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(dialog(), WM_GETICON, ICON_SMALL, 0), 0);
    // The system asks for this icon to represent the minimized window, so it has to be the big
    // one.
    EXPECT_EQ(SendMessageW(dialog(), WM_QUERYDRAGICON, 0, 0),
              SendMessageW(dialog(), WM_GETICON, ICON_BIG, 0));
}

TEST_F(Win32WindowTemplateTest, IsCentredOnTheScreen) {
    RECT own{};
    GetWindowRect(dialog(), &own);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(dialog(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The work area leaves out the taskbar, so the centre can differ from that of the whole
    // screen.
    const RECT& area = monitor.rcWork;
    // The sum of two edges is twice the centre, which avoids halving odd numbers. A difference of
    // 2 therefore means one pixel off centre.
    EXPECT_LE(std::abs((own.left + own.right) - (area.left + area.right)), 2);
    EXPECT_LE(std::abs((own.top + own.bottom) - (area.top + area.bottom)), 2);
}

TEST_F(Win32WindowTemplateTest, SystemMenuEndsWithTheAboutCommand) {
    // FALSE returns the window's own copy of the menu. TRUE would reset it to the default and lose
    // the added command.
    HMENU menu = GetSystemMenu(dialog(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    // Wine may put its own items after ours: find ours, then look above it.
    int about = -1;
    for (int i = 0; i < count; ++i) {
        if (GetMenuItemID(menu, i) == IDM_ABOUT)
            about = i;
    }
    // Greater than 0 rather than at least 0, because the separator is looked up at the position
    // before it.
    ASSERT_GT(about, 0);
    wchar_t label[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(about), label, 64, MF_BYPOSITION);
    EXPECT_EQ(from_wide(label, wcslen(label)), u"&About Tessarin...");
    EXPECT_TRUE(GetMenuState(menu, static_cast<UINT>(about - 1), MF_BYPOSITION) & MF_SEPARATOR);

    SendMessageW(dialog(), WM_SYSCOMMAND, IDM_ABOUT, 0);
    // The system uses the low four bits of a WM_SYSCOMMAND value itself, so the handler has to
    // compare without them.
    SendMessageW(dialog(), WM_SYSCOMMAND, IDM_ABOUT | 0x000F, 0);  // low bits are ignored
    EXPECT_EQ(prompts.aboutBoxes, 2);
    // Everything else keeps the system's handling.
    // The window manager takes its time over both.
    SendMessageW(dialog(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    pumpUntil([this] { return IsIconic(dialog()) != FALSE; });
    // RDW_UPDATENOW has the painting done before the call returns, so it happens while the window
    // is still minimized.
    RedrawWindow(dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // paints the icon
    SendMessageW(dialog(), WM_SYSCOMMAND, SC_RESTORE, 0);
    pumpUntil([this] { return IsIconic(dialog()) == FALSE; });
    // Still 2: neither minimizing nor restoring was taken for the About command.
    EXPECT_EQ(prompts.aboutBoxes, 2);
}

// A choice in the real list reaches the window logic, which shows its note.
TEST_F(Win32WindowTemplateTest, CodecListShowsTheChosenCodecsNote) {
    chooseCodec(codec_index(Codec::Mp2));
    EXPECT_EQ(text(IDC_AUDIO_CODEC), u"MP2");
    EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(Codec::Mp2).note);
}

// The sound list offers the table's sounds in its order; a choice shows its
// note, is the logic's and is kept in the registry by name.
TEST_F(Win32WindowTemplateTest, SoundListShowsTheChosenSoundsNoteAndKeepsIt) {
    std::vector<std::u16string> names;
    for (const SoundRow& row : kSoundTable)
        names.emplace_back(row.display_name);
    EXPECT_EQ(combo_items(item(IDC_SOUND)), names);
    // Has to come before the first chooseSound below, which writes the setting.
    EXPECT_EQ(kept_sound_text(), std::nullopt);  // nothing written before a choice

    // The window opens with Standard, so Clear dialogue goes first and both choices are real
    // changes.
    for (const Sound sound : {Sound::ClearDialogue, Sound::Standard}) {
        SCOPED_TRACE(sound_row(sound).name);
        chooseSound(sound);
        EXPECT_EQ(m_window->logic().sound(), sound);
        EXPECT_EQ(text(IDC_SOUND), sound_row(sound).display_name);
        EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(sound).note);
        const std::string_view name = sound_row(sound).name;
        // What is kept is the row's name, not the text displayed in the list. It is widened
        // character by character, which suits plain ASCII names.
        EXPECT_EQ(kept_sound_text(), std::wstring(name.begin(), name.end()));
    }
}

// A new window starts with the kept sound: the one chosen in the last, and
// Standard for anything the windows would not have written.
TEST_F(Win32WindowTemplateTest, StartsWithTheKeptSound) {
    chooseSound(Sound::ClearDialogue);
    open();
    EXPECT_EQ(m_window->logic().sound(), Sound::ClearDialogue);
    EXPECT_EQ(text(IDC_SOUND), u"Clear dialogue");

    for (const KeptSoundCase& c : kept_sound_cases()) {
        SCOPED_TRACE(c.label);
        // Written straight to the setting, past the window, so that values a window would not
        // write can be tried as well.
        write_setting(kSoundValue, c.kept);
        open();
        EXPECT_EQ(m_window->logic().sound(), c.shown);
        // The list's own position is checked beside the logic's value, as the two could disagree.
        EXPECT_EQ(SendMessageW(item(IDC_SOUND), CB_GETCURSEL, 0, 0), sound_index(c.shown));
        EXPECT_EQ(text(IDC_SOUND_NOTE), sound_row(c.shown).note);
    }
}

TEST(Win32FileFilter, PipesBecomeTheNulSeparatedList) {
    // std::size also counts the NUL that ends the literal, so the expected string has 19 + 1 + 12
    // + 2 + 1 = 35 characters: each of the three pipes became a NUL and one more follows.
    static constexpr wchar_t kList[] = L"Movie Files (*.mkv)\0*.mkv; *.avi\0\0";
    const std::wstring filter = win32_filter(u"Movie Files (*.mkv)|*.mkv; *.avi||");
    // The length is passed because a string built from the pointer alone would end at the first
    // NUL, after the description.
    EXPECT_EQ(filter, std::wstring(kList, std::size(kList)));
    // The list ends at the first empty entry: one description, one pattern.
    const wchar_t* entry = filter.c_str();
    std::vector<std::wstring> entries;
    while (*entry) {
        entries.emplace_back(entry);
        // Steps over the entry and its NUL: the first has 19 characters, so the next starts 20
        // further on.
        entry += entries.back().size() + 1;
    }
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"Movie Files (*.mkv)", L"*.mkv; *.avi"}));
}

TEST(Win32MessageBoxCaption, IsTheProgramsFileNameWithoutExtension) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path);
    // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole name would be
    // kept.
    name = name.substr(name.find_last_of(L'\\') + 1);
    // Cuts at the last dot, so a name such as a.b.exe keeps a.b.
    name = name.substr(0, name.find_last_of(L'.'));
    const std::u16string caption = application_name();
    EXPECT_EQ(std::wstring(caption.begin(), caption.end()), name);
}

// The visible top-level windows whose title holds the text.
std::vector<HWND> windows_titled(const std::wstring& text) {
    // The callback has to be a plain function pointer and cannot capture, so what it needs travels
    // through the LPARAM. EnumWindows returns after the last callback, so pointing at a local is
    // fine.
    struct Search {
        std::wstring text;
        std::vector<HWND> found;
    } search{text, {}};
    EnumWindows(
        [](HWND window, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t title[512] = {};
            // For a window of another process this reads the stored title without sending it a
            // message, so a busy program cannot block the search.
            GetWindowTextW(window, title, 512);
            if (IsWindowVisible(window) && std::wstring(title).find(s->text) != std::wstring::npos)
                s->found.push_back(window);
            // TRUE goes on to the next window; FALSE would end the search at the first match.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The shell opens a folder window on the file's folder; nothing for a path
// that is gone.
TEST(Win32ShowInFolder, OpensTheFoldersWindowOnlyForAnExistingFile) {
    CoInitialize(nullptr);  // as start-up does for the window's thread
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps the name apart from that of another run, so the title search finds this
    // test's window alone.
    const std::wstring folder_name = L"tessarin-show-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring folder = std::wstring(temp) + folder_name;
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\movie.mkv";
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

    // 9 is the length of "\gone.mkv". The missing file lies in the same folder, so a window opened
    // for it would also have the folder's name in its title and show up in the count.
    ShowInFolder(from_wide((folder + L"\\gone.mkv").c_str(), folder.size() + 9));
    ShowInFolder(from_wide(file.c_str(), file.size()));
    std::vector<HWND> shown;
    // The shell opens the window in its own time, so this looks every 100 ms for up to 30 seconds
    // and ends as soon as one is found.
    for (int i = 0; i < 300 && shown.empty(); ++i) {
        Sleep(100);
        shown = windows_titled(folder_name);
    }
    EXPECT_EQ(shown.size(), 1u);
    for (HWND window : shown)
        PostMessageW(window, WM_CLOSE, 0, 0);
    // Waits up to 10 seconds for the window to go, since an open folder window may still hold the
    // folder.
    for (int i = 0; i < 100 && !windows_titled(folder_name).empty(); ++i)
        Sleep(100);
    // The file goes first, as RemoveDirectoryW removes only an empty folder.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

// The system's file dialogs, answered by typing a path into them as a user
// would: the process's current folder stays where it was, so no chosen
// folder is held in use.
class Win32WindowFileDialogTest : public Win32WindowTest {
protected:
    void SetUp() override {
        // Set before the base class's SetUp, so that it already holds when the fixture is set up.
        m_realPrompts = true;
        Win32WindowTest::SetUp();
    }
};

std::u16string current_folder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    return from_wide(folder, length);
}

TEST_F(Win32WindowFileDialogTest, BrowseLeavesTheCurrentFolderAsItWas) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::string id = std::to_string(GetCurrentProcessId());
    const std::u16string base =
        from_wide(temp, wcslen(temp)) + u"tessarin-browse-" + std::u16string(id.begin(), id.end());
    // The chosen files lie one level below the current folder, so a dialog that moved the process
    // into their folder would show in the comparison.
    const std::u16string picked = base + u"\\picked";
    CreateDirectoryW(reinterpret_cast<const wchar_t*>(base.c_str()), nullptr);
    CreateDirectoryW(reinterpret_cast<const wchar_t*>(picked.c_str()), nullptr);
    const std::u16string input = picked + u"\\in.mkv";
    CloseHandle(CreateFileW(reinterpret_cast<const wchar_t*>(input.c_str()), GENERIC_WRITE, 0,
                            nullptr, CREATE_ALWAYS, 0, nullptr));
    // Remembered because a folder cannot be removed while it is the process's current one; it is
    // restored before the clean-up.
    const std::u16string previous = current_folder();
    SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(base.c_str()));
    // Read back rather than taken from base, since the system may spell the path differently.
    const std::u16string before = current_folder();

    // The input comes first: the output's Browse button is disabled in the window's initial state.
    const struct {
        int button;
        std::u16string typed;
        int field;
    } cases[] = {
        {IDC_BROWSE_INPUT, input, IDC_INPUT_VIDEO},
        {IDC_BROWSE_OUTPUT, picked + u"\\out.mkv", IDC_OUTPUT_VIDEO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        bool answered = false;
        // The click below does not return while the dialog is open, so the path has to be typed
        // from the ticker's callback in the meantime.
        ThreadTicker ticker([&] {
            HWND chooser = shown_dialog(dialog());
            // A tick may come before the dialog is up, or again while it is closing; neither may
            // type anything.
            if (chooser == nullptr || answered)
                return;
            // The file name field is the edit box edt1 or the combo box cmb13, depending on the
            // kind of dialog.
            HWND name = GetDlgItem(chooser, edt1);
            if (name == nullptr)
                name = GetDlgItem(chooser, cmb13);
            set_window_text(name, c.typed);
            answered = true;
            // Posted rather than sent, so the dialog closes from its own message loop and not
            // inside this callback.
            PostMessageW(chooser, WM_COMMAND, IDOK, 0);
        });
        click(c.button);  // returns once the dialog has closed
        EXPECT_TRUE(answered);
        EXPECT_EQ(text(c.field), c.typed);
        EXPECT_EQ(current_folder(), before);
    }
    SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(previous.c_str()));
    DeleteFileW(reinterpret_cast<const wchar_t*>(input.c_str()));
    RemoveDirectoryW(reinterpret_cast<const wchar_t*>(picked.c_str()));
    RemoveDirectoryW(reinterpret_cast<const wchar_t*>(base.c_str()));
}

// How the dialog ends, by each way a user has.
struct EndCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    UINT message;
    // For BM_CLICK this is the id of the button to click; otherwise it is sent with the message as
    // it stands.
    WPARAM wParam;
    int result;
};

class Win32WindowEndTest : public Win32WindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Win32WindowEndTest, EndsTheDialogWhenIdle) {
    const EndCase& c = GetParam();
    if (c.message == BM_CLICK) {
        click(static_cast<int>(c.wParam));
    } else {
        // Enter and Escape reach a dialog as WM_COMMAND with IDOK and IDCANCEL, so sending these
        // stands for the key presses.
        SendMessageW(dialog(), c.message, c.wParam, 0);
    }
    EXPECT_TRUE(m_window->ended());
    EXPECT_EQ(m_window->result(), c.result);
    // With no run in progress there is nothing to lose, so the window must close without asking.
    EXPECT_TRUE(prompts.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, Win32WindowEndTest,
                         ::testing::Values(EndCase{"Enter", WM_COMMAND, IDOK, IDOK},
                                           EndCase{"Escape", WM_COMMAND, IDCANCEL, IDCANCEL},
                                           EndCase{"CloseBox", WM_CLOSE, 0, IDCANCEL},
                                           EndCase{"CancelButton", BM_CLICK, IDC_STOP, IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessarin::testing
