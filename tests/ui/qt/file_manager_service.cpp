// A stand-in for the desktop's file manager: owns org.freedesktop.FileManager1 on the session
// bus and appends "<method> <uri> startup_id=<id>" for every item it is asked to show to the file
// named by its only argument. Prints "ready" once the name is owned.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>

namespace {

using namespace Qt::StringLiterals;

class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FileManager(QString log_path) : m_log_path(std::move(log_path)) {}

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startup_id) {
        Record(u"ShowItems"_s, uris, startup_id);
    }
    void ShowFolders(const QStringList& uris, const QString& startup_id) {
        Record(u"ShowFolders"_s, uris, startup_id);
    }
    void ShowItemProperties(const QStringList& uris, const QString& startup_id) {
        Record(u"ShowItemProperties"_s, uris, startup_id);
    }

private:
    // Written and closed before the reply leaves, so a caller that got the reply can read it.
    void Record(const QString& method, const QStringList& uris, const QString& startup_id) {
        QFile log(m_log_path);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "cannot open the log: %s\n", qPrintable(log.errorString()));
            return;
        }
        for (const QString& uri : uris) {
            log.write((method + u' ' + uri + u" startup_id="_s + startup_id + u'\n').toUtf8());
        }
    }

    QString m_log_path;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: file_manager_service LOG_FILE\n");
        return 2;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    FileManager manager(arguments.at(1));
    if (!bus.registerObject(u"/org/freedesktop/FileManager1"_s, &manager,
                            QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "cannot register the object: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    if (!bus.registerService(u"org.freedesktop.FileManager1"_s)) {
        std::fprintf(stderr, "cannot own the name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "file_manager_service.moc"
