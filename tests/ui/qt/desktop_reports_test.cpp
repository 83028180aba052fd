// What the desktop hears of runs in the real window: notifications and
// launcher progress, received by stand-in services on a private session bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QVariantMap>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "batch_window_qt.h"
#include "job_reports_qt.h"
#include "main_window_qt.h"
#include "media_fixture.h"
#include "scripted_prompts.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

using namespace Qt::StringLiterals;

struct Notification {
    QString appName, icon, summary, body, desktopEntry;
};
// One Update signal from the bus. The progress is a fraction from 0.0 to 1.0, not a percent.
struct LauncherUpdate {
    QString uri;
    double progress;
    bool visible;
};

// Owns org.freedesktop.Notifications and listens for launcher updates, on a
// connection of its own, as a desktop shell would.
class DesktopStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The named connection is separate from the session bus connection the program uses, so
    // messages really cross the bus. Without serveNotifications this object does not claim the
    // notification name, but it still hears launcher updates.
    explicit DesktopStandIn(bool serveNotifications)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"desktop"_s)) {
        if (serveNotifications) {
            // The object is registered before the name is claimed, so whoever finds the service on
            // the bus also finds the object that answers for it.
            m_bus.registerObject(u"/org/freedesktop/Notifications"_s, this,
                                 QDBusConnection::ExportAllSlots);
            m_bus.registerService(u"org.freedesktop.Notifications"_s);
        }
        // The empty service and path match any sender. The SLOT text must agree with the parameter
        // types of Update below, as Qt matches it by name at run time and the compiler does not
        // check it.
        m_bus.connect(QString(), QString(), u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s,
                      this, SLOT(Update(QString, QVariantMap)));
    }
    ~DesktopStandIn() override {
        m_bus.unregisterService(u"org.freedesktop.Notifications"_s);
        QDBusConnection::disconnectFromBus(u"desktop"_s);
    }

    std::vector<Notification> notifications;
    std::vector<LauncherUpdate> updates;

public Q_SLOTS:
    // Exported to the bus as a slot, so its name and parameter types form the D-Bus method's
    // signature and must stay as they are. The count after adding serves as the id: the first
    // notification gets 1, never 0, which the protocol does not allow.
    uint Notify(const QString& app_name, uint, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        notifications.push_back(
            {app_name, app_icon, summary, body, hints.value(u"desktop-entry"_s).toString()});
        return static_cast<uint>(notifications.size());
    }
    // A property missing from the signal reads as 0.0 or false, so an update that omits
    // progress-visible counts as hidden.
    void Update(const QString& uri, const QVariantMap& properties) {
        updates.push_back({uri, properties.value(u"progress"_s).toDouble(),
                           properties.value(u"progress-visible"_s).toBool()});
    }

private:
    QDBusConnection m_bus;
};

constexpr char16_t kFailure[] =
    u"An error occurs while transcoding this video. \nPlease check the input/output path, or "
    u"select other audio codec and try again.";

