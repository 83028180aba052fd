// Engine: comparison that ignores ASCII case alone.
#include "ascii_case.h"

namespace tessarin {
namespace {

char16_t ascii_lower(char16_t c) {
    // Outside A to Z a unit passes through unchanged, so É does not match é.
    return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

}  // namespace

bool equal_ignoring_ascii_case(std::u16string_view a, std::u16string_view b) {
    // Folding maps one unit to one unit, so texts of different lengths can never match; equal
    // lengths also keep b[i] in range.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::u16string ascii_lowercase(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower) {
        c = ascii_lower(c);
    }
    return lower;
}

}  // namespace tessarin
