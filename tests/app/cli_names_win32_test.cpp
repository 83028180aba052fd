// tessarin-cli on Windows, in the process: a name with a lone surrogate
// survives the arguments' way through CLI11 (WTF-8) and is shown with U+FFFD.
// Wine keeps names as UTF-8 on Linux and cannot create such a file, so no
// real file is made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_options.h"
#include "display_text.h"
#include "system_names.h"
#include "utf16.h"

namespace tessarin {
namespace {

// As wmain hands the wide arguments to cli_main.
std::vector<std::string> arguments_of(const std::vector<std::u16string>& wide) {
    std::vector<std::string> arguments;
    for (const std::u16string& argument : wide) {
        arguments.push_back(bytes_of_name(argument));
    }
    return arguments;
}

TEST(CliNamesWin32, ALoneSurrogateSurvivesTheArguments) {
    const std::u16string lone_low{u'C', u'a', u'f', char16_t(0xDCE9), u'.', u'm', u'k', u'v'};
    const std::u16string lone_high{u'C', u':', u'\\', char16_t(0xD83C), u' ', u'x'};
    const std::u16string paths[] = {
        u"C:\\films\\" + lone_low, lone_high, u"C:\\films\\Café \U0001F3AC.mkv",
        std::u16string{char16_t(0xDFFF), char16_t(0xD800)},  // a pair the wrong way round
    };
    for (const std::u16string& path : paths) {
        SCOPED_TRACE(display_utf8(path));
        const CliParse parse =
            parse_cli_options(arguments_of({u"tessarin-cli.exe", u"-n", u"-o", path, path}));
        ASSERT_TRUE(parse.options.has_value()) << parse.text;
        EXPECT_EQ(parse.options->paths, std::vector<std::u16string>{path});
        EXPECT_EQ(parse.options->outputDir, path);
    }
    // Shown: the lone surrogate is no byte of a name here, but U+FFFD.
    EXPECT_EQ(display_utf8(u"C:\\films\\" + lone_low), "C:\\films\\Caf\xEF\xBF\xBD.mkv");
}

}  // namespace
}  // namespace tessarin