// Wires a real main window to DesktopJobReports and records each job message passing through. The
// order of the members matters: the prompts, the message list and the progress hook come before
// the reports and the window that use them, so they are destroyed after them.
class DesktopReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so without a session bus
        // the tests stop here with a hint rather than wait in pump.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        m_reports.attach(m_window);
        m_window.queue().bindToCurrentThread();
        m_window.logic().OnInitDialog();
        m_folder = testing::make_temp_folder("reports");
        // The fakes are the default for each test; those that need real conversions set another
        // transcoder path after this.
        set_transcoder_path(utf16_from_utf8(TESSARIN_FAKE_TRANSCODER));
        set_prober_path(utf16_from_utf8(TESSARIN_FAKE_PROBER));
    }
    // The steps live in the environment of the whole process, so they are removed before the next
    // test starts.
    void TearDown() override { unsetenv("FAKE_TRANSCODER_STEPS"); }

    void pump(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            // Past two minutes this records a fatal failure and leaves pump, but not the test that
            // called it.
            ASSERT_LT(timer.elapsed(), 120000) << "never got there";
        }
    }
    // Lets messages already on the bus arrive.
    void settle() {
        QElapsedTimer timer;
        timer.start();
        // Used to show that nothing more arrives. Absence gives no event to wait for, so the loop
        // simply runs for half a second.
        while (timer.elapsed() < 500) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    // Runs the fake transcoder with steps, answering the final question with No.
    void run(const std::string& steps) {
        // Set before the run starts, since a child process takes its copy of the environment when
        // it is launched.
        setenv("FAKE_TRANSCODER_STEPS", steps.c_str(), 1);
        const std::string input = m_folder + "/film.mkv";
        // One byte is enough: the fake prober and transcoder stand in for the programs that would
        // need a real movie.
        std::ofstream(input) << "x";
        // Removes the output of an earlier run, as several tests call run more than once with the
        // same input name.
        std::filesystem::remove(m_folder + "/[Mirelo]film.mkv");
        // Cleared before starting, or the wait below could end at once on the finish message of
        // the run before.
        m_messages.clear();
        m_window.logic().ChooseInput(utf16_from_utf8(input));
        m_window.logic().OnTranscode();
        pump([this] { return !m_messages.empty() && m_messages.back() == WM_JOB_FINISHED; });
    }

    // Whether a run counts as seen depends on the active window, and activation arrives through
    // the event loop, so both branches wait until Qt reports the new state.
    void activate(bool active) {
        if (active) {
            m_window.show();
            m_window.activateWindow();
            pump([this] { return QApplication::activeWindow() == &m_window; });
        } else {
            m_window.hide();
            pump([] { return QApplication::activeWindow() == nullptr; });
        }
    }

    testing::ScriptedPrompts m_prompts;
    std::vector<unsigned> m_messages;
    std::function<void()> m_onFirstProgress;
    DesktopJobReports m_reports{[this](unsigned message) {
        m_messages.push_back(message);
        if (message == WM_JOB_PROGRESS) {
            // The hook is emptied before it is called, so it runs once, at the first progress
            // message, even if the action leads to more messages.
            if (auto action = std::exchange(m_onFirstProgress, nullptr))
                action();
        }
    }};
    MainWindowQt m_window{&m_prompts};
    std::string m_folder;
};

