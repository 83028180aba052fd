// Display text: every control character as a visible escape, every other
// character as it is.
#include "display_text.h"

#include <gtest/gtest.h>

#include "utf16.h"

namespace tessarin {
namespace {

TEST(DisplayText, ControlCharactersBecomeVisibleEscapes) {
    struct Case {
        std::u16string text;
        std::u16string shown;
    };
    const Case cases[] = {
        {u"", u""},
        {u"Too many packets buffered for output stream 0:0.",
         u"Too many packets buffered for output stream 0:0."},
        // Line ends and tabs by their names.
        {u"one\ntwo\r\nthree\tfour", u"one\\ntwo\\r\\nthree\\tfour"},
        // The rest of C0, DEL and C1 by their code.
        {std::u16string(u"a\0b", 3), u"a\\x00b"},
        {u"\x1B[31mred\x1B[0m", u"\\x1B[31mred\\x1B[0m"},
        {u"\x07\x08\x0B\x0C\x1F", u"\\x07\\x08\\x0B\\x0C\\x1F"},
        {u"\x7F", u"\\x7F"},
        {u"\x80\x85\x9B\x9F", u"\\x80\\x85\\x9B\\x9F"},
        // Characters that break lines in Qt's labels.
        {u"a\u2028b\u2029c", u"a\\u2028b\\u2029c"},
        // Printable characters stay, backslashes and non-ASCII ones too.
        {u"C:\\Movies\\Ünïcödé ✓ \u00A0 ~", u"C:\\Movies\\Ünïcödé ✓ \u00A0 ~"},
        // A pair stays a pair; a lone surrogate is U+FFFD.
        {u"\U0001F3AC film", u"\U0001F3AC film"},
        {std::u16string{u'a', char16_t(0xD83C), u'b'}, u"a\uFFFDb"},
        {std::u16string{char16_t(0xDFAC), u'x'}, u"\uFFFDx"},
        {std::u16string{u'x', char16_t(0xD83C)}, u"x\uFFFD"},
        {std::u16string{char16_t(0xDFAC), char16_t(0xD83C)}, u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_text(c.text), c.shown) << utf8_from_utf16(c.shown);
    }
}

}  // namespace
}  // namespace tessarin
