// The window's own check of a run's output: what the container cannot hold
// is refused before the run, and an output that lost its sound or its end is
// a failure, not "complete". Real ffmpeg, and stand-ins where it must misbehave.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "codec_table.h"
#include "media_fixture.h"
#include "transcoder_path.h"
#include "utf16.h"
#include "window_fixture.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

constexpr char16_t kCompletion[] = u"Transcoding complete!";
constexpr char16_t kVorbisInTs[] =
    u"VORBIS audio cannot be stored in .ts files. Please choose AAC or MP2.";

class WindowOutputCheckTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        m_folder = make_temp_folder("check");
    }
    void TearDown() override {
        unsetenv("FAKE_TRANSCODER_STEPS");
        unsetenv("FAKE_PROBER_JSON");
        unsetenv("FAKE_PROBER_OUTPUT_JSON");
    }

    // A shell script of choice, standing in for a program.
    std::u16string wrapper(const std::string& name, const std::string& body) {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return utf16_from_utf8(path);
    }

    // A transcoder that runs the real one with a shell's prefix of choice.
    void useWrapper(const std::string& body) {
        set_transcoder_path(wrapper("ffmpeg-wrapper", body));
        set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
    }

    // As the user picks it from the list.
    void pickCodec(int index) {
        combo()->setCurrentIndex(index);
        Q_EMIT combo()->activated(index);
    }

    void runToTheEnd(const std::string& input) {
        chooseInput(utf16_from_utf8(input));
        dlg().OnTranscode();
        pumpUntil([this] { return finished(); });
    }

    std::string m_folder;
};

TEST_F(WindowOutputCheckTest, WhatTheContainerCannotHoldIsRefusedBeforeTheRun) {
    const std::string input = m_folder + "/film.ts";
    chooseInput(utf16_from_utf8(input));
    pickCodec(codec_index(Codec::Vorbis));
    EXPECT_EQ(text(IDC_CODEC_NOTE), kVorbisInTs);

    dlg().OnTranscode();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kVorbisInTs);
    EXPECT_EQ(prompts.messages[0].kind, MessageBoxKind::Ok);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(std::filesystem::exists(utf8_from_utf16(text(IDC_OUTPUT_VIDEO))));

    // A codec that fits brings the usual note back; so does an output it fits.
    pickCodec(codec_index(Codec::Aac));
    EXPECT_EQ(text(IDC_CODEC_NOTE), codec_row(Codec::Aac).note);
    pickCodec(codec_index(Codec::Vorbis));
    chooseOutput(utf16_from_utf8(m_folder + "/other.mkv"));  // keeps .ts
    EXPECT_EQ(text(IDC_CODEC_NOTE), kVorbisInTs);
}

TEST_F(WindowOutputCheckTest, AnInputCutShortDuringTheRunIsNotComplete) {
    // The transcoder reads only the first second, as when the input's end is
    // lost during the run, and still exits with 0.
    const std::string input = m_folder + "/download.mkv";
    make_clip(input, "ac3", 6);
    useWrapper(std::string("exec '") + TESSARIN_FFMPEG + "' -t 1 \"$@\"");
    runToTheEnd(input);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(u"shorter than the input video"), std::u16string::npos)
        << utf8_from_utf16(prompts.messages[0].text);
    EXPECT_TRUE(prompts.shownInFolder.empty());
    // The output stays where it is.
    EXPECT_TRUE(std::filesystem::exists(utf8_from_utf16(text(IDC_OUTPUT_VIDEO))));
}

TEST_F(WindowOutputCheckTest, AnOutputTheProberCannotReadIsAFailure) {
    // Exit 0, and the prober has nothing to say of the output.
    set_transcoder_path(utf16_from_utf8(TESSARIN_FAKE_TRANSCODER));
    set_prober_path(utf16_from_utf8(TESSARIN_FAKE_PROBER));
    setenv("FAKE_TRANSCODER_STEPS", "exit|0", 1);
    setenv("FAKE_PROBER_OUTPUT_JSON", "", 1);
    runToTheEnd(m_folder + "/film.mkv");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(u"the output video cannot be read"),
              std::u16string::npos);

    prompts.messages.clear();
    messages.clear();
    // Audio that did not become the chosen codec: the output read as the input was.
    const char* ac3 = R"({"streams": [{"index": 1, "codec_type": "audio", "codec_name": "ac3",)"
                      R"( "channels": 6}], "format": {"duration": "10.000000"}})";
    setenv("FAKE_PROBER_JSON", ac3, 1);
    setenv("FAKE_PROBER_OUTPUT_JSON", ac3, 1);
    prompts.answers = {IDYES};  // replace the empty file of the first run
    runToTheEnd(m_folder + "/film.mkv");
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text,
              u"Transcoding ended, but the output video's sound is not stereo VORBIS. \nPlease "
              u"select other audio codec and try again.");
}

TEST_F(WindowOutputCheckTest, CancelReachesTheCheckToo) {
    const std::string input = m_folder + "/film.mkv";
    const std::string checking = m_folder + "/checking";
    make_clip(input, "ac3", 2);
    // The real transcoder converts; asked to read the output, the prober hangs.
    set_prober_path(wrapper("ffprobe-wrapper", "case \"$*\" in *Mirelo*) touch '" + checking +
                                                   "'; exec sleep 600;; esac\nexec '" +
                                                   TESSARIN_FFPROBE + "' \"$@\""));
    chooseInput(utf16_from_utf8(input));
    dlg().OnTranscode();
    pumpUntil([&] { return std::filesystem::exists(checking); });
    EXPECT_TRUE(dlg().isBusy());
    EXPECT_FALSE(enabled(IDC_TRANSCODE));
    EXPECT_TRUE(visible(IDC_PROGRESS));
    dlg().OnStop();
    pumpUntil([this] { return finished(); });
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(dlg().isBusy());
}

TEST_F(WindowOutputCheckTest, ARealConversionPassesTheCheck) {
    const std::string input = m_folder + "/film.ts";
    make_clip(input, "ac3", 3);
    runToTheEnd(input);  // AAC, the proposal for .ts
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text.substr(0, std::u16string_view(kCompletion).size()),
              kCompletion);
}

}  // namespace
}  // namespace tessarin
