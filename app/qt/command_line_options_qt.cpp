// Linux program: reading Tessarin's own command line with Qt's parser.
#include "command_line_options_qt.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

namespace tessarin {
namespace {

QString version_text() {
    return QStringLiteral("Tessarin " TESSARIN_VERSION);
}

// The options QApplication and its X11 platform take out of the command line
// (one dash or two), read here before there is any QApplication.
constexpr const char* kQtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "style",           "stylesheet",         "display",       "name",
    "visual",          "geometry",           "title",         "icon"};
constexpr const char* kQtOptionsAlone[] = {"reverse", "testability", "widgetcount",
                                           "nograb",  "dograb",      "sync"};
// Matched as prefixes, with the value in the same argument. "stylesheet=" needs its own entry,
// since "style=" does not match it.
constexpr const char* kQtOptionsJoined[] = {"style=", "stylesheet=", "qmljsdebugger="};

// Drops what QApplication will take for itself, so that QCommandLineParser does not report it as
// unknown. From "tessarin -style fusion --help a.mkv" the option and its value go, and "tessarin
// --help a.mkv" is left.
QStringList without_qt_options(const QStringList& arguments) {
    auto is_one_of = [](const QString& name, const auto& list) {
        for (const char* option : list) {
            if (name == QLatin1String(option)) {
                return true;
            }
        }
        return false;
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The program's name comes first and stays even if it starts with a dash. Plain names and
        // "--" pass through for the parser to judge.
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            kept.append(argument);
            continue;
        }
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (is_one_of(name, kQtOptionsWithValue)) {
            // Steps over the value as well, which would otherwise be left behind as a file to
            // open. When the value is missing, the index passes the end and the loop stops.
            ++i;
        } else if (!is_one_of(name, kQtOptionsAlone) &&
                   !std::any_of(std::begin(kQtOptionsJoined), std::end(kQtOptionsJoined),
                                [&](const char* prefix) {
                                    return name.startsWith(QLatin1String(prefix));
                                })) {
            kept.append(argument);
        }
    }
    return kept;
}

}  // namespace

// The first outcome that applies wins: a parse error, then help, then version, then files. So
// "--bogus --help" ends with status 2 and the usage text instead of the help.
CommandLineOptions parse_command_line_options(const QStringList& givenArguments) {
    const QStringList arguments = without_qt_options(givenArguments);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Re-encodes the AC3 audio of a movie so that the Mirelo player can play "
                       "it; every other stream is copied."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("The video to open, as Browse would choose it; several videos or a "
                       "folder open the list of many files."),
        QStringLiteral("[FILE...]"));

    const QString program =
        arguments.isEmpty() ? QStringLiteral("tessarin") : QFileInfo(arguments.first()).fileName();
    const QString usage =
        QStringLiteral("Usage: %1 [options] [FILE...]\nTry '%1 --help' for more.\n").arg(program);
    CommandLineOptions result;
    if (!parser.parse(arguments)) {
        result.start = false;
        result.exitStatus = 2;
        // arg with two strings fills both places in one pass, so a "%2" inside the program's name
        // is not replaced by the error text.
        result.standardError = QStringLiteral("%1: %2\n").arg(program, parser.errorText()) + usage;
        return result;
    }
    // --help-all comes with the help option; Qt's own options are in the manual page.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.start = false;
        // Without an application Qt cannot name the program in the usage line.
        const QString help = parser.helpText();
        result.standardOutput = QStringLiteral("Usage: %1 [options] [FILE...]").arg(program) +
                                help.mid(help.indexOf(QLatin1Char('\n')));
        return result;
    }
    if (parser.isSet(version)) {
        result.start = false;
        result.standardOutput = version_text() + QLatin1Char('\n');
        return result;
    }
    const QStringList files = parser.positionalArguments();
    // A single path counts as a folder only if it exists as one; a name that leads nowhere goes on
    // as a file.
    if (files.size() > 1 || (files.size() == 1 && QFileInfo(files.first()).isDir())) {
        result.list = files;
        return result;
    }
    // Left unset without a file, so that the caller can tell a plain start from a given name.
    if (!files.isEmpty()) {
        result.file = files.first();
    }
    return result;
}

}  // namespace tessarin
