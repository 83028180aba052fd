// Files built like real movies through the list runner and the real FFmpeg:
// only the audio the player cannot play changes, every other track, flag,
// chapter and attachment comes out as it went in, and the check says so.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "ending_observer.h"
#include "file_plan.h"
#include "folder_scan.h"
#include "job_run.h"
#include "list_decision.h"
#include "list_runner.h"
#include "media_fixture.h"
#include "transcoder_path.h"
#include "utf16.h"

namespace tessarin {
namespace {

using namespace tessarin::testing;

// Builds small media files with the real FFmpeg, runs them through a ListRunner and compares what
// the prober reads before and after. A test makes its input with make() or make_kind(), then hands
// the path to convert(), which probes, plans, runs, waits for the end and returns the output's
// reading. Inputs, side files and outputs share the folder that SetUp() makes, an output being
// named after its input with "out-" in front. Converting the same input twice therefore writes to
// the same path, and checks on the first output must come before the second run.
class WholeFileTest : public ::testing::Test {
protected:
    // The paths come first because read() asks get_prober_path() for its program. The side files
    // are only raw material: a test pulls in those it needs by naming them with "{}/" in its
    // arguments to make().
    void SetUp() override {
        set_transcoder_path(utf16_from_utf8(TESSARIN_FFMPEG));
        set_prober_path(utf16_from_utf8(TESSARIN_FFPROBE));
        m_folder = make_temp_folder("whole");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before any FFmpeg run opens it.
        std::ofstream(m_folder + "/sub.srt") << "1\n00:00:00,000 --> 00:00:01,000\nHello\n";
        std::ofstream(m_folder + "/sub.ass")
            << "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, "
               "Fontsize\nStyle: Default,Arial,20\n\n[Events]\nFormat: Layer, Start, End, "
               "Style, Text\nDialogue: 0,0:00:00.00,0:00:01.00,Default,Hi\n";
        std::ofstream(m_folder + "/font.ttf") << "not really a font";
        // Times count in units of 1/1000 s, so 0 to 1000 and 1000 to 2000 are two chapters of one
        // second each, together filling the two seconds of the generated video and tones.
        std::ofstream(m_folder + "/chapters.txt")
            << ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n";
    }

