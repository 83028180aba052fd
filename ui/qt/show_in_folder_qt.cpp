// Qt front end: show_in_folder.h through the file manager's bus interface.
#include "show_in_folder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "system_names.h"

namespace tessarin {
namespace {

using namespace Qt::StringLiterals;

// Runs on the UI thread, so a file manager that hangs must not freeze the window for long.
constexpr int kCallTimeoutMs = 5000;

// A file URI from the name's own bytes, percent-encoded: Qt's file names are
// UTF-8 only and would lose a name that is no UTF-8.
QUrl file_url(const std::filesystem::path& path) {
    const std::string bytes = bytes_of_name(name_of_filesystem_path(path));
    return QUrl::fromEncoded("file://" +
                             QByteArray::fromStdString(bytes).toPercentEncoding("!$&'()*+,;=:@/"));
}

// Returns whether a file manager on the session bus accepted the request.
bool AskFileManager(const QUrl& uri) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
        u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    const QStringList uris{uri.toString(QUrl::FullyEncoded)};
    call << uris << QString();
    // A blocking call needs no running event loop on this thread.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

void ShowInFolder(std::u16string_view path) {
    std::error_code error;
    const std::filesystem::path file =
        std::filesystem::absolute(filesystem_path(path), error).lexically_normal();
    // A dangling symlink is still an item the user can see and select.
    if (error || !std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        return;
    }
    if (!AskFileManager(file_url(file))) {
        QDesktopServices::openUrl(file_url(file.parent_path()));
    }
}

}  // namespace tessarin
