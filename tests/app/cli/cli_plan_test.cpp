// Where tessarin-cli puts each output: beside the input, or mirrored under --output-dir.
#include <gtest/gtest.h>

#include "cli_plan.h"
#include "utf16.h"

namespace tessarin {
namespace {

TEST(CliOutputPath, BesideTheInputOrMirroredUnderTheOutputFolder) {
    struct Case {
        const char* input;
        const char* root;       // the folder given; "" for a file given
        const char* outputDir;  // "" for none
        const char* expected;
    };
    const Case cases[] = {
        {"/films/a.mkv", "", "", "/films/[Mirelo]a.mkv"},
        {"a.mkv", "", "", "[Mirelo]a.mkv"},
        {"/films/a.mkv", "/films", "/out", "/out/[Mirelo]a.mkv"},
        {"/films/a.mkv", "/films/", "/out/", "/out/[Mirelo]a.mkv"},
        {"/films/2019/x/b.mp4", "/films", "/out", "/out/2019/x/[Mirelo]b.mp4"},
        {"/films/2019/b.mp4", "", "/out", "/out/[Mirelo]b.mp4"},
        {"/films/Amélie 東京.mkv", "/films", "/out", "/out/[Mirelo]Amélie 東京.mkv"},
    };
    for (const Case& c : cases) {
        std::optional<std::u16string> outputDir;
        if (*c.outputDir != '\0')
            outputDir = utf16_from_utf8(c.outputDir);
        const CliInput input{utf16_from_utf8(c.input), utf16_from_utf8(c.root)};
        EXPECT_EQ(utf8_from_utf16(cli_output_path(input, outputDir)), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace tessarin
