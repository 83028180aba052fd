// The main window is laid out twice: by the Qt window from
// main_window_template.h and by the Windows program from res/tessarin.rc.
// This reads the resource script and holds the two to each other.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "about_dlg.h"
#include "main_window_template.h"
#include "resource_ids.h"
#include "utf16.h"

namespace tessarin {
namespace {

// Parses the dialogs of the Windows resource script into plain records and compares them, field by
// field and in order, with the constants the Qt side is built from. A line goes from read_dialog
// through the comma splitter into a control record, whose identifier, class and style words are
// then translated or searched by small helpers. The icon, the manifest and the remaining script
// entries are checked on the raw file contents instead. A missing file or dialog yields empty
// data, so the comparisons after it fail as well.
struct ScriptControl {
    std::string text;
    std::string id;
    std::string window_class;
    std::string style;
    int x = 0, y = 0, width = 0, height = 0;
};

// Controls keep the script's order, which the tests rely on when they compare by index. Sizes are
// in dialog units.
struct ScriptDialog {
    std::string caption;
    int width = 0, height = 0;
    std::vector<ScriptControl> controls;
};

// Dropping the carriage return lets a script with Windows line ends parse the same, so that a line
// can equal "END" exactly. For blank text both searches return npos, which the return handles
// before the length is worked out.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Splits at the commas outside double quotes; a quoted field loses its quotes.
std::vector<std::string> fields(const std::string& text) {
    // Starting with one empty field means back() is valid from the first character, and even empty
    // text yields one field.
    std::vector<std::string> result(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Only inside a string does a doubled quote stand for one quote. So "a ""b"", c",1
            // gives the two fields a "b", c and 1: the comma after b is still quoted, the last one
            // is not.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                result.back() += '"';  // "" inside a string
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            result.emplace_back();
        } else {
            result.back() += c;
        }
    }
    // Trimming follows the removal of the quotes, so blanks at the ends of a quoted text go as
    // well.
    for (auto& field : result)
        field = trimmed(field);
    return result;
}

// Skips to the named dialog's header and then collects its caption and controls up to END. If the
// header is not found, the result has zero sizes and no controls. Each control must fit on one
// CONTROL line.
ScriptDialog read_dialog(const std::string& name) {
    std::ifstream file(TESSARIN_RESOURCE_SCRIPT);
    EXPECT_TRUE(file) << TESSARIN_RESOURCE_SCRIPT;
    ScriptDialog dialog;
    std::string line;
    bool inside = false;
    while (std::getline(file, line)) {
        line = trimmed(line);
        if (!inside) {
            // Searching backwards from position 0 can match only there, which makes this a test
            // for the start of the line.
            if (line.rfind(name + " DIALOGEX", 0) == 0) {
                // The 8 is the length of DIALOGEX. What remains is x, y, width and height, so
                // "IDD_MAIN DIALOGEX 0, 0, 509, 153" gives 509 and 153 from fields 2 and 3.
                const auto size = fields(line.substr(line.find("DIALOGEX") + 8));
                dialog.width = std::stoi(size.at(2));
                dialog.height = std::stoi(size.at(3));
                inside = true;
            }
            continue;
        }
        if (line == "END")
            break;
        if (line.rfind("CAPTION", 0) == 0)
            dialog.caption = fields(line.substr(7)).at(0);
        if (line.rfind("CONTROL", 0) == 0) {
            const auto parts = fields(line.substr(7));
            // A control with the wrong number of fields is reported and left out, as the indexing
            // below needs all eight. The callers' count of controls then differs too.
            EXPECT_EQ(parts.size(), 8u) << line;
            if (parts.size() != 8u)
                continue;
            dialog.controls.push_back({parts[0], parts[1], parts[2], parts[3], std::stoi(parts[4]),
                                       std::stoi(parts[5]), std::stoi(parts[6]),
                                       std::stoi(parts[7])});
        }
    }
    return dialog;
}

// Turns a name in the script into the number the program uses. An unlisted name gives -2, kept
// apart from the -1 that the script itself uses, so a new control needs an entry here.
int id_value(const std::string& name) {
    static const std::map<std::string, int> ids = {
        {"-1", -1},
        {"IDOK", IDOK},
        {"IDC_INPUT_VIDEO", IDC_INPUT_VIDEO},
        {"IDC_OUTPUT_VIDEO", IDC_OUTPUT_VIDEO},
        {"IDC_BROWSE_INPUT", IDC_BROWSE_INPUT},
        {"IDC_BROWSE_OUTPUT", IDC_BROWSE_OUTPUT},
        {"IDC_AUDIO_CODEC", IDC_AUDIO_CODEC},
        {"IDC_STOP", IDC_STOP},
        {"IDC_TRANSCODE", IDC_TRANSCODE},
        {"IDC_PROGRESS", IDC_PROGRESS},
        {"IDC_CODEC_NOTE", IDC_CODEC_NOTE},
        {"IDC_FPS_TEXT", IDC_FPS_TEXT},
        {"IDC_TIME_LEFT", IDC_TIME_LEFT},
        {"IDC_SOUND", IDC_SOUND},
        {"IDC_SOUND_NOTE", IDC_SOUND_NOTE},
    };
    const auto found = ids.find(name);
    return found == ids.end() ? -2 : found->second;
}

// The names must match the script's spelling exactly, including case. The switch has no default,
// so a compiler can warn when a kind is added; the empty string after it matches no class name.
const char* class_of(TemplateItem::Kind kind) {
    switch (kind) {
        case TemplateItem::Static:
            return "Static";
        case TemplateItem::Edit:
            return "Edit";
        case TemplateItem::Button:
            return "Button";
        case TemplateItem::Combo:
            return "ComboBox";
        case TemplateItem::Progress:
            return "msctls_progress32";
    }
    return "";
}

// Compares whole words between the bars, not substrings. WS_CHILD is therefore not found in
// WS_CHILDWINDOW, and "NOT WS_VISIBLE" does not count as WS_VISIBLE.
bool has_style(const std::string& styles, const std::string& name) {
    std::istringstream words(styles);
    std::string word;
    while (std::getline(words, word, '|')) {
        if (trimmed(word) == name)
            return true;
    }
    return false;
}

TEST(ResourceScript, MainWindowMatchesTheQtTemplate) {
    const ScriptDialog dialog = read_dialog("IDD_MAIN");
    EXPECT_EQ(dialog.caption, "Tessarin");
    EXPECT_EQ(dialog.width, kDialogWidth);
    EXPECT_EQ(dialog.height, kDialogHeight);
    // The loop uses one index for both lists, so their lengths must agree before it starts. The
    // order matters too: in a Windows dialog it decides the tab order.
    ASSERT_EQ(dialog.controls.size(), std::size(kMainTemplate));
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const ScriptControl& script = dialog.controls[i];
        const TemplateItem& item = kMainTemplate[i];
        EXPECT_EQ(script.window_class, class_of(item.kind));
        EXPECT_EQ(id_value(script.id), item.id) << script.id;
        EXPECT_EQ(utf16_from_utf8(script.text), item.text);
        EXPECT_EQ(script.x, item.x);
        EXPECT_EQ(script.y, item.y);
        EXPECT_EQ(script.width, item.width);
        // A combo box's height in a template includes its drop-down list;
        // Qt sizes the closed box alone.
        EXPECT_EQ(script.height, item.kind == TemplateItem::Combo ? 30 : item.height);
        // Checked both ways: a control disabled on one side only is a mismatch.
        EXPECT_EQ(has_style(script.style, "WS_DISABLED"), item.disabled);
        EXPECT_TRUE(has_style(script.style, "WS_CHILD"));
        EXPECT_TRUE(has_style(script.style, "WS_VISIBLE"));
        if (item.kind == TemplateItem::Static) {
            EXPECT_TRUE(has_style(script.style, "WS_GROUP"));
        }
        if (item.kind != TemplateItem::Static && item.kind != TemplateItem::Progress) {
            EXPECT_TRUE(has_style(script.style, "WS_TABSTOP"));
        }
        if (item.kind == TemplateItem::Edit) {
            for (const char* style : {"ES_READONLY", "ES_AUTOHSCROLL", "WS_BORDER"}) {
                EXPECT_TRUE(has_style(script.style, style)) << style;
            }
        }
        if (item.kind == TemplateItem::Combo) {
            EXPECT_TRUE(has_style(script.style, "CBS_DROPDOWNLIST"));
            EXPECT_TRUE(has_style(script.style, "WS_VSCROLL"));
            // Sorting would reorder the rows by name, and a list index would no longer be the
            // row's place in its table.
            EXPECT_FALSE(has_style(script.style, "CBS_SORT"));
        }
    }
}

