// Names handed to the real Qt window from outside, as Qt hands them over: a
// drag's URLs, and the program's argument (a path or a file:// URI). Where
// each goes, the window logic's tests say.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "given_file_qt.h"
#include "media_fixture.h"
#include "utf16.h"
#include "window_fixture.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;
using namespace Qt::StringLiterals;

// Hands names to the real main window in the two ways they come from outside, drag events and the
// dialog's OpenGivenPaths, and checks what the fields, prompts and list opener then hold. SetUp
// gives each test a temporary folder with movie.VOB, second.mkv and an empty films folder, on top
// of the base fixture's initialised dialog. drop() plays the desktop's part by sending enter, move
// and drop events in that order. Tests read the outcome through the base class's text() and the
// scripted prompts, and empty a field before reusing it so that an earlier result cannot pass for
// a new one.
class GivenFileTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // path() and touch() build on m_folder, so it has to be set before the files are made.
        m_folder = make_temp_folder("given");
        std::filesystem::create_directory(m_folder + "/films");
        touch("movie.VOB");
        touch("second.mkv");
    }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    // The temporary stream closes at the end of the statement, so the one-byte file is complete
    // when this returns. A failed write is not reported here.
    void touch(const std::string& name) const { std::ofstream(path(name)) << "x"; }

    // Drags urls over the window and drops them; true when the window took them.
    bool drop(const QList<QUrl>& urls) {
        // The events keep only a pointer to this data, so it has to outlive all three sendEvent
        // calls.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&m_window, &enter);
        QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_window, &move);
        // The window must give the same answer while the drag moves as it gave on entry.
        EXPECT_EQ(move.isAccepted(), enter.isAccepted());
        // A refused drag never gets as far as a drop, so none is sent. A false result therefore
        // means refused on entry or at the drop itself.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_window, &dropped);
        return dropped.isAccepted();
    }
    // Takes a full path, as path() returns it, not a bare file name.
    static QUrl file(const std::string& name) {
        return QUrl::fromLocalFile(QString::fromStdString(name));
    }

    std::string m_folder;
};

TEST_F(GivenFileTest, OneDroppedFileIsChosenAsBrowseWouldChooseIt) {
    // Qt offers drags only to widgets that accept drops. Checking this first tells a window not
    // set up for them from one that refused this file.
    ASSERT_TRUE(m_window.acceptDrops());
    ASSERT_TRUE(drop({file(path("movie.VOB"))}));
    EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path("movie.VOB")));
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), utf16_from_utf8(path("[Mirelo]movie.VOB")));
    EXPECT_EQ(text(IDC_AUDIO_CODEC), u"MP2");
    EXPECT_TRUE(enabled(IDC_BROWSE_OUTPUT));
    EXPECT_TRUE(enabled(IDC_TRANSCODE));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(GivenFileTest, OtherDropsAreRefusedAndChangeNothing) {
    // An accepted file comes first so the fields hold known values; after each refusal they must
    // still show second.mkv, its output name and VORBIS.
    ASSERT_TRUE(drop({file(path("second.mkv"))}));
    const struct {
        const char* what;
        QList<QUrl> urls;
    } cases[] = {
        {"a missing file", {file(path("gone.mkv"))}},
        {"a web address", {QUrl(QStringLiteral("https://example.org/movie.mkv"))}},
        {"no address", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(drop(c.urls));
        EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path("second.mkv")));
        EXPECT_EQ(text(IDC_OUTPUT_VIDEO), utf16_from_utf8(path("[Mirelo]second.mkv")));
        EXPECT_EQ(text(IDC_AUDIO_CODEC), u"VORBIS");
    }
    // dropped_paths is asked directly here. Plain text yields nothing, even when it spells the
    // path of an existing file.
    QMimeData text_only;
    text_only.setText(QString::fromStdString(path("movie.VOB")));
    EXPECT_TRUE(dropped_paths(&text_only).empty());
    // One web address empties the whole result; the local file beside it is not taken alone.
    QMimeData mixed;
    mixed.setUrls({file(path("movie.VOB")), QUrl(QStringLiteral("https://example.org/a.mkv"))});
    EXPECT_TRUE(dropped_paths(&mixed).empty());
}

