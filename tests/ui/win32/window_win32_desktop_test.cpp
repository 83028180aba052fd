// Names handed to the real Win32 window from outside, as Windows hands them
// over: a drop's HDROP, and the program's argument. Where each goes, the
// window logic's tests say.
#include <windows.h>

#include "win32_test_support.h"
#include "window_win32_fixture.h"

namespace tessarin::testing {
namespace {

// Hands file names to the window, by drop or through OpenGivenPaths, and reads the result back
// from its controls. SetUp runs the base fixture's first, then fills a temp folder with empty
// movie.VOB and second.mkv and a subfolder films, which the tests address through path().
class Win32GivenFileTest : public Win32WindowTest {
protected:
    void SetUp() override {
        Win32WindowTest::SetUp();
        m_folder = make_temp_folder_w(u"given");
        CreateDirectoryW(wide(path(u"films")).c_str(), nullptr);
        touch(path(u"movie.VOB"));
        touch(path(u"second.mkv"));
    }

    std::u16string path(const std::u16string& name) const { return m_folder + u"\\" + name; }
    // Leaves a zero-byte file, emptying one already there. With no content to read, the codecs the
    // tests expect follow from the extension alone: .vob gives MP2, .mkv and .avi VORBIS, .mp4
    // AAC.
    static void touch(const std::u16string& file) {
        CloseHandle(CreateFileW(wide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    void expectInput(const std::u16string& input, const std::u16string& output,
                     const std::u16string& codec) {
        EXPECT_EQ(text(IDC_INPUT_VIDEO), input);
        EXPECT_EQ(text(IDC_OUTPUT_VIDEO), output);
        EXPECT_EQ(text(IDC_AUDIO_CODEC), codec);
        EXPECT_TRUE(enabled(IDC_BROWSE_OUTPUT));
        EXPECT_TRUE(enabled(IDC_TRANSCODE));
    }

    std::u16string m_folder;
};

TEST_F(Win32GivenFileTest, OneDroppedFileIsChosenAsBrowseWouldChooseIt) {
    // Without this style Explorer would not offer the window a drop at all.
    EXPECT_TRUE(GetWindowLongW(dialog(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    drop({path(u"movie.VOB")});
    expectInput(path(u"movie.VOB"), path(u"[Mirelo]movie.VOB"), u"MP2");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Win32GivenFileTest, OtherDropsAreRefusedAndChangeNothing) {
    std::vector<std::vector<std::u16string>> opened;
    m_window->setListOpener(
        [&](const std::vector<std::u16string>& paths) { opened.push_back(paths); });
    // A good file comes first, so that a refused drop has a choice to leave alone. Were movie.VOB
    // taken from the mixed case below, the codec would turn from VORBIS to MP2.
    drop({path(u"second.mkv")});
    const struct {
        const char* what;
        std::vector<std::u16string> names;
    } cases[] = {
        {"a missing file", {path(u"gone.mkv")}},
        {"a missing file beside one there", {path(u"movie.VOB"), path(u"gone.mkv")}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drop(c.names);
        pumpPending();
        expectInput(path(u"second.mkv"), path(u"[Mirelo]second.mkv"), u"VORBIS");
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_TRUE(opened.empty());
    }
}

// Names as Explorer passes them: with the characters cmd and the shell give
// a meaning (& % ^ ! ;), letters beyond ASCII, and lengths past MAX_PATH.
TEST_F(Win32GivenFileTest, AGivenFileIsChosenWholeWhateverItsName) {
    // Three levels of a separator and 100 letters add 303 characters, past MAX_PATH (260), while
    // each name stays within the 255 a component may have. CreateDirectoryW makes one level per
    // call.
    std::u16string deep = m_folder;
    for (const char16_t* part : {u"a", u"b", u"c"}) {
        deep += u"\\" + std::u16string(100, part[0]);
        ASSERT_TRUE(CreateDirectoryW(wide(deep).c_str(), nullptr));
    }
    const struct {
        std::u16string folder, name, codec;
    } cases[] = {
        {m_folder, u"a clip & 100%.mkv", u"VORBIS"},
        {m_folder, u"^caret; (1) %PATH% !x!.mp4", u"AAC"},
        {m_folder, u"Ünïcödé – 映画.avi", u"VORBIS"},
        {deep, u"long.vob", u"MP2"},
    };
    for (const auto& c : cases) {
        const std::u16string file = c.folder + u"\\" + c.name;
        SCOPED_TRACE(file.size());
        touch(file);
        m_window->logic().OpenGivenPaths({file});
        EXPECT_TRUE(prompts.messages.empty());
        expectInput(file, c.folder + u"\\[Mirelo]" + c.name, c.codec);
    }
    // The last case's path is still shown: at least 303 + 9 characters, so it was not cut.
    EXPECT_GT(text(IDC_INPUT_VIDEO).size(), static_cast<std::size_t>(MAX_PATH));
    // The next run's clean-up cannot reach that deep.
    DeleteFileW(wide(deep + u"\\long.vob").c_str());
    // RemoveDirectoryW takes only empty folders, hence innermost first; each resize drops one
    // level until m_folder is left.
    while (deep.size() > m_folder.size()) {
        RemoveDirectoryW(wide(deep).c_str());
        deep.resize(deep.find_last_of(u'\\'));
    }
}

TEST_F(Win32GivenFileTest, AGivenRelativePathIsTakenFromTheWorkingFolder) {
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The working folder belongs to the whole process, so it is put back before the checks. From
    // films, "..\movie.VOB" must come out as the full path in m_folder.
    SetCurrentDirectoryW(wide(path(u"films")).c_str());
    m_window->logic().OpenGivenPaths({u"..\\movie.VOB"});
    SetCurrentDirectoryW(previous);
    EXPECT_TRUE(prompts.messages.empty());
    expectInput(path(u"movie.VOB"), path(u"[Mirelo]movie.VOB"), u"MP2");
}

}  // namespace
}  // namespace tessarin::testing
