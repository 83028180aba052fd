// Engine: conversions between UTF-8 and UTF-16.
#include "utf16.h"

namespace tessarin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

bool is_high_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One code point of UTF-8 at text[i]: its value and length, or no value and
// the length of the bytes that did not fit (at least one). Surrogates count
// only where allowed (WTF-8).
struct Decoded {
    bool ok = false;
    char32_t cp = 0;
    std::size_t length = 1;
};

Decoded decode_one(std::string_view text, std::size_t i, bool surrogates) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        return {true, lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return {false, 0, 1};
    }
    std::size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
            return {false, 0, j - i};
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (!surrogates && cp >= 0xD800 && cp <= 0xDFFF)) {
        return {false, 0, j - i};
    }
    return {true, cp, j - i};
}

// The code point at text[i], a pair joined; a lone surrogate as it is.
char32_t code_point_at(std::u16string_view text, std::size_t& i) {
    const char32_t c = text[i];
    if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
        ++i;
        return 0x10000 + ((c - 0xD800) << 10) + (text[i] - 0xDC00);
    }
    return c;
}

constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// UTF-8 of text, a lone surrogate as U+FFFD; with bytes_escaped, each of
// U+DC80..U+DCFF becomes the byte it stands for.
std::string encode_utf8(std::u16string_view text, bool bytes_escaped) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = code_point_at(text, i);
        if (bytes_escaped && c >= kFirstEscape && c <= kLastEscape) {
            out += static_cast<char>(c - 0xDC00);
            continue;
        }
        if (is_high_surrogate(c) || is_low_surrogate(c)) {
            c = kReplacement;
        }
        append_utf8(out, c);
    }
    return out;
}

// UTF-16 of text: what is no UTF-8 becomes U+FFFD, resuming at the first byte
// that did not fit; with bytes_escaped, each such byte its own escape.
std::u16string decode_utf8(std::string_view text, bool bytes_escaped) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded one = decode_one(text, i, false);
        if (one.ok || !bytes_escaped) {
            append_utf16(out, one.ok ? one.cp : kReplacement);
            i += one.length;
        } else {
            // Only the first byte is escaped: the next may begin a valid sequence.
            out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string utf8_from_utf16(std::u16string_view text) {
    return encode_utf8(text, false);
}

std::u16string utf16_from_utf8(std::string_view text) {
    return decode_utf8(text, false);
}

std::string system_bytes_from_utf16(std::u16string_view name) {
    return encode_utf8(name, true);
}

std::u16string utf16_from_system_bytes(std::string_view bytes) {
    return decode_utf8(bytes, true);
}

std::string wtf8_from_utf16(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        append_utf8(out, code_point_at(name, i));
    }
    return out;
}

std::u16string utf16_from_wtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded one = decode_one(bytes, i, true);
        append_utf16(out, one.ok ? one.cp : kReplacement);
        i += one.length;
    }
    return out;
}

}  // namespace tessarin
