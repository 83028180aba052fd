/*
 * Checks the quoting and splitting of UTF-16 command lines, each alone against literal results and
 * both together as a round trip. The round trip would still pass if the two sides shared a
 * mistake, so the literal cases pin each of them to the rule.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarin {
namespace {

TEST(CommandLine, QuotesEveryArgumentByTheCRuntimeRule) {
    struct Case {
        std::u16string argument;
        std::u16string quoted;
    };
    const Case cases[] = {
        {u"plain", u"\"plain\""},
        {u"", u"\"\""},
        {u"Trip One.mkv", u"\"Trip One.mkv\""},
        {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
        {u"dir\\", u"\"dir\\\\\""},
        {u"a\\\"b", u"\"a\\\\\\\"b\""},
        {u"a\\b", u"\"a\\b\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quote_argument(c.argument), c.quoted);
    }
}

TEST(CommandLine, SplitsWhatItQuotedBackIntoTheSameArguments) {
    const std::vector<std::u16string> arguments = {
        u"/usr/bin/ffmpeg",
        u"-i",
        u"/home/me/Trip One.mkv",
        u"",
        u"say \"hi\"",
        u"\"",
        u"trailing\\",
        u"trailing\\\\",
        u"\\\"both\\\\\"",
        u"-map",
        u"-leading dash",
        u"Ünïcödé 映画 \U0001F3AC.mkv",
        u"tab\there",
        u"[Mirelo]x.mkv",
    };
    EXPECT_EQ(split_command_line(join_command_line(arguments)), arguments);
}

TEST(CommandLine, SplitsUnquotedAndQuotedRuns) {
    // The two spaces after -i must not make an empty argument, while the "" at the end must.
    const std::u16string line =
        u"\"C:\\Tools\\ffmpeg.exe\" -i  \"D:\\Movies\\Trip One.mkv\" -c:a libvorbis -ac 2 "
        u"a\\\\\\\"b \"\"";
    const std::vector<std::u16string> expected = {u"C:\\Tools\\ffmpeg.exe",
                                                  u"-i",
                                                  u"D:\\Movies\\Trip One.mkv",
                                                  u"-c:a",
                                                  u"libvorbis",
                                                  u"-ac",
                                                  u"2",
                                                  u"a\\\"b",
                                                  u""};
    EXPECT_EQ(split_command_line(line), expected);
    EXPECT_TRUE(split_command_line(u"   ").empty());
}

}  // namespace
}  // namespace tessarin
