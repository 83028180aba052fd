// Windows program: reading Tessarin's own command line, split as Windows does.
#include "command_line_options_win32.h"

#include <windows.h>

#include <shellapi.h>

#include <string_view>
#include <vector>

#include "given_file_win32.h"
#include "path_helpers.h"

namespace tessarin {
namespace {

std::u16string usage(const std::u16string& program) {
    return u"Usage: " + program +
           u" [options] [FILE...]\n\n"
           u"Starts Tessarin with FILE, if given, chosen as the input video.\n"
           u"Several files, or a folder, open the list window, which converts\n"
           u"those that need it one after another.\n\n"
           u"Options:\n"
           u"/?, --help    show this help\n"
           u"--version    show the version";
}

CommandLineOptions stop(int status, std::u16string message) {
    CommandLineOptions result;
    result.start = false;
    result.exitStatus = status;
    result.message = std::move(message);
    return result;
}

// Arguments as CommandLineToArgvW splits them, the rule that Explorer's and
// the C runtime's quoting follow.
std::vector<std::u16string> split(const wchar_t* commandLine) {
    std::vector<std::u16string> arguments;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &count);
    if (argv == nullptr) {
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    }
    LocalFree(argv);
    return arguments;
}

}  // namespace

CommandLineOptions parse_command_line_options(const wchar_t* commandLine) {
    const std::vector<std::u16string> arguments = split(commandLine);
    const std::u16string program =
        arguments.empty() ? u"tessarin.exe" : file_name_of_path(arguments.front());
    std::vector<std::u16string> files;
    bool options_ended = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::u16string& argument = arguments[i];
        // Either mark starts an option on Windows; "--" lets a name begin with one.
        const bool option = !options_ended && argument.size() > 1 &&
                            (argument.front() == u'-' || argument.front() == u'/');
        if (!option) {
            // "D:\" and "C:\films\" arrive as D:" and C:\films": the split reads
            // \" as a quote. No name holds a '"', so it was the backslash.
            std::u16string name = argument;
            if (!name.empty() && name.back() == u'"') {
                name.back() = u'\\';
            }
            files.push_back(std::move(name));
        } else if (argument == u"--") {
            options_ended = true;
        } else if (argument == u"/?" || argument == u"--help" || argument == u"-h") {
            return stop(0, usage(program));
        } else if (argument == u"--version") {
            return stop(0, u"Tessarin " TESSARIN_VERSION);
        } else {
            return stop(2, u"Unknown option '" + argument + u"'.\n\n" + usage(program));
        }
    }
    CommandLineOptions result;
    if (files.size() > 1 || (files.size() == 1 && names_a_folder(files.front()))) {
        result.list = absolute_paths(files);
    } else if (!files.empty()) {
        result.file = files.front();
    }
    return result;
}

}  // namespace tessarin
