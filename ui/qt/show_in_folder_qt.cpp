// Qt front end: show_in_folder.h through the file manager's bus interface.
#include "show_in_folder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tessarin {
namespace {

using namespace Qt::StringLiterals;

// Runs on the UI thread, so a file manager that hangs must not freeze the window for long.
constexpr int kCallTimeoutMs = 5000;

// Returns whether a file manager on the session bus accepted the request.
bool AskFileManager(const QString& absolute_path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
        u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    const QStringList uris{QUrl::fromLocalFile(absolute_path).toString(QUrl::FullyEncoded)};
    call << uris << QString();
    // A blocking call needs no running event loop on this thread.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

void ShowInFolder(std::u16string_view path) {
    const QFileInfo info(QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size())));
    // A dangling symlink is still an item the user can see and select.
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    if (!AskFileManager(info.absoluteFilePath())) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
    }
}

}  // namespace tessarin