TEST(ResourceScript, AboutBoxMatchesTheQtAboutBox) {
    const ScriptDialog dialog = read_dialog("IDD_ABOUT");
    EXPECT_EQ(utf16_from_utf8(dialog.caption), CAboutDlg::kCaption);
    EXPECT_EQ(dialog.width, 235);
    EXPECT_EQ(dialog.height, 55);
    // Guards the fixed indexes 0 to 3 used below.
    ASSERT_EQ(dialog.controls.size(), 4u);
    EXPECT_TRUE(has_style(dialog.controls[0].style, "SS_ICON"));
    // For an icon control the text field holds the name of the icon resource, not a caption.
    EXPECT_EQ(dialog.controls[0].text, "IDI_MAIN");
    EXPECT_EQ(utf16_from_utf8(dialog.controls[1].text), CAboutDlg::kVersionLine);
    EXPECT_EQ(utf16_from_utf8(dialog.controls[2].text), CAboutDlg::kMakerLine);
    EXPECT_EQ(dialog.controls[3].text, "OK");
    EXPECT_EQ(id_value(dialog.controls[3].id), IDOK);
    EXPECT_TRUE(has_style(dialog.controls[3].style, "BS_DEFPUSHBUTTON"));
}

// Binary mode keeps every byte as stored, which the offsets inside the icon depend on. A file that
// cannot be opened is reported and read as empty.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Keeps the script's path up to and including its last slash. Without a slash, npos + 1 wraps to 0
// and the bare name is left, relative to the current directory.
std::string beside_script(const std::string& name) {
    const std::string script = TESSARIN_RESOURCE_SCRIPT;
    return script.substr(0, script.find_last_of('/') + 1) + name;
}

