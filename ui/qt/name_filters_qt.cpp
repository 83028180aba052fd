// Qt front end: the window logic's pipe-notation filters as Qt name filters.
#include "name_filters_qt.h"

#include <vector>

namespace tessarin {
namespace {

// Rewrites a list of descriptions and patterns divided by bars as Qt name filters.
// qt_name_filters() splits the text at the bars, takes the parts in pairs, and splits each pattern
// part again at semicolons. The parts are views into the caller's text and hold only as long as it
// does; the result is a new string.
std::vector<std::u16string_view> split(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}

std::u16string ascii_upper(std::u16string_view text) {
    std::u16string upper(text);
    // Changes a to z only; other letters, accented ones included, stay as they are.
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return upper;
}

}  // namespace

std::u16string qt_name_filters(std::u16string_view pipe_filter) {
    const auto parts = split(pipe_filter, u'|');
    std::u16string result;
    // Takes a description and its patterns at each step; a last description without patterns is
    // dropped. "Video|*.mp4||" splits into "Video", "*.mp4" and two empty parts, so the loop stops
    // at index 2.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) {
            break;  // the closing "||"
        }
        if (!result.empty())
            result += u";;";
        result += parts[i];
        result += u" (";
        bool first = true;
        for (const auto pattern : split(parts[i + 1], u';')) {
            const auto clean = trimmed(pattern);
            if (clean.empty())
                continue;
            for (const auto& variant : {std::u16string(clean), ascii_upper(clean)}) {
                if (!first)
                    result += u' ';
                result += variant;
                first = false;
            }
        }
        result += u')';
    }
    return result;
}

}  // namespace tessarin