TEST_F(GivenFileTest, SeveralFilesOrAFolderDroppedOpenTheListAndLeaveTheWindowAlone) {
    ASSERT_TRUE(drop({file(path("second.mkv"))}));
    std::vector<QStringList> opened;
    // The opener refers to a local of this test, so it may only be called while the body runs.
    m_window.setListOpener([&](const QStringList& paths) { opened.push_back(paths); });
    const QString movie = QString::fromStdString(path("movie.VOB"));
    const QString second = QString::fromStdString(path("second.mkv"));
    const QString films = QString::fromStdString(path("films"));
    // A single folder is enough to open the list. In the last case films/../movie.VOB arrives as
    // movie.VOB, and it stays ahead of films, so the order is that of the drop and not
    // alphabetical.
    const struct {
        QList<QUrl> urls;
        QStringList list;
    } cases[] = {
        {{file(path("movie.VOB")), file(path("second.mkv"))}, {movie, second}},
        {{file(path("films"))}, {films}},
        {{file(path("films/../movie.VOB")), file(path("films"))}, {movie, films}},
    };
    for (const auto& c : cases) {
        // Without this, the entry from the case before would end the wait below at once.
        opened.clear();
        EXPECT_TRUE(drop(c.urls));
        // The list may open only after the drop event has returned, so events are served until the
        // opener has been called.
        pumpUntil([&] { return !opened.empty(); });
        // One call must carry the whole list, not one call for each path.
        EXPECT_EQ(opened, std::vector<QStringList>{c.list});
        EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path("second.mkv")));
    }
}

// What file managers and browsers hand over: a local file:// URI stands for
// its percent-decoded path; other URIs are refused as a missing file is.
TEST_F(GivenFileTest, AGivenFileUriIsTheFileItNames) {
    // The space, '#' and '%' all need escapes in a URI: "%231" has to come back as "#1" and
    // "100%25" as "100%".
    touch("my clip #1 100%.mkv");
    // Kept percent-encoded because it is pasted into the URIs below.
    const QString folder =
        QUrl::fromLocalFile(QString::fromStdString(m_folder)).path(QUrl::FullyEncoded);
    // An empty host and localhost both mean this machine, and the scheme may be upper case with a
    // single slash after it. Another host is refused even though the path exists here, and so is a
    // file: URI with a relative path.
    const struct {
        QString given;
        const char* chosen;  // nullptr: refused
    } cases[] = {
        {u"file://"_s + folder + u"/my%20clip%20%231%20100%25.mkv"_s, "my clip #1 100%.mkv"},
        {u"file://localhost"_s + folder + u"/movie.VOB"_s, "movie.VOB"},
        {u"FILE:"_s + folder + u"/second.mkv"_s, "second.mkv"},
        {u"file:///nowhere/gone.mkv"_s, nullptr},
        {u"file://elsewhere.example"_s + folder + u"/movie.VOB"_s, nullptr},
        {u"file:movie.VOB"_s, nullptr},
        {u"https://example.org/movie.mkv"_s, nullptr},
        {u"smb://server/share/movie.mkv"_s, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        prompts.messages.clear();
        m_window.control(IDC_INPUT_VIDEO)->setText(u"");
        dlg().OpenGivenPaths({c.given.toStdU16String()});
        if (c.chosen != nullptr) {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path(c.chosen)));
            EXPECT_EQ(text(IDC_OUTPUT_VIDEO),
                      utf16_from_utf8(path(std::string("[Mirelo]") + c.chosen)));
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            // The message quotes the URI as it was given, not a decoded path.
            EXPECT_EQ(prompts.messages[0].text,
                      c.given.toStdU16String() + u" cannot be opened. Please choose a video file.");
            EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
        }
    }
}

