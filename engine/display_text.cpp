// Engine: control characters as visible escapes, for text shown to the user.
#include "display_text.h"

#include "system_names.h"
#include "utf16.h"

namespace tessarin {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

bool is_high_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void append_hex(std::u16string& out, char16_t c, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kHexDigits[(c >> shift) & 0xF];
    }
}

}  // namespace

std::u16string display_text(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            out += c;
            out += text[++i];
        } else if (const auto byte = escaped_byte(c)) {
            // A byte of a name that is no UTF-8, shown as the byte it is.
            out += u"\\x";
            append_hex(out, *byte, 2);
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            out += kReplacement;
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\r') {
            out += u"\\r";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            out += u"\\x";
            append_hex(out, c, 2);
        } else if (c == 0x2028 || c == 0x2029) {
            // Qt and some terminals break lines at these as well.
            out += u"\\u";
            append_hex(out, c, 4);
        } else {
            out += c;
        }
    }
    return out;
}

std::string display_utf8(std::u16string_view text) {
    return utf8_from_utf16(display_text(text));
}

}  // namespace tessarin
