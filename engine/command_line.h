// Engine: the one command-line quoting rule, joining and splitting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// One quoting rule on every platform, the Windows C runtime's, so that the
// same command line can go unchanged to CreateProcessW or be split here:
// 2n backslashes before a quote give n and toggle quoting, 2n+1 give n and a
// literal quote, other backslashes stand for themselves.

// Always quoted, so an ordinary path comes out as "path".
std::u16string quote_argument(std::u16string_view argument);

// Each argument quoted, separated by one space; split_command_line gives the
// arguments back.
std::u16string join_command_line(const std::vector<std::u16string>& arguments);

std::vector<std::u16string> split_command_line(std::u16string_view command_line);

}  // namespace tessarin