// The classic application icon: 48, 32 and 16 pixels, each in 16 colours,
// 256 colours and 24-bit colour.
// The 256-pixel image as PNG and 32-bit images with alpha for current systems,
// the nine classic ones for older systems and 256-colour displays.
TEST(ResourceScript, IconHasThePngAlphaAndClassicImages) {
    EXPECT_NE(read_file(TESSARIN_RESOURCE_SCRIPT).find("IDI_MAIN ICON \"icons/tessarin.ico\""),
              std::string::npos);
    const std::string icon = read_file(beside_script("icons/tessarin.ico"));
    // A header of 6 bytes and 14 directory entries of 16 bytes make 230. The assertion keeps the
    // reads below inside the data.
    ASSERT_GE(icon.size(), 6u + 14 * 16);
    // Numbers are stored low byte first. The casts are needed because char may be signed: the byte
    // E6 must count as 230, not -26.
    auto word = [&](std::size_t at) {
        return static_cast<unsigned char>(icon[at]) | static_cast<unsigned char>(icon[at + 1]) << 8;
    };
    // Widening each half before the shift keeps a high half of 0x8000 or more from overflowing
    // int.
    auto dword = [&](std::size_t at) {
        return static_cast<std::size_t>(word(at)) | static_cast<std::size_t>(word(at + 2)) << 16;
    };
    EXPECT_EQ(word(2), 1);  // an icon, not a cursor
    ASSERT_EQ(word(4), 14);
    std::vector<std::pair<int, int>> images;
    for (std::size_t i = 0; i < 14; ++i) {
        // The second entry, for example, starts at 6 + 16 = 22. Within an entry, the width is at
        // byte 0, the height at 1, the bits per pixel at 6 and the image's offset at 12.
        const std::size_t entry = 6 + i * 16;
        const int size = static_cast<unsigned char>(icon[entry]);
        EXPECT_EQ(static_cast<unsigned char>(icon[entry + 1]), size);
        // One byte cannot hold 256, so the format writes that size as 0.
        images.emplace_back(size == 0 ? 256 : size, word(entry + 6));
        const std::size_t offset = dword(entry + 12);
        // Leaves room for the four signature bytes compared next.
        ASSERT_LT(offset + 4, icon.size());
        // Only the 256-pixel image is a PNG; the others are bitmaps.
        EXPECT_EQ(icon.compare(offset, 4, "\x89PNG") == 0, size == 0) << i;
    }
    // Pairs of size and bits per pixel. The order in the file is compared as well.
    const std::vector<std::pair<int, int>> expected = {
        {256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}, {48, 4}, {48, 8},
        {48, 24},  {32, 4},  {32, 8},  {32, 24}, {16, 4},  {16, 8}, {16, 24}};
    EXPECT_EQ(images, expected);
}

// The parts are searched for literally, so a change of spacing or quoting in either file fails the
// test just as a changed value does.
TEST(ResourceScript, ManifestAndVersion) {
    const std::string manifest = read_file(beside_script("tessarin.manifest"));
    for (const char* part :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
          "processorArchitecture=\"amd64\" publicKeyToken=\"6595b64144ccf1df\"",
          "level=\"asInvoker\" uiAccess=\"false\"", ">PerMonitorV2, System</dpiAwareness>",
          ">true</dpiAware>", ">true</longPathAware>"}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    const std::string script = read_file(TESSARIN_RESOURCE_SCRIPT);
    for (const char* part :
         {"CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"tessarin.manifest\"",
          "FILEVERSION 1,2,0,1", "PRODUCTVERSION 1,2,0,1",
          "VALUE \"FileDescription\", \"Transcode utility\"", "VALUE \"ProductName\", \"Tessarin\"",
          "IDS_ABOUT_COMMAND       \"&About Tessarin...\"",
          "FONT 8, \"MS Shell Dlg\", 400, 0, 0x1"}) {
        EXPECT_NE(script.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace tessarin
