// Files handed to the window from outside: dropped on it, or given as the
// program's argument. Either way they take the Browse for input path.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "given_file_qt.h"
#include "media_fixture.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "window_fixture.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;
using namespace Qt::StringLiterals;

class GivenFileTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        m_folder = make_temp_folder("given");
        std::filesystem::create_directory(m_folder + "/films");
        touch("movie.VOB");
        touch("second.mkv");
    }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    void touch(const std::string& name) const { std::ofstream(path(name)) << "x"; }

    // Drags urls over the window and drops them; true when the window took them.
    bool drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&m_window, &enter);
        QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_window, &move);
        EXPECT_EQ(move.isAccepted(), enter.isAccepted());
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_window, &dropped);
        return dropped.isAccepted();
    }
    static QUrl file(const std::string& name) {
        return QUrl::fromLocalFile(QString::fromStdString(name));
    }

    std::string m_folder;
};

TEST_F(GivenFileTest, OneDroppedFileIsChosenAsBrowseWouldChooseIt) {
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
    QMimeData text_only;
    text_only.setText(QString::fromStdString(path("movie.VOB")));
    EXPECT_FALSE(dropped_file(&text_only));
}

TEST_F(GivenFileTest, SeveralFilesOrAFolderDroppedOrChosenOpenTheListAndLeaveTheWindowAlone) {
    ASSERT_TRUE(drop({file(path("second.mkv"))}));
    std::vector<QStringList> opened;
    m_window.setListOpener([&](const QStringList& paths) { opened.push_back(paths); });
    const QString movie = QString::fromStdString(path("movie.VOB"));
    const QString second = QString::fromStdString(path("second.mkv"));
    const QString films = QString::fromStdString(path("films"));
    const struct {
        QList<QUrl> urls;
        QStringList list;
    } cases[] = {
        {{file(path("movie.VOB")), file(path("second.mkv"))}, {movie, second}},
        {{file(path("films"))}, {films}},
        {{file(path("films/../movie.VOB")), file(path("films"))}, {movie, films}},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_TRUE(drop(c.urls));
        pumpUntil([&] { return !opened.empty(); });
        EXPECT_EQ(opened, std::vector<QStringList>{c.list});
        EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path("second.mkv")));
    }
    // One missing path spoils the list.
    EXPECT_FALSE(drop({file(path("movie.VOB")), file(path("gone.mkv"))}));

    // Several files chosen in Browse for input go the same way.
    opened.clear();
    prompts.fileLists.push_back(
        {utf16_from_utf8(path("movie.VOB")), utf16_from_utf8(path("second.mkv"))});
    m_window.logic().OnBrowseInput();
    EXPECT_EQ(opened, (std::vector<QStringList>{{movie, second}}));
    EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path("second.mkv")));
}

TEST_F(GivenFileTest, ADropDuringARunChangesThePathsAsBrowseWouldButOpensNoList) {
    set_transcoder_path(utf16_from_utf8(TESSARIN_FAKE_TRANSCODER));
    set_prober_path(utf16_from_utf8(TESSARIN_FAKE_PROBER));
    setenv("FAKE_TRANSCODER_STEPS", "out|frame=  1 fps= 12 time=00:00:01.00\r|hang", 1);
    ASSERT_TRUE(drop({file(path("second.mkv"))}));
    dlg().OnTranscode();
    pumpUntil([this] { return dlg().isBusy(); });
    EXPECT_TRUE(drop({file(path("movie.VOB"))}));
    EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path("movie.VOB")));
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), utf16_from_utf8(path("[Mirelo]movie.VOB")));
    EXPECT_TRUE(dlg().isBusy());
    // A list is not opened then: it could overwrite the run's output.
    std::vector<QStringList> opened;
    m_window.setListOpener([&](const QStringList& paths) { opened.push_back(paths); });
    EXPECT_TRUE(drop({file(path("movie.VOB")), file(path("second.mkv"))}));
    pumpUntil([this] { return !prompts.messages.empty(); });
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(prompts.messages[0].text,
              u"Transcoding is in progress. Please convert the list when it has ended.");
    prompts.messages.clear();
    dlg().OnStop();
    pumpUntil([this] { return finished(); });
    unsetenv("FAKE_TRANSCODER_STEPS");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(GivenFileTest, AGivenPathThatNamesNoFileIsReportedAndChangesNothing) {
    for (const std::string name : {"gone.mkv", "films"}) {
        SCOPED_TRACE(name);
        prompts.messages.clear();
        open_given_file(dlg(), prompts, QString::fromStdString(path(name)));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text,
                  utf16_from_utf8(path(name)) + u" cannot be opened. Please choose a video file.");
        EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::Ok);
        EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
        EXPECT_FALSE(enabled(IDC_TRANSCODE));
    }
}

// What file managers and browsers hand over: a local file:// URI stands for
// its percent-decoded path; other URIs are refused as a missing file is.
TEST_F(GivenFileTest, AGivenFileUriIsTheFileItNames) {
    touch("my clip #1 100%.mkv");
    const QString folder =
        QUrl::fromLocalFile(QString::fromStdString(m_folder)).path(QUrl::FullyEncoded);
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
        open_given_file(dlg(), prompts, c.given);
        if (c.chosen != nullptr) {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path(c.chosen)));
            EXPECT_EQ(text(IDC_OUTPUT_VIDEO),
                      utf16_from_utf8(path(std::string("[Mirelo]") + c.chosen)));
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text,
                      c.given.toStdU16String() + u" cannot be opened. Please choose a video file.");
            EXPECT_EQ(text(IDC_INPUT_VIDEO), u"");
        }
    }
}

TEST_F(GivenFileTest, AGivenRelativePathIsTakenFromTheWorkingFolder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder + "/films");
    open_given_file(dlg(), prompts, QStringLiteral("../movie.VOB"));
    std::filesystem::current_path(previous);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(text(IDC_INPUT_VIDEO), utf16_from_utf8(path("movie.VOB")));
    EXPECT_EQ(text(IDC_OUTPUT_VIDEO), utf16_from_utf8(path("[Mirelo]movie.VOB")));
}

// Qt's own file dialog cannot take such a name; a drop and an argument can.
TEST_F(GivenFileTest, AFileWithQuotesInItsNameConvertsWhenDroppedOrGiven) {
    set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
    const std::string input = path("it's \"quoted\".mkv");
    make_clip(input, "ac3", 2);
    for (const bool by_drop : {true, false}) {
        SCOPED_TRACE(by_drop ? "dropped" : "given");
        messages.clear();
        prompts.messages.clear();
        std::filesystem::remove(path("[Mirelo]it's \"quoted\".mkv"));
        if (by_drop) {
            ASSERT_TRUE(drop({file(input)}));
        } else {
            open_given_file(dlg(), prompts, QString::fromStdString(input));
        }
        dlg().OnTranscode();
        pumpUntil([this] { return finished(); });
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text.substr(0, 21), u"Transcoding complete!");
        EXPECT_EQ(probe_audio(path("[Mirelo]it's \"quoted\".mkv")).codec, "vorbis");
    }
}

}  // namespace
}  // namespace tessarin
