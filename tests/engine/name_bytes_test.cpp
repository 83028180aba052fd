// Names as bytes: the lossless conversions for the system (the surrogate
// escape on POSIX, WTF-8 for Windows' 16-bit names) and what people see of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display_text.h"
#include "path_helpers.h"
#include "system_names.h"
#include "utf16.h"

namespace tessarin {
namespace {

std::u16string units(std::initializer_list<char16_t> list) {
    return std::u16string(list);
}

// Bytes -> internal -> bytes is the identity; each byte that is no UTF-8
// becomes U+DC00 + the byte; people see U+FFFD for it.
TEST(NameBytes, EveryByteStringComesBackUnchanged) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string internal;
        std::string shown;  // utf8_from_utf16: the display with replacement characters
    };
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const Case cases[] = {
        {"empty", "", u"", ""},
        {"ASCII", "movie.mkv", u"movie.mkv", "movie.mkv"},
        {"control characters are ASCII", "a\nb\x1B[31m", u"a\nb\x1B[31m", "a\nb\x1B[31m"},
        {"Latin-1", "Caf\xE9.mkv", units({u'C', u'a', u'f', 0xDCE9, u'.', u'm', u'k', u'v'}),
         "Caf" + r + ".mkv"},
        {"CP1252 quotes and euro", "\x93q\x94\x80", units({0xDC93, u'q', 0xDC94, 0xDC80}),
         r + "q" + r + r},
        {"valid UTF-8 of two, three and four bytes", "Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x8E\xAC",
         u"Café ✓ \U0001F3AC", "Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x8E\xAC"},
        {"lone continuation bytes", "\x80\xBF", units({0xDC80, 0xDCBF}), r + r},
        {"a sequence cut short, then ASCII", "\xE2\x82x", units({0xDCE2, 0xDC82, u'x'}),
         r + r + "x"},
        {"a sequence cut short by the end", "a\xF0\x9F\x8E", units({u'a', 0xDCF0, 0xDC9F, 0xDC8E}),
         "a" + r + r + r},
        {"overlong slash", "\xC0\xAF", units({0xDCC0, 0xDCAF}), r + r},
        {"overlong three bytes", "\xE0\x80\xAF", units({0xDCE0, 0xDC80, 0xDCAF}), r + r + r},
        // UTF-8 cannot hold a surrogate: its encoding is three bytes that are no UTF-8.
        {"encoded high surrogate", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80}), r + r + r},
        // Not even the escape's own surrogate, so a real U+DCE9 never comes from bytes.
        {"encoded U+DCE9", "\xED\xB3\xA9", units({0xDCED, 0xDCB3, 0xDCA9}), r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80}),
         r + r + r + r},
        {"no lead byte", "\xFF\xFE\xF8", units({0xDCFF, 0xDCFE, 0xDCF8}), r + r + r},
        {"an escape before valid UTF-8", "\xE9\xC3\xA9", units({0xDCE9, u'é'}), r + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf16_from_system_bytes(c.bytes), c.internal);
        EXPECT_EQ(system_bytes_from_utf16(c.internal), c.bytes);
        EXPECT_EQ(utf8_from_utf16(c.internal), c.shown);
    }
}

TEST(NameBytes, EveryOneAndTwoByteStringComesBackUnchanged) {
    for (int first = 0; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        ASSERT_EQ(system_bytes_from_utf16(utf16_from_system_bytes(one)), one) << first;
        for (int second = 0; second < 256; ++second) {
            const std::string two = one + static_cast<char>(second);
            ASSERT_EQ(system_bytes_from_utf16(utf16_from_system_bytes(two)), two)
                << first << " " << second;
        }
    }
}

