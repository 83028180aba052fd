// Linux program: what Tessarin's command line asks for.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tessarin {

// What Tessarin's own command line asks for: start, perhaps with a file to
// open, or print something and end with a status, without any window.
struct CommandLineOptions {
    bool start = true;
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
    std::optional<QString> file;
    // Several paths, or one folder: the list window instead of the main one.
    QStringList list;
};

// arguments: the whole command line, program first. Qt's own options are
// left to QApplication. Needs no QApplication, so that help, version and
// usage errors are answered without a display.
CommandLineOptions parse_command_line_options(const QStringList& arguments);

}  // namespace tessarin