TEST_F(DesktopReportsTest, ARunThatEndsUnseenIsNotifiedByOutcome) {
    DesktopStandIn desktop(true);
    // A finished and a failed run each notify and show a box; exit 3, a stopped run, does neither.
    // The failure text is split at its line break: the first sentence becomes the summary, without
    // its trailing space, and the rest the body.
    const struct {
        const char* steps;
        const char16_t* box;  // what the window itself shows
        const char* summary;  // nullptr: no notification
        QString body;
    } cases[] = {
        // The stand-in prober then reads the output as it read the input.
        {"exit|0", u"Transcoding complete!", "Transcoding complete", u"[Mirelo]film.mkv"_s},
        {"exit|7", kFailure, "An error occurs while transcoding this video.",
         u"Please check the input/output path, or select other audio codec and try again."_s},
        {"exit|3", nullptr, nullptr, {}},
    };
    activate(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // Both lists are cleared for each case, so the counts below belong to one run only.
        desktop.notifications.clear();
        m_prompts.messages.clear();
        run(c.steps);
        if (c.summary == nullptr) {
            settle();
            EXPECT_TRUE(desktop.notifications.empty());
            EXPECT_TRUE(m_prompts.messages.empty());
            continue;
        }
        // The first wait catches the notification, the second gives a surplus one time to arrive;
        // only then does a size of 1 mean exactly one.
        pump([&] { return !desktop.notifications.empty(); });
        settle();
        ASSERT_EQ(desktop.notifications.size(), 1u);
        const Notification& sent = desktop.notifications[0];
        EXPECT_EQ(sent.appName, u"Tessarin"_s);
        EXPECT_EQ(sent.icon, u"io.github.tessarin.Tessarin"_s);
        EXPECT_EQ(sent.desktopEntry, u"io.github.tessarin.Tessarin"_s);
        EXPECT_EQ(sent.summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(sent.body, c.body);
        // The window still says it too.
        ASSERT_EQ(m_prompts.messages.size(), 1u);
        // Only the start of the message is compared, so the box may say more after the expected
        // words.
        EXPECT_EQ(m_prompts.messages[0].text.substr(0, std::u16string_view(c.box).size()), c.box);
    }
}

// The input chosen during the run is for the next one.
TEST_F(DesktopReportsTest, TheNotificationNamesTheFileTheRunWrote) {
    DesktopStandIn desktop(true);
    activate(false);
    // The real ffmpeg replaces the fake so that the run reports progress while it works, which is
    // when the hook below changes the input.
    set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
    testing::make_clip(m_folder + "/long.mkv", "ac3", 2);
    std::ofstream(m_folder + "/my clip.mkv") << "x";
    m_window.logic().ChooseInput(utf16_from_utf8(m_folder + "/long.mkv"));
    // Switches the input to "my clip.mkv" in the middle of the run. A notification worded from the
    // window's current input would name that file instead of the output of long.mkv.
    m_onFirstProgress = [this] {
        m_window.logic().ChooseInput(utf16_from_utf8(m_folder + "/my clip.mkv"));
    };
    m_window.logic().OnTranscode();
    pump([this] { return !m_messages.empty() && m_messages.back() == WM_JOB_FINISHED; });
    // The finish message comes from inside the program, while the notification still has to cross
    // the bus, so it needs its own wait.
    pump([&] { return !desktop.notifications.empty(); });
    EXPECT_EQ(desktop.notifications[0].summary, u"Transcoding complete"_s);
    EXPECT_EQ(desktop.notifications[0].body, u"[Mirelo]long.mkv"_s);
}

TEST_F(DesktopReportsTest, ARunSeenInTheActiveWindowIsNotNotified) {
    DesktopStandIn desktop(true);
    activate(true);
    run("exit|0");
    run("exit|7");
    // Waits before checking for none, so that a late notification would be caught. The two boxes
    // show that both runs did end with a message.
    settle();
    EXPECT_TRUE(desktop.notifications.empty());
    EXPECT_EQ(m_prompts.messages.size(), 2u);
    m_window.hide();
}

TEST_F(DesktopReportsTest, WithoutANotificationServiceTheRunEndsAsUsual) {
    DesktopStandIn desktop(false);
    activate(false);
    run("exit|7");
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_EQ(m_prompts.messages[0].text, kFailure);
}

TEST_F(DesktopReportsTest, TheLauncherFollowsTheRunAndHidesItAtTheEnd) {
    DesktopStandIn desktop(false);
    // The Duration line gives the total that each later time is measured against: 10.50 of 20 s is
    // 52.5 %.
    std::string steps = "err|  Duration: 00:00:20.00, start: 0.0\n";
    const int lines = 40;
    // Builds 40 progress lines, two for each of 20 seconds, with a sleep before each so that they
    // arrive over time and not in one burst.
    for (int second = 1; second <= lines / 2; ++second) {
        for (const char* half : {"00", "50"}) {
            steps +=
                "|sleep|25|out|frame= 1 fps= 30 time=00:00:" + std::string(second < 10 ? "0" : "") +
                std::to_string(second - 1) + "." + half + "\r";
        }
    }
    QElapsedTimer timer;
    timer.start();
    run(steps + "|out|frame= 1 fps= 30 time=00:00:20.00\r");
    // Taken before the waits below, so that their time does not loosen the limit on the number of
    // updates.
    const qint64 elapsed = timer.elapsed();
    pump([&] { return !desktop.updates.empty() && !desktop.updates.back().visible; });
    settle();

    ASSERT_GE(desktop.updates.size(), 2u);
    double previous = -1;
    // Stops one short of the end, because the last update is the one that hides the bar and is
    // checked by itself. Starting from -1 lets the first progress be 0.
    for (std::size_t i = 0; i + 1 < desktop.updates.size(); ++i) {
        const LauncherUpdate& update = desktop.updates[i];
        EXPECT_EQ(update.uri, u"application://io.github.tessarin.Tessarin.desktop"_s);
        EXPECT_TRUE(update.visible) << i;
        EXPECT_GE(update.progress, previous) << i;
        EXPECT_LE(update.progress, 1.0);
        previous = update.progress;
    }
    EXPECT_EQ(desktop.updates.front().progress, 0.0);
    EXPECT_EQ(desktop.updates.back().progress, 1.0);
    EXPECT_FALSE(desktop.updates.back().visible);
    // At most one update per interval, whatever the pace of the lines.
    EXPECT_LE(desktop.updates.size(),
              static_cast<std::size_t>(elapsed / DesktopJobReports::kProgressIntervalMs + 3));
    // Fewer updates than lines shows that lines close together were merged, even on a machine slow
    // enough for the limit by time to allow more.
    EXPECT_LT(desktop.updates.size(), static_cast<std::size_t>(lines));

    // A stopped run hides it too.
    desktop.updates.clear();
    // No Duration line this time, so the total is unknown. The list was cleared first, so the wait
    // needs a new hiding update from this run.
    run("out|frame= 1 fps= 30 time=00:00:01.00\r|exit|3");
    pump([&] { return !desktop.updates.empty() && !desktop.updates.back().visible; });
}

// A list of movies is one launcher bar from its first file to its last and
// one notification at its end, not one per file.
TEST_F(DesktopReportsTest, AListIsOneLauncherBarAndOneNotification) {
    DesktopStandIn desktop(true);
    activate(false);
    set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
    for (const char* name : {"/one.mkv", "/two.mkv", "/three.mkv"})
        testing::make_clip(m_folder + name, "ac3", 1);
    std::vector<std::u16string> asked;
    // Records the question and answers with the last button, whatever their number: with two
    // buttons that is index 1.
    BatchWindowQt list([&](std::u16string_view text, const std::vector<std::u16string>& buttons) {
        asked.emplace_back(text);
        return static_cast<int>(buttons.size()) - 1;
    });
    list.open({utf16_from_utf8(m_folder)});
    pump([&] { return !list.logic().isReading(); });
    list.logic().OnConvert();
    pump([&] { return !list.logic().isRunning(); });
    pump([&] { return !desktop.notifications.empty(); });
    settle();

    // Three files were converted, so a notification for each would give 3 here. The settle above
    // left time for extra ones to arrive.
    ASSERT_EQ(desktop.notifications.size(), 1u);
    EXPECT_EQ(desktop.notifications[0].body,
              u"3 converted, 0 skipped, 0 could not be read, 0 failed"_s);
    EXPECT_EQ(asked, std::vector<std::u16string>{
                         u"3 converted, 0 skipped, 0 could not be read, 0 failed"});
    ASSERT_GE(desktop.updates.size(), 2u);
    EXPECT_EQ(desktop.updates.front().progress, 0.0);
    // The progress may never fall. A bar for each file would drop back to 0 at the second movie
    // and fail here, while one bar over the list keeps rising.
    double previous = 0;
    for (std::size_t i = 0; i + 1 < desktop.updates.size(); ++i) {
        EXPECT_TRUE(desktop.updates[i].visible) << i;
        EXPECT_GE(desktop.updates[i].progress, previous) << i;
        previous = desktop.updates[i].progress;
    }
    EXPECT_EQ(desktop.updates.back().progress, 1.0);
    EXPECT_FALSE(desktop.updates.back().visible);
}

}  // namespace
}  // namespace tessarin

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set by the caller. This must come before
    // QApplication, which reads the variable when it is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The tests need their own main because the fixture holds widgets, and Qt requires a
    // QApplication to exist before any widget is made.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "desktop_reports_test.moc"
