// Codec names and extensions compare ignoring ASCII case only.
#include <gtest/gtest.h>

#include "ascii_case.h"

namespace tessarin {
namespace {

TEST(AsciiCase, CompareIgnoringOnlyAsciiCase) {
    EXPECT_TRUE(equal_ignoring_ascii_case(u"VoB", u"vob"));
    EXPECT_FALSE(equal_ignoring_ascii_case(u"vob ", u"vob"));
    EXPECT_FALSE(equal_ignoring_ascii_case(u"Ä", u"ä"));
    EXPECT_TRUE(equal_ignoring_ascii_case(u"", u""));
}

}  // namespace
}  // namespace tessarin
