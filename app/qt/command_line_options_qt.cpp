// Linux program: reading Tessarin's own command line with Qt's parser.
#include "command_line_options_qt.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace tessarin {
namespace {

QString version_text() {
    return QStringLiteral("Tessarin " TESSARIN_VERSION);
}

}  // namespace

CommandLineOptions parse_command_line_options(const QStringList& arguments) {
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
        result.standardError = QStringLiteral("%1: %2\n").arg(program, parser.errorText()) + usage;
        return result;
    }
    // --help-all comes with the help option; Qt's own options are in the manual page.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.start = false;
        // Qt names the program by its whole path; the usage line reads better without.
        result.standardOutput = parser.helpText();
        if (!arguments.isEmpty()) {
            result.standardOutput.replace(QStringLiteral("Usage: ") + arguments.first(),
                                          QStringLiteral("Usage: ") + program);
        }
        return result;
    }
    if (parser.isSet(version)) {
        result.start = false;
        result.standardOutput = version_text() + QLatin1Char('\n');
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1 || (files.size() == 1 && QFileInfo(files.first()).isDir())) {
        result.list = files;
        return result;
    }
    if (!files.isEmpty()) {
        result.file = files.first();
    }
    return result;
}

}  // namespace tessarin