// A lone surrogate that is no escape never comes from bytes; given one, the
// system gets U+FFFD. Escapes that happen to spell UTF-8 become that UTF-8:
// the internal form is not checked, only the bytes' way is lossless.
TEST(NameBytes, UnitsNoBytesGiveBecomeReplacementCharacters) {
    EXPECT_EQ(system_bytes_from_utf16(units({u'a', 0xD800, u'b'})),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(system_bytes_from_utf16(units({0xDC7F, 0xDD00})), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(system_bytes_from_utf16(units({0xDCC3, 0xDCA9})), "\xC3\xA9");
}

TEST(NameBytes, Wtf8KeepsEverySixteenBitUnit) {
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        const std::u16string name = units({u'x', static_cast<char16_t>(unit), u'y'});
        ASSERT_EQ(utf16_from_wtf8(wtf8_from_utf16(name)), name) << unit;
    }
    // Valid UTF-16 is plain UTF-8; a lone surrogate its three bytes.
    EXPECT_EQ(wtf8_from_utf16(u"Café \U0001F3AC"), "Caf\xC3\xA9 \xF0\x9F\x8E\xAC");
    EXPECT_EQ(wtf8_from_utf16(units({u'C', 0xDCE9})), "C\xED\xB3\xA9");
    EXPECT_EQ(wtf8_from_utf16(units({0xD83C, u'.'})), "\xED\xA0\xBC.");
    // A pair stays a pair, whichever way round its halves were lone.
    EXPECT_EQ(utf16_from_wtf8("\xF0\x9F\x8E\xAC"), u"\U0001F3AC");
    EXPECT_EQ(utf16_from_wtf8("\xED\xBF\xBF\xED\xA0\x80"), units({0xDFFF, 0xD800}));
    // Bytes wtf8_from_utf16 never writes.
    EXPECT_EQ(utf16_from_wtf8("a\xE9z"), u"a\uFFFDz");
}

// The display form on each platform: a POSIX name's byte as "\xE9", a Windows
// name's lone surrogate (no byte) as U+FFFD; control characters escaped.
TEST(NameBytes, TheDisplayShowsTheBytesOnPosixAndReplacementOnWindows) {
    const bool posix = kNativePathStyle == PathStyle::Posix;
    struct Case {
        std::u16string name;
        std::u16string posix;
        std::u16string windows;
    };
    const Case cases[] = {
        {utf16_from_system_bytes("/films/Caf\xE9.mkv"), u"/films/Caf\\xE9.mkv",
         u"/films/Caf\uFFFD.mkv"},
        {utf16_from_system_bytes("two\nlines\xFF.mkv"), u"two\\nlines\\xFF.mkv",
         u"two\\nlines\uFFFD.mkv"},
        {utf16_from_system_bytes("\x1B]0;title\x07\xED\xA0\x80"),
         u"\\x1B]0;title\\x07\\xED\\xA0\\x80", u"\\x1B]0;title\\x07\uFFFD\uFFFD\uFFFD"},
        {units({u'a', 0xD83C, u'b', 0xDC7F}), u"a\uFFFDb\uFFFD", u"a\uFFFDb\uFFFD"},
    };
    for (const Case& c : cases) {
        const std::u16string& shown = posix ? c.posix : c.windows;
        EXPECT_EQ(display_text(c.name), shown) << utf8_from_utf16(shown);
        EXPECT_EQ(display_utf8(c.name), utf8_from_utf16(shown));
    }
    EXPECT_EQ(escaped_byte(0xDCE9).has_value(), posix);
    EXPECT_FALSE(escaped_byte(0xDC7F).has_value());
    EXPECT_FALSE(escaped_byte(u'é').has_value());
}

// A name through 8-bit text (the arguments CLI11 reads) and through
// std::filesystem comes back unit for unit: every name the system can give,
// bytes on POSIX, any 16-bit units on Windows.
TEST(NameBytes, ArgumentsAndFilesystemPathsKeepTheName) {
    std::vector<std::u16string> names = {
        u"/films/Café.mkv",
        utf16_from_system_bytes("/films/Caf\xE9\xED\xA0\x80.mkv"),
    };
    if (kNativePathStyle == PathStyle::Windows) {
        names.push_back(units({u'C', 0xDCE9, 0xD83C, u'.', u'm', u'k', u'v'}));
    }
    for (const std::u16string& name : names) {
        SCOPED_TRACE(display_utf8(name));
        EXPECT_EQ(name_from_bytes(bytes_of_name(name)), name);
        EXPECT_EQ(name_of_filesystem_path(filesystem_path(name)), name);
    }
}

}  // namespace
}  // namespace tessarin
