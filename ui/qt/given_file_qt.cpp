// Qt front end: a file handed over by a drop or on the command line.
#include "given_file_qt.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "controls_qt.h"

namespace tessarin {
namespace {

bool names_a_file(const QFileInfo& info) {
    return info.exists() && !info.isDir();
}

std::u16string cannot_open_message(const QString& path) {
    return from_qstring(path) + u" cannot be opened. Please choose a video file.";
}

// File managers and browsers hand over file:// URIs. Only a file of this
// machine can be opened: another host, or no absolute path, gives nothing.
std::optional<QString> local_path_of(const QString& given) {
    if (!given.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        return given;
    }
    const QUrl url(given);
    const QString host = url.host();
    const QString path = url.path(QUrl::FullyDecoded);
    if (!url.isValid() || !QDir::isAbsolutePath(path) ||
        !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

void open_given_file(CTessarinDlg& dlg, Prompts& prompts, const QString& given) {
    const std::optional<QString> path = local_path_of(given);
    const QFileInfo info(path.value_or(QString()));
    if (!path || !names_a_file(info)) {
        prompts.messageBox(cannot_open_message(given), MessageBoxKind::Ok);
        return;
    }
    // The output is proposed beside the input, so the input must be absolute.
    dlg.ChooseInput(from_qstring(QDir::cleanPath(info.absoluteFilePath())));
}

QStringList absolute_paths(const QStringList& paths) {
    QStringList absolute;
    for (const QString& path : paths) {
        absolute.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }
    return absolute;
}

std::optional<QStringList> dropped_list(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || !QFileInfo::exists(url.toLocalFile())) {
            return std::nullopt;
        }
        paths.append(url.toLocalFile());
    }
    if (paths.isEmpty() || (paths.size() == 1 && !QFileInfo(paths.first()).isDir())) {
        return std::nullopt;
    }
    return absolute_paths(paths);
}

std::optional<QString> dropped_file(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        return std::nullopt;
    }
    const QFileInfo info(urls.first().toLocalFile());
    if (!names_a_file(info)) {
        return std::nullopt;
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

}  // namespace tessarin
