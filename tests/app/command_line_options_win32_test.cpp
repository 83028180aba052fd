// The Windows program's command line, split as Windows splits it.
#include <gtest/gtest.h>

#include "command_line_options_win32.h"
#include "win32_test_support.h"

namespace tessarin {
namespace {

CommandLineOptions parse(const std::u16string& line) {
    // The temporary wide string lives until the end of the full expression, so the pointer stays
    // valid throughout the call.
    return parse_command_line_options(testing::wide(line).c_str());
}

// Stands first on each line as the program's own name; quoted, since its path holds a space.
constexpr char16_t kProgram[] = u"\"C:\\Program Files\\Tessarin\\tessarin.exe\"";

// As Explorer's "Open with" and a shortcut quote them: each name arrives whole.
TEST(Win32CommandLine, AFileArrivesWholeWhateverItsName) {
    // 3 + 120 + 1 + 120 + 1 + 120 + 10 = 375 characters: past the classic MAX_PATH of 260, while
    // each single component stays below the usual limit of 255.
    const std::u16string long_name = u"Z:\\" + std::u16string(120, u'a') + u"\\" +
                                     std::u16string(120, u'b') + u"\\" + std::u16string(120, u'c') +
                                     u"\\movie.mkv";
    // In the last row "--" ends the options, so the name after it may begin with a dash; without
    // it, a leading dash marks an option.
    const struct {
        std::u16string arguments, file;
    } cases[] = {
        {u"\"Z:\\films\\a clip & 100%.mkv\"", u"Z:\\films\\a clip & 100%.mkv"},
        {u"\"C:\\x\\^caret; (1) %PATH% !x!.mp4\"", u"C:\\x\\^caret; (1) %PATH% !x!.mp4"},
        {u"\"D:\\Ünïcödé – 映画.avi\"", u"D:\\Ünïcödé – 映画.avi"},
        {u"\"" + long_name + u"\"", long_name},
        {u"plain.vob", u"plain.vob"},
        {u"\"\\\\server\\share\\movie.ts\"", u"\\\\server\\share\\movie.ts"},
        {u"-- -starts-with-a-dash.mkv", u"-starts-with-a-dash.mkv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::wide(c.arguments).size());
        const CommandLineOptions options = parse(std::u16string(kProgram) + u" " + c.arguments);
        EXPECT_TRUE(options.start);
        ASSERT_TRUE(options.file.has_value());
        EXPECT_EQ(*options.file, c.file);
    }
    // The program's name alone is no fault: it starts, with no file.
    const CommandLineOptions none = parse(kProgram);
    EXPECT_TRUE(none.start);
    EXPECT_FALSE(none.file.has_value());
}

TEST(Win32CommandLine, HelpVersionAndFaultsEndWithAMessageAndAStatus) {
    // Help and version were asked for and end with 0; an unknown option ends with 2 and names
    // itself before the usage. "/?" is accepted, but that does not make other slash words options.
    const struct {
        std::u16string arguments;
        int status;
        std::u16string message_start;
    } cases[] = {
        {u"/?", 0, u"Usage: tessarin.exe [options] [FILE...]"},
        {u"--help", 0, u"Usage: tessarin.exe [options] [FILE...]"},
        {u"--version", 0, u"Tessarin 1.2.0.1"},
        {u"--bogus a.mkv", 2, u"Unknown option '--bogus'.\n\nUsage: tessarin.exe"},
        {u"/S", 2, u"Unknown option '/S'.\n\nUsage: tessarin.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments.begin(), c.arguments.end()));
        const CommandLineOptions options = parse(std::u16string(kProgram) + u" " + c.arguments);
        EXPECT_FALSE(options.start);
        EXPECT_EQ(options.exitStatus, c.status);
        // Only the start is compared, so the rest of the usage text can change freely. A message
        // shorter than expected simply compares unequal.
        EXPECT_EQ(options.message.substr(0, c.message_start.size()), c.message_start);
    }
}

// Several names, or one folder, are the list window's, each made absolute.
TEST(Win32CommandLine, SeveralFilesOrAFolderAreAList) {
    // A single folder goes into the list, where a single file would go into file; C:\windows
    // serves as a folder that exists. Its ".." row comes out folded. For "C:\windows\" in quotes,
    // the usual splitting reads the closing \" as a literal quote and would give C:\windows"; the
    // expected result has the backslash back instead.
    const struct {
        std::u16string arguments;
        std::vector<std::u16string> list;
    } cases[] = {
        {u"Z:\\a.mkv \"Z:\\b c.mp4\"", {u"Z:\\a.mkv", u"Z:\\b c.mp4"}},
        {u"C:\\windows", {u"C:\\windows"}},
        {u"C:\\windows\\..\\windows Z:\\gone.mkv", {u"C:\\windows", u"Z:\\gone.mkv"}},
        // As Explorer quotes a folder or a drive: the last backslash escapes the quote.
        {u"\"C:\\windows\\\"", {u"C:\\windows\\"}},
        {u"\"C:\\\"", {u"C:\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments.begin(), c.arguments.end()));
        const CommandLineOptions options = parse(std::u16string(kProgram) + u" " + c.arguments);
        EXPECT_TRUE(options.start);
        // The two results exclude each other here: with a list, file stays empty.
        EXPECT_FALSE(options.file.has_value());
        EXPECT_EQ(options.list, c.list);
    }
}

}  // namespace
}  // namespace tessarin
