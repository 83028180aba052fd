// Qt front end: names handed over by a drop or on the command line, read as Qt reads them.
#include "given_file_qt.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include "controls_qt.h"

namespace tessarin {
namespace {

// Only a file of this machine can be opened: another host, or no absolute
// path, gives nothing.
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

PathKind QtPathQuestions::kindOf(const std::u16string& path) const {
    const std::optional<QString> local = local_path_of(to_qstring(path));
    if (!local || local->isEmpty()) {
        return PathKind::Missing;
    }
    const QFileInfo info(*local);
    if (!info.exists()) {
        return PathKind::Missing;
    }
    return info.isDir() ? PathKind::Folder : PathKind::File;
}

std::u16string QtPathQuestions::absolutePath(const std::u16string& path) const {
    const QString given = to_qstring(path);
    return from_qstring(
        QDir::cleanPath(QFileInfo(local_path_of(given).value_or(given)).absoluteFilePath()));
}

std::vector<std::u16string> dropped_paths(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    std::vector<std::u16string> paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        paths.push_back(from_qstring(url.toLocalFile()));
    }
    return paths;
}

QStringList absolute_paths(const QStringList& paths) {
    const QtPathQuestions questions;
    QStringList absolute;
    for (const QString& path : paths) {
        absolute.append(to_qstring(questions.absolutePath(from_qstring(path))));
    }
    return absolute;
}

}  // namespace tessarin