    // ffmpeg with lavfi video and two tones, then arguments (words split at
    // spaces, "{}" standing for the test's folder) and more, writing path.
    void make(const std::string& arguments, const std::string& path,
              const std::vector<std::string>& more = {}) {
        // The three generated sources are inputs 0 (video), 1 and 2 (tones). The first file a test
        // adds with -i is therefore input 3, and its -map numbers count on from there. A source
        // that no -map names stays out of the file.
        std::vector<std::string> command = {TESSARIN_FFMPEG,
                                            "-v",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=size=64x48:rate=10:duration=2",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:sample_rate=48000:duration=2",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=660:sample_rate=48000:duration=2"};
        std::istringstream words(arguments);
        for (std::string word; words >> word;) {
            // The search starts over from the front after each replacement, so a word may hold
            // several "{}". It ends only once none is left, which requires that the folder's own
            // path contains no "{}".
            for (std::size_t at; (at = word.find("{}")) != std::string::npos;) {
                word.replace(at, 2, m_folder);
            }
            command.push_back(word);
        }
        // These go in unsplit, so a value with spaces or line breaks stays one argument. They
        // follow the split words directly, which lets arguments end in an option whose value is
        // given here. The output path must come last, since FFmpeg applies options to the file
        // named after them.
        command.insert(command.end(), more.begin(), more.end());
        command.push_back(path);
        // A fatal assertion returns from this helper only; the calling test goes on and fails
        // again at its next reading of the file.
        ASSERT_EQ(run_program(command).exit_code, 0) << path;
    }

    MediaInfo read(const std::string& path) {
        return probe_file(get_prober_path(), utf16_from_utf8(path), nullptr).info;
    }

    // Converts path as the list would, by file type; the output's reading.
    MediaInfo convert(const std::string& path, bool keep_original, FileOutcome expected) {
        const std::u16string input = utf16_from_utf8(path);
        const MediaInfo media = read(path);
        EXPECT_TRUE(media.opened) << path;
        // Only the part after the last slash is kept: "<folder>/film.mkv" becomes
        // "<folder>/out-film.mkv". The extension stays the same, and tests that open the output
        // themselves rely on this name.
        const std::u16string output =
            utf16_from_utf8(m_folder + "/out-" + path.substr(path.rfind('/') + 1));
        // Declared before the runner so that it is destroyed after it: the runner is given a
        // reference to it.
        EndingObserver observer;
        ListRunner runner(observer);
        // No codec is chosen here (std::nullopt), so it follows from the input's path: the tests
        // below expect Vorbis from .mkv and AAC from .mp4 and .mts. The job's number 0 is the key
        // under which its outcome and reason are looked up.
        runner.convert(
            {{0, input, media, output,
              list_plan(media, list_codec_for(std::nullopt, input), Sound::Standard, keep_original),
              true}});
        // The outcome and the output file may be looked at only after this wait.
        observer.waitForEnd();
        EXPECT_EQ(observer.outcomes[0], expected) << path << ": " << observer.reasons[0];
        return read(utf8_from_utf16(output));
    }

    // Makes kind (a file name of library_kinds.sh) in the test's folder.
    std::string make_kind(const std::string& kind) {
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        // If the script fails, the path is returned all the same and the test goes on with it.
        EXPECT_EQ(run_program({"bash", TESSARIN_LIBRARY_KINDS, TESSARIN_FFMPEG, m_folder, kind})
                      .exit_code,
                  0)
            << kind;
        return m_folder + "/" + kind;
    }

    std::string m_folder;
};

// One entry per stream in file order, so comparing the lists checks the tracks' order and number
// too. Only the first disposition is shown: a default AC3 track reads "ac3+default", one without
// flags just "ac3".
std::vector<std::string> types_of(const MediaInfo& info) {
    std::vector<std::string> types;
    for (const StreamInfo& stream : info.streams) {
        types.push_back(stream.codec + (stream.dispositions.empty() ? "" : "+") +
                        (stream.dispositions.empty() ? "" : stream.dispositions[0]));
    }
    return types;
}

TEST_F(WholeFileTest, AMatroskaFilmKeepsEveryTrackFlagChapterAndFont) {
    const std::string film = m_folder + "/film.mkv";
    // The added inputs are 3 (ASS), 4 (SRT) and 5 (chapters, taken by -map_chapters and not mapped
    // as a track). The attached font comes after the mapped streams, hence index 5 in the output.
    // Both subtitles have their flags cleared, so they must read without a "+".
    make(
        "-i {}/sub.ass -i {}/sub.srt -i {}/chapters.txt -map 0 -map 1 -map 2 -map 3 -map 4 "
        "-map_chapters 5 -c:v libx264 -preset ultrafast -c:a:0 ac3 -ac:a:0 6 -c:a:1 aac -c:s copy "
        "-attach {}/font.ttf -metadata:s:t mimetype=application/x-truetype-font -metadata:s:a:0 "
        "language=eng -metadata:s:a:0 title=Surround -metadata:s:a:1 language=fre -metadata:s:a:1 "
        "title=Commentaire -disposition:a:0 default -disposition:a:1 comment -disposition:s:0 0 "
        "-disposition:s:1 0",
        film);
    const MediaInfo output = convert(film, false, FileOutcome::Converted);
    EXPECT_EQ(types_of(output), (std::vector<std::string>{"h264", "vorbis+default", "aac+comment",
                                                          "ass", "subrip", "ttf"}));
    ASSERT_EQ(output.streams.size(), 6u);
    EXPECT_EQ(output.streams[1].language, "eng");
    EXPECT_EQ(output.streams[1].title, "Surround");
    EXPECT_EQ(output.streams[2].title, "Commentaire");
    EXPECT_EQ(output.streams[5].file_name, "font.ttf");
    EXPECT_EQ(output.chapters, 2);
    // The AAC commentary plays already: copied, not encoded again.
    EXPECT_EQ(stream_md5(m_folder + "/out-film.mkv", "a:1"), stream_md5(film, "a:1"));

    // Kept originals follow their conversions, not default.
    const MediaInfo kept = convert(film, true, FileOutcome::Converted);
    // Six tracks become seven, because only the converted AC3 track gets its original beside it;
    // the copied AAC track does not. In this output a:1 is the kept AC3, so the commentary had to
    // be compared before this run replaced the first output.
    EXPECT_EQ(types_of(kept), (std::vector<std::string>{"h264", "vorbis+default", "ac3",
                                                        "aac+comment", "ass", "subrip", "ttf"}));
    ASSERT_EQ(kept.streams.size(), 7u);
    EXPECT_EQ(kept.streams[2].title, "Surround (original)");
    EXPECT_EQ(kept.streams[2].language, "eng");
}

TEST_F(WholeFileTest, AnMp4KeepsItsChaptersOnceAndItsTextSubtitle) {
    const std::string film = m_folder + "/film.mp4";
    make(
        "-i {}/sub.srt -i {}/chapters.txt -map 0 -map 1 -map 3 -map_chapters 4 -c:v libx264 "
        "-preset ultrafast -c:a ac3 -c:s mov_text",
        film);
    const MediaInfo input = read(film);
    // FFmpeg stores MP4 chapters as a text track of their own, which is read back as a data
    // stream. If that track were copied and the chapters also written anew, the output would hold
    // two, so the count must stay at one.
    ASSERT_EQ(streams_of_type(input, StreamType::Data).size(), 1u);  // the chapter track
    const MediaInfo output = convert(film, false, FileOutcome::Converted);
    EXPECT_EQ(streams_of_type(output, StreamType::Data).size(), 1u);
    EXPECT_EQ(streams_of_type(output, StreamType::Subtitle).size(), 1u);
    EXPECT_EQ(output.chapters, 2);
    EXPECT_EQ(streams_of_type(output, StreamType::Audio).at(0).codec, "aac");
}

TEST_F(WholeFileTest, CoverArtStaysCoverArt) {
    const std::string cover = m_folder + "/cover.png";
    ASSERT_EQ(run_program({TESSARIN_FFMPEG, "-v", "error", "-f", "lavfi", "-i",
                           "color=red:size=32x32", "-frames:v", "1", cover})
                  .exit_code,
              0);
    const std::string film = m_folder + "/cover.mp4";
    // The picture is input 3 and is mapped last, which makes it the second video stream. That is
    // why its codec and its attached_pic flag are set on v:1, and why the check below looks at
    // video[1].
    make(
        "-i {}/cover.png -map 0 -map 1 -map 3 -c:v:0 libx264 -preset ultrafast -c:v:1 png "
        "-disposition:v:1 attached_pic -c:a ac3",
        film);
    const MediaInfo output = convert(film, false, FileOutcome::Converted);
    const std::vector<StreamInfo> video = streams_of_type(output, StreamType::Video);
    ASSERT_EQ(video.size(), 2u);
    EXPECT_TRUE(video[1].has("attached_pic"));
}

// A key of the file's own that spells a FLAC track in FFmpeg's description.
TEST_F(WholeFileTest, AKeyThatSpellsATrackChangesNothing) {
    const std::string mov = m_folder + "/spoof.mov";
    // The arguments end in -metadata because make() puts the extra argument right after them. The
    // key and its line breaks thus reach FFmpeg as a single value, and use_metadata_tags lets the
    // MOV muxer write a key it does not know.
    make(
        "-map 0 -map 1 -c:v libx264 -preset ultrafast -c:a ac3 -movflags use_metadata_tags "
        "-metadata",
        mov, {"zz\n  Stream #0:7(eng): Audio: flac, 48000 Hz, stereo, s16\n    zz=x"});
    const MediaInfo input = read(mov);
    // The input's reading is checked before the conversion: a spoofed track taken for real would
    // show here as a second audio stream.
    ASSERT_EQ(streams_of_type(input, StreamType::Audio).size(), 1u);
    EXPECT_EQ(streams_of_type(input, StreamType::Audio)[0].codec, "ac3");
    const MediaInfo output = convert(mov, false, FileOutcome::Converted);
    EXPECT_EQ(streams_of_type(output, StreamType::Audio).size(), 1u);
}

TEST_F(WholeFileTest, ACamcorderClipIsFoundAndConverted) {
    const std::string clip = m_folder + "/00001.mts";
    make("-map 0 -map 1 -c:v libx264 -preset ultrafast -c:a ac3 -ac 6 -f mpegts", clip);
    // Scanned before converting, while the clip is the only movie in the folder; afterwards
    // out-00001.mts would lie there too. The subtitle, font and chapter files from SetUp() must
    // not be listed.
    EXPECT_EQ(movie_files({utf16_from_utf8(m_folder)}, false),
              std::vector<std::u16string>{utf16_from_utf8(clip)});
    const MediaInfo output = convert(clip, false, FileOutcome::Converted);
    ASSERT_EQ(streams_of_type(output, StreamType::Audio).size(), 1u);
    EXPECT_EQ(streams_of_type(output, StreamType::Audio)[0].codec, "aac");
    EXPECT_EQ(streams_of_type(output, StreamType::Audio)[0].channels, 2);
}

// Every DVD title carries navigation packets: the DVD muxer writes new ones.
TEST_F(WholeFileTest, ADvdTitleIsWrittenAsADvdTitle) {
    const std::string title = make_kind("dvd.vob");
    const MediaInfo output = convert(title, false, FileOutcome::Converted);
    EXPECT_EQ(types_of(output), (std::vector<std::string>{"dvd_nav_packet", "mpeg2video", "mp2",
                                                          "mp2", "dvd_subtitle"}));
    EXPECT_EQ(stream_md5(m_folder + "/out-dvd.vob", "s:0"), stream_md5(title, "s:0"));
}

TEST_F(WholeFileTest, ATvRecordingLeavesItsProgrammeGuideOut) {
    const std::string recording = make_kind("guide.ts");
    const MediaInfo input = read(recording);
    // The guide has to be in the input, or its absence from the output would prove nothing.
    ASSERT_EQ(types_of(input).front(), "epg");
    EXPECT_NE(plan_text(input, list_plan(input, Codec::Aac, Sound::Standard, false))
                  .find(u"programme guide left out"),
              std::u16string::npos);
    const MediaInfo output = convert(recording, false, FileOutcome::Converted);
    EXPECT_EQ(types_of(output), (std::vector<std::string>{"h264", "mp2", "aac", "dvb_subtitle"}));
}

// FFprobe lists a Blu-ray TrueHD track twice: the TrueHD and its AC3 core.
TEST_F(WholeFileTest, ABluRayTrueHdTrackIsConvertedOnceIn192BytePackets) {
    const MediaInfo output = convert(make_kind("truehd.m2ts"), false, FileOutcome::Converted);
    EXPECT_EQ(types_of(output),
              (std::vector<std::string>{"h264", "aac", "aac", "hdmv_pgs_subtitle"}));
    std::ifstream file(m_folder + "/out-truehd.m2ts", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // Guards the reads below, the furthest of which is at index 196.
    ASSERT_GT(bytes.size(), 200u);
    EXPECT_EQ(bytes.size() % 192, 0u);
    // Each 188-byte transport packet is preceded by 4 extra bytes here, so the sync byte 0x47
    // stands at offset 4 and again at 4 + 192 = 196. Plain 188-byte packets would have it at
    // offset 0.
    EXPECT_EQ(bytes[4], 0x47);
    EXPECT_EQ(bytes[196], 0x47);
}

TEST_F(WholeFileTest, HiResAudioIsResampledWhereTheEncoderRefusesItsRate) {
    const std::string film = make_kind("hires.mkv");
    const MediaInfo output = convert(film, false, FileOutcome::Converted);
    const std::vector<StreamInfo> audio = streams_of_type(output, StreamType::Audio);
    ASSERT_EQ(audio.size(), 4u);
    // Vorbis takes no 96 kHz at 128 kbit/s; FLAC keeps it.
    EXPECT_EQ(audio[0].codec, "vorbis");
    EXPECT_EQ(audio[0].sample_rate, 48000);
    EXPECT_EQ(audio[3].codec, "aac");
    const MediaInfo input = read(film);
    const std::u16string flac = utf16_from_utf8(m_folder + "/flac-hires.mkv");
    // The runner is driven by hand because convert() takes the codec from the file type, which
    // gives Vorbis for this .mkv, while this half needs FLAC. The output has its own name, so the
    // first one is not overwritten.
    EndingObserver observer;
    ListRunner runner(observer);
    runner.convert({{0, utf16_from_utf8(film), input, flac,
                     list_plan(input, Codec::Flac, Sound::Standard, false), true}});
    observer.waitForEnd();
    ASSERT_EQ(observer.outcomes[0], FileOutcome::Converted) << observer.reasons[0];
    EXPECT_EQ(streams_of_type(read(utf8_from_utf16(flac)), StreamType::Audio)[0].sample_rate,
              96000);
}

// FFmpeg 5.1 reads an image attachment as a video stream and would write a video track.
TEST_F(WholeFileTest, ACoverImageStaysAnAttachmentBesideFontsAndChapters) {
    const std::string film = make_kind("cover.mkv");
    const MediaInfo output = convert(film, false, FileOutcome::Converted);
    EXPECT_EQ(output.chapters, 300);
    const std::vector<StreamInfo> video = streams_of_type(output, StreamType::Video);
    // The picture is read as a video stream, so it is looked for here beside the film's own video,
    // and the attachment list below must hold only the other three files.
    ASSERT_EQ(video.size(), 2u);
    EXPECT_TRUE(video[1].has("attached_pic"));
    EXPECT_EQ(video[1].file_name, "cover.jpg");
    EXPECT_EQ(video[1].mime_type, "image/jpeg");
    EXPECT_EQ(video[1].title, "Front");
    std::vector<std::string> attachments;
    for (const StreamInfo& attachment : streams_of_type(output, StreamType::Attachment)) {
        attachments.push_back(attachment.file_name + " " + attachment.mime_type);
    }
    EXPECT_EQ(attachments,
              (std::vector<std::string>{"font.otf font/otf", "font.ttf application/octet-stream",
                                        "info.txt text/plain"}));
    // The picture byte for byte, and no copy of it left beside the output.
    EXPECT_EQ(stream_md5(m_folder + "/out-cover.mkv", "v:1"), stream_md5(film, "v:1"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/out-cover.mkv.cover1"));
}

// The muxer holds some 70 MB of video until the audio starts.
TEST_F(WholeFileTest, AudioThatStartsLateConverts) {
    const MediaInfo output = convert(make_kind("late.mkv"), false, FileOutcome::Converted);
    EXPECT_EQ(types_of(output), (std::vector<std::string>{"rawvideo", "vorbis"}));
}

// No muxer takes a track FFmpeg knows no codec for: refused before any run.
TEST_F(WholeFileTest, ATrackOfAnUnknownCodecRefusesTheFileBeforeItsRun) {
    const std::string film = make_kind("unknown.mkv");
    const MediaInfo input = read(film);
    const std::u16string output = utf16_from_utf8(m_folder + "/out-unknown.mkv");
    // Only the decision is asked for, with no runner created yet, so the refusal rests on the
    // input's reading alone.
    const FileDecision decision =
        decide_list_file(utf16_from_utf8(film), output, input, ListChoices{});
    EXPECT_EQ(decision.action, FileAction::Refuse);
    EXPECT_EQ(decision.reason, u"FFmpeg cannot copy audio track 2, whose codec it does not know");
    // Forced through, FFmpeg refuses it indeed.
    EndingObserver observer;
    ListRunner runner(observer);
    runner.convert({{0, utf16_from_utf8(film), input, output, decision.plan, true}});
    observer.waitForEnd();
    EXPECT_EQ(observer.outcomes[0], FileOutcome::Failed);
}

// Kinds that converted before: they still do, every track through.
TEST_F(WholeFileTest, BroadcastAndDiscKindsStillConvert) {
    const std::pair<std::string, std::vector<std::string>> kinds[] = {
        {"dvb.ts", {"h264", "mp2", "aac", "dvb_subtitle"}},
        {"bluray.m2ts", {"h264", "aac", "pcm_bluray", "hdmv_pgs_subtitle"}},
        {"xvid.avi", {"mpeg4", "vorbis", "mp3"}},
    };
    // The whole track list is compared for each kind, so a lost, added or reordered track fails.
    // EXPECT lets the remaining kinds run after one has failed.
    for (const auto& [kind, types] : kinds) {
        EXPECT_EQ(types_of(convert(make_kind(kind), false, FileOutcome::Converted)), types) << kind;
    }
}

}  // namespace
}  // namespace tessarin
