// Engine: quoting, joining and splitting command lines.
#include "command_line.h"

namespace tessarin {

std::u16string quote_argument(std::u16string_view argument) {
    std::u16string quoted;
    quoted.reserve(argument.size() + 2);
    quoted += u'"';
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
        } else {
            if (c == u'"') {
                // The run's n backslashes are already written; n + 1 more make 2n + 1, which reads
                // back as n and a literal quote. So a\"b gains two backslashes and becomes a\\\"b.
                quoted.append(backslashes + 1, u'\\');
            }
            backslashes = 0;
        }
        quoted += c;
    }
    // Backslashes before the closing quote must not escape it.
    quoted.append(backslashes, u'\\');
    quoted += u'"';
    return quoted;
}

std::u16string join_command_line(const std::vector<std::u16string>& arguments) {
    std::u16string line;
    for (const std::u16string& argument : arguments) {
        // An empty argument still gives two quotes, so the line is empty only before the first
        // argument.
        if (!line.empty()) {
            line += u' ';
        }
        line += quote_argument(argument);
    }
    return line;
}

std::vector<std::u16string> split_command_line(std::u16string_view command_line) {
    std::vector<std::u16string> arguments;
    std::u16string current;
    bool in_argument = false;
    bool in_quotes = false;
    std::size_t i = 0;
    while (i < command_line.size()) {
        const char16_t c = command_line[i];
        if ((c == u' ' || c == u'\t') && !in_quotes) {
            if (in_argument) {
                arguments.push_back(std::move(current));
                // A moved-from string has no set value, so it is cleared before the next argument.
                current.clear();
                in_argument = false;
            }
            ++i;
            continue;
        }
        // Kept apart from current's length, so that two quotes with nothing between them still
        // yield an empty argument.
        in_argument = true;
        if (c == u'\\') {
            std::size_t backslashes = 0;
            while (i < command_line.size() && command_line[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            // Three backslashes and a quote give one backslash and a literal quote; two and a
            // quote give one backslash and toggle quoting.
            if (i < command_line.size() && command_line[i] == u'"') {
                current.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    current += u'"';
                } else {
                    in_quotes = !in_quotes;
                }
                ++i;
            } else {
                current.append(backslashes, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            in_quotes = !in_quotes;
        } else {
            current += c;
        }
        ++i;
    }
    // The last argument has no blank after it to end it; one whose quote was never closed is kept
    // too.
    if (in_argument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

}  // namespace tessarin