TEST_F(GivenFileTest, AGivenRelativePathIsTakenFromTheWorkingFolder) {
    // The working folder belongs to the whole process, so it is put back before any check. The
    // fields are read after that and must already hold the full path: ../movie.VOB seen from films
    // is movie.VOB in the test's folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder + "/films");
    dlg().OpenGivenPaths({u"../movie.VOB"});
    std::filesystem::current_path(previous);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path("movie.VOB")));
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), utf16_from_utf8(path("[Mirelo]movie.VOB")));
}

// Qt's own file dialog cannot take such a name; a drop and an argument hand
// it over whole (the window logic's tests convert it).
TEST_F(GivenFileTest, AFileWithQuotesInItsNameIsTakenWholeWhenDroppedOrGiven) {
    const std::string input = path("it's \"quoted\".mkv");
    touch("it's \"quoted\".mkv");
    for (const bool by_drop : {true, false}) {
        SCOPED_TRACE(by_drop ? "dropped" : "given");
        // Emptied so the second round cannot pass on the text left by the first.
        m_window.control(IDC_INPUT_VIDEO)->setText(u"");
        if (by_drop) {
            ASSERT_TRUE(drop({file(input)}));
        } else {
            dlg().OpenGivenPaths({utf16_from_utf8(input)});
        }
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(input));
        EXPECT_EQ(text(IDC_OUTPUT_VIDEO), utf16_from_utf8(path("[Mirelo]it's \"quoted\".mkv")));
    }
}

// A name that is no UTF-8 keeps its bytes through a drop (its URI's percent
// escapes), a file URI and a plain argument; the fields show its display form.
TEST_F(GivenFileTest, ANameThatIsNoUtf8KeepsItsBytesWhenDroppedOrGiven) {
    // In UTF-8 the byte E9 opens a three-byte sequence, which '.' cannot continue, so this name
    // does not decode.
    touch("Caf\xE9.mkv");
    // Put together as bytes, with %E9 standing for the single byte. The folder is pasted in
    // unescaped, so its name must need no escapes.
    const QByteArray uri = "file://" + QByteArray::fromStdString(m_folder) + "/Caf%E9.mkv";
    // The display form spells the byte as four characters: a backslash, x, E and 9.
    const QString shown = QString::fromStdString(m_folder) + u"/Caf\\xE9.mkv"_s;
    for (const char* how : {"dropped", "URI", "path"}) {
        SCOPED_TRACE(how);
        m_window.control(IDC_INPUT_VIDEO)->setText(u"");
        // how is a char pointer; comparing with a std::string compares the text, not the
        // addresses.
        if (how == std::string("dropped")) {
            ASSERT_TRUE(drop({QUrl::fromEncoded(uri)}));
        } else if (how == std::string("URI")) {
            dlg().OpenGivenPaths({utf16_from_utf8(uri.toStdString())});
        } else {
            // The bytes are not valid UTF-8, so they go through the system-bytes conversion
            // instead of utf16_from_utf8.
            dlg().OpenGivenPaths({utf16_from_system_bytes(path("Caf\xE9.mkv"))});
        }
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(text(IDC_INPUT_VIDEO), shown.toStdU16String());
        EXPECT_EQ(QString::fromStdU16String(text(IDC_OUTPUT_VIDEO)),
                  QString::fromStdString(m_folder) + u"/[Mirelo]Caf\\xE9.mkv"_s);
    }
    // The dropped name itself, unit for unit.
    QMimeData data;
    data.setUrls({QUrl::fromEncoded(uri)});
    EXPECT_EQ(dropped_paths(&data),
              std::vector<std::u16string>{utf16_from_system_bytes(path("Caf\xE9.mkv"))});
    // The converted name must also lead back to the file on disk, not just compare equal.
    EXPECT_EQ(QtPathQuestions().kindOf(utf16_from_system_bytes(path("Caf\xE9.mkv"))),
              PathKind::File);
}

}  // namespace
}  // namespace tessarin
