/*
 * Checks ShowInFolder against a live session bus, with a helper process in the role of the file
 * manager. Tests that want a file manager call StartService first, then make a file, show it and
 * read the helper's log back through LoggedLines. When nobody owns the bus name, the request goes
 * through QDesktopServices instead, where UrlRecorder catches it. The bus name is shared between
 * tests, so TearDown stops the helper and waits until the name is free.
 */
#include "show_in_folder.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <fstream>
#include <string_view>

#include "utf16.h"

namespace tessarin {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kServiceName = u"org.freedesktop.FileManager1"_s;

// Catches what would otherwise reach the real desktop through QDesktopServices.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> m_urls;

public Q_SLOTS:
    // setUrlHandler finds this by the name "Open" through the meta-object, so it has to stay a
    // slot with that name.
    void Open(const QUrl& url) { m_urls.append(url); }
};

// The URI of a local path, percent-encoded by hand so the check does not lean on QUrl.
QString FileUri(const QString& path) {
    // Characters kept besides letters and digits. '/' is among them so separators survive; space,
    // '#' and '%' are not, so they are escaped.
    static constexpr std::string_view kKept = "-._~!$&'()*+,;=:@/";
    QString uri = u"file://"_s;
    for (const char byte : path.toUtf8()) {
        // A signed char would widen to a negative int and print as FFFFFFC3. With the cast, the
        // two UTF-8 bytes of 'É' become %C3%89.
        const auto c = static_cast<unsigned char>(byte);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || kKept.find(byte) != std::string_view::npos;
        uri += kept ? QString(QLatin1Char(byte)) : QString::asprintf("%%%02X", c);
    }
    return uri;
}

bool NameOwned() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kServiceName);
}

// Polls every 20 ms for up to 30 seconds, and returns at once if the name is already in the wanted
// state. The bus may release a name slightly after its owner has exited, so a single look would
// not be enough.
bool WaitForNameOwned(bool owned) {
    const QDeadlineTimer deadline(30s);
    while (NameOwned() != owned) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// The assertion leaves only this helper; the calling test carries on after a failure.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
}

class ShowInFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "run the test under dbus-run-session";
        QDesktopServices::setUrlHandler(u"file"_s, &m_recorder, "Open");
    }

    void TearDown() override {
        // The handler table is process-wide and points at m_recorder, which is destroyed with the
        // fixture, so the entry has to go first.
        QDesktopServices::unsetUrlHandler(u"file"_s);
        // Tests that never started the helper skip this.
        if (m_service.state() != QProcess::NotRunning) {
            m_service.terminate();
            m_service.waitForFinished(30000);
        }
        // Later tests may share this bus and expect the name to be free.
        EXPECT_TRUE(WaitForNameOwned(false));
    }

    void StartService() {
        m_service.start(QStringLiteral(TESSARIN_FILE_MANAGER_SERVICE), {LogPath()});
        const QDeadlineTimer deadline(30s);
        QByteArray output;
        // Output is collected because "ready" may arrive in pieces. A helper that exits early ends
        // the wait with its error text instead of using up the 30 seconds.
        while (!output.contains("ready\n") && !deadline.hasExpired()) {
            m_service.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
            output += m_service.readAllStandardOutput();
            ASSERT_EQ(m_service.state(), QProcess::Running)
                << m_service.readAllStandardError().toStdString();
        }
        ASSERT_TRUE(output.contains("ready\n"));
        ASSERT_TRUE(NameOwned());
    }

    QString LogPath() const { return m_dir.filePath(u"shown.log"_s); }

    // A log that does not exist gives an empty list, the same as one with no entries. Skipping
    // empty parts drops the piece after the last newline.
    QStringList LoggedLines() const {
        QFile log(LogPath());
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    static void Show(const QString& path) { ShowInFolder(path.toStdU16String()); }

    QTemporaryDir m_dir;
    QProcess m_service;
    UrlRecorder m_recorder;
};

TEST_F(ShowInFolderTest, AsksTheFileManagerToSelectTheFileByItsEncodedUri) {
    StartService();
    const QString name = u"Été #2 100% à Nice.mkv"_s;
    const QString path = m_dir.filePath(name);
    Touch(path);

    Show(path);

    // The file name is spelled out in escaped form and only the folder goes through FileUri. The
    // log is read without waiting, which relies on ShowInFolder returning only after the helper
    // has answered.
    const QString expected = u"ShowItems "_s + FileUri(m_dir.path()) +
                             u"/%C3%89t%C3%A9%20%232%20100%25%20%C3%A0%20Nice.mkv startup_id="_s;
    EXPECT_EQ(LoggedLines(), QStringList{expected});
    EXPECT_TRUE(m_recorder.m_urls.isEmpty());
}

// A name that is no UTF-8 is asked for by its own bytes, percent-encoded.
TEST_F(ShowInFolderTest, ANameThatIsNoUtf8IsAskedForByItsBytes) {
    StartService();
    const std::string path = m_dir.path().toStdString() + "/Caf\xE9 #1.mkv";
    std::ofstream(path) << "x";

    ShowInFolder(tessarin::utf16_from_system_bytes(path));

    // The lone byte must appear as %E9, not as %C3%A9, which would be the UTF-8 form of the
    // letter.
    EXPECT_EQ(LoggedLines(), QStringList{u"ShowItems "_s + FileUri(m_dir.path()) +
                                         u"/Caf%E9%20%231.mkv startup_id="_s});
    EXPECT_TRUE(m_recorder.m_urls.isEmpty());
}

TEST_F(ShowInFolderTest, IgnoresAMissingPathButShowsADanglingLink) {
    StartService();
    const QString path = m_dir.filePath(u"gone #1.mkv"_s);

    Show(path);
    // The link exists even though what it points to does not.
    ASSERT_TRUE(QFile::link(m_dir.filePath(u"nowhere.mkv"_s), path));
    // The link itself is asked for: the logged URI names gone #1.mkv, not its target nowhere.mkv.
    Show(path);

    // Calls arrive in order, so one line proves the first call sent nothing.
    EXPECT_EQ(LoggedLines(), QStringList{u"ShowItems "_s + FileUri(m_dir.path()) +
                                         u"/gone%20%231.mkv startup_id="_s});
    EXPECT_TRUE(m_recorder.m_urls.isEmpty());
}

TEST_F(ShowInFolderTest, OpensTheFolderWhenNoFileManagerIsOnTheBus) {
    // The fallback is reached only while nobody owns the name.
    ASSERT_TRUE(WaitForNameOwned(false));
    const QString folder = m_dir.filePath(u"out dir"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u"/movie.mkv"_s;
    Touch(path);

    Show(path);

    // Asserted first because front() on an empty list is undefined. The address must be the
    // folder's, ending in out%20dir, not the file's.
    ASSERT_EQ(m_recorder.m_urls.size(), 1);
    EXPECT_EQ(m_recorder.m_urls.front().toString(QUrl::FullyEncoded), FileUri(folder));
    EXPECT_FALSE(QFile::exists(LogPath()));
}

}  // namespace
}  // namespace tessarin

int main(int argc, char* argv[]) {
    ::testing::InitGoogleTest(&argc, argv);
    // Has to happen before QGuiApplication is built, since its constructor loads the platform
    // plugin. A value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "show_in_folder_test.moc"
