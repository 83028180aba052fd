// Qt front end: names handed over by a drop or on the command line, kept as
// the bytes the system gave.
#include "given_file_qt.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <system_error>

#include "controls_qt.h"
#include "system_names.h"

namespace tessarin {
namespace {

// A local file URI's path from its percent-encoded bytes: QUrl::toLocalFile
// decodes them as UTF-8 and would lose a name that is no UTF-8.
std::u16string path_of_url(const QUrl& url) {
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    return name_from_bytes(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Only a file of this machine can be opened: another host, or no absolute
// path, gives nothing.
std::optional<std::u16string> local_path_of(const std::u16string& given) {
    const QString text = to_qstring(given);
    if (!text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        return given;
    }
    const QUrl url(text);
    const QString host = url.host();
    const std::u16string path = path_of_url(url);
    if (!url.isValid() || path.empty() || path.front() != u'/' ||
        !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

PathKind QtPathQuestions::kindOf(const std::u16string& path) const {
    const std::optional<std::u16string> local = local_path_of(path);
    if (!local || local->empty()) {
        return PathKind::Missing;
    }
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(filesystem_path(*local), error);
    if (error || !std::filesystem::exists(status)) {
        return PathKind::Missing;
    }
    return std::filesystem::is_directory(status) ? PathKind::Folder : PathKind::File;
}

std::u16string QtPathQuestions::absolutePath(const std::u16string& path) const {
    std::u16string local = local_path_of(path).value_or(path);
    if (local.empty() || local.front() != u'/') {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        local = (error ? std::u16string() : name_of_filesystem_path(current)) + u"/" + local;
    }
    // Cleaned unit by unit, which keeps a name's escaped bytes.
    return from_qstring(QDir::cleanPath(to_qstring(local)));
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
        const QString host = url.host();
        // As toLocalFile gives a file on another host.
        const std::u16string prefix =
            host.isEmpty() ? std::u16string() : u"//" + from_qstring(host);
        paths.push_back(prefix + path_of_url(url));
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
