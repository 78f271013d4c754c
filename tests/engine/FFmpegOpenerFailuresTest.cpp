// Inputs and outputs that cannot be used: each is refused with its message, leaves the transcoder's
// file tables as they were, and leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "tests/engine/OpenerTestSupport.h"

using namespace opener_tests;

namespace {

// Fixture that adds unusable files to the temporary folder Dir it gets from OpenerTest. The paths
// built with Dir.File lie inside that folder, so a listing of it at the end shows what the
// openings left behind.
class OpenerFailures : public OpenerTest {
protected:
  void WriteFile(const std::string& AName, const std::string& AContent) {
    // Binary mode keeps the bytes as given. With empty content the file is still created, at zero
    // bytes, which the "empty input" case relies on. The stream closes when the method ends, so
    // the content is written before an opener reads it.
    std::ofstream out(Dir.File(AName), std::ios::binary);
    out << AContent;
  }
  // A clip cut to its first AKeep bytes, as a download that broke off.
  std::string Truncated(const std::string& AName, testing_support::ClipSpec ASpec, std::uintmax_t AKeep) {
    std::string file = Clip(AName, ASpec);
    // resize_file would lengthen a file shorter than AKeep, so AKeep has to stay below the size of
    // the clip for this to be a cut.
    std::filesystem::resize_file(file, AKeep);
    return file;
  }
};

// One row of the table: Act runs on a fresh transcoder, then its message and the two counts are
// compared. The counts come last and default to 0, so a row gives them just where Act opens
// something successfully before the refusal.
struct FailureCase {
  const char* Title;
  // Sets the transcoder up and makes the failing call; returns the message it gave.
  std::function<std::string(TOpenerFFmpeg&)> Act;
  std::string Expected;  // "" = the test fills it in (depends on the temporary folder)
  int Inputs = 0;        // registered inputs afterwards
  int Outputs = 0;       // registered outputs afterwards
};

// The message of an opening that must fail: LastErrMsg of a refused input or output.
std::string InputFails(TOpenerFFmpeg& AFFmpeg, const std::string& AFile) {
  // A non-fatal check: if the file opens after all, the message is still fetched and compared.
  EXPECT_FALSE(AFFmpeg.OpenInputFile(AFile)) << AFile;
  return AFFmpeg.LastErrMsg();
}

std::string OutputFails(TOpenerFFmpeg& AFFmpeg, const std::string& AFile, bool AJoin = false) {
  // Taken first because some cases already hold an open output. The -1 alone would not show that
  // the refused output stayed out of the count.
  int before = AFFmpeg.nb_output_files();
  EXPECT_EQ(AFFmpeg.OpenOutputFile(AFile, AJoin), -1) << AFile;
  EXPECT_EQ(AFFmpeg.nb_output_files(), before);
  return AFFmpeg.LastErrMsg();
}

}  // namespace

TEST_F(OpenerFailures, EachIsRefusedWithItsMessage) {
  std::string clip = Clip("in.avi", testing_support::AviPcmClip());
  std::string audio = Clip("in.wav", testing_support::WavClip());
  std::string truncatedMp4 = Truncated("cut.mp4", testing_support::Mp4Clip(), 2000);
  WriteFile("notes.txt", "These are not the pictures you are looking for.\n");
  WriteFile("empty.avi", "");
  std::string missingFolder = Dir.File("no-such-folder/out.avi");
  std::filesystem::create_directory(Dir.Path() / "folder.avi");
  // Links the folder to itself, so linked/in.avi and in.avi are one file under two paths.
  std::filesystem::create_directory_symlink(Dir.Path(), Dir.Path() / "linked");

  // The lambdas capture the paths above by reference, which holds because the table is run before
  // this test returns.
  std::vector<FailureCase> cases = {
      {"missing input", [&](TOpenerFFmpeg& f) { return InputFails(f, Dir.File("missing.avi")); },
       Dir.File("missing.avi") + ": No such file or directory"},
      {"truncated input", [&](TOpenerFFmpeg& f) { return InputFails(f, truncatedMp4); },
       truncatedMp4 + ": Invalid data found when processing input"},
      {"not a media file", [&](TOpenerFFmpeg& f) { return InputFails(f, Dir.File("notes.txt")); },
       Dir.File("notes.txt") + ": Invalid data found when processing input"},
      {"empty input", [&](TOpenerFFmpeg& f) { return InputFails(f, Dir.File("empty.avi")); },
       Dir.File("empty.avi") + ": Invalid data found when processing input"},
      {"more inputs than the transcoder holds",
       [&](TOpenerFFmpeg& f) {
         // Fills the transcoder to its limit: with room for 2, both openings succeed and the third
         // one is refused.
         for (int i = 0; i < f.MaxFiles(); ++i) EXPECT_TRUE(f.OpenInputFile(audio));
         return InputFails(f, clip);
       },
       "max input files 2 reached", 2},
      {"output in a folder that does not exist", [&](TOpenerFFmpeg& f) { return OutputFails(f, missingFolder); },
       missingFolder + ": No such file or directory"},
      {"output name that is a folder", [&](TOpenerFFmpeg& f) { return OutputFails(f, Dir.File("folder.avi")); },
       FormatAVError(Dir.File("folder.avi"), AVERROR(EISDIR))},
      {"output of an unknown kind", [&](TOpenerFFmpeg& f) { return OutputFails(f, Dir.File("out.xyz")); },
       "Unable to find a suitable output format for '" + Dir.File("out.xyz") + "'"},
      {"unknown forced output format",
       [&](TOpenerFFmpeg& f) {
         f.Flast_asked_format = "nosuchformat";
         std::string message = OutputFails(f, Dir.File("out.avi"));
         // The asked format is still there after the refusal, unlike the video encoder name in the
         // next case, which comes back empty.
         EXPECT_EQ(f.Flast_asked_format, "nosuchformat");
         return message;
       },
       "Requested output format 'nosuchformat' is not a suitable output format"},
      {"encoder that exists nowhere",
       [&](TOpenerFFmpeg& f) {
         f.Fvideo_codec_name = "msmpeg4v1";
         std::string message = OutputFails(f, Dir.File("out.avi"));
         EXPECT_TRUE(f.Fvideo_codec_name.empty());
         return message;
       },
       "new_video_stream fail: Unknown encoder 'msmpeg4v1'"},
      {"audio encoder named for video",
       [&](TOpenerFFmpeg& f) {
         // mp2 exists, but as an audio encoder, so the name is found and its type is what gets
         // refused.
         f.Fvideo_codec_name = "mp2";
         return OutputFails(f, Dir.File("out.avi"));
       },
       "new_video_stream fail: Invalid encoder type 'mp2'"},
      {"video encoder named for audio, after a good video stream",
       [&](TOpenerFFmpeg& f) {
         EXPECT_TRUE(f.OpenInputFile(clip));
         f.Fvideo_codec_name = "mpeg4";
         // mpeg4 fits video and not audio. The video stream is made first, so the refusal comes
         // when an encoder has already been recorded and must be undone.
         f.Faudio_codec_name = "mpeg4";
         std::string message = OutputFails(f, Dir.File("out.avi"));
         // the video encoder chosen for the refused output is forgotten with it
         EXPECT_EQ(f.Fnb_ocodecs, 0);
         EXPECT_EQ(f.Foutput_codecs[0], nullptr);
         return message;
       },
       "new_audio_stream fail: Invalid encoder type 'mpeg4'", 1},
      {"experimental encoder without strict",
       [&](TOpenerFFmpeg& f) {
         // With video off, the audio stream is the one that fails, so the message is about opus.
         f.Fvideo_disable = true;
         f.Faudio_codec_name = "opus";
         return OutputFails(f, Dir.File("out.mkv"));
       },
       "new_audio_stream fail: encoder 'opus' is experimental and might produce bad results.\r\n"
       "Add '-strict experimental' if you want to use it.\r\nOr use the non experimental encoder 'libopus'."},
      {"broken rate-control override",
       [&](TOpenerFFmpeg& f) {
         // An override holds three numbers, as in "0,10,2"; this one has a single number.
         f.Fvideo_rc_override_string = "10";
         return OutputFails(f, Dir.File("out.avi"));
       },
       "new_video_stream fail: error parsing rc_override"},
      {"output that is the input",
       [&](TOpenerFFmpeg& f) {
         // Inputs count from 0, so audio is #0 and the clip #1. The expected message shows that
         // the comparison goes past the first input.
         EXPECT_TRUE(f.OpenInputFile(audio));
         EXPECT_TRUE(f.OpenInputFile(clip));
         return OutputFails(f, clip);
       },
       "Output file '" + clip + "' is the same file as input file #1", 2},
      {"output that is the input through a linked folder",
       [&](TOpenerFFmpeg& f) {
         // The two paths differ as text, so the match has to come from the file they lead to.
         EXPECT_TRUE(f.OpenInputFile(clip));
         return OutputFails(f, Dir.File("linked/in.avi"));
       },
       "Output file '" + Dir.File("linked/in.avi") + "' is the same file as input file #0", 1},
      {"picture sequence without a number in the name",
       [&](TOpenerFFmpeg& f) { return OutputFails(f, Dir.File("picture.png")); },
       Dir.File("picture.png") + ": Number syntax expected in filename"},
      {"more outputs than the transcoder holds",
       [&](TOpenerFFmpeg& f) {
         // A successful opening returns the new number of outputs, here 1 and then 2. Neither file
         // is in the final listing, so an opened output that is never run must leave nothing
         // either.
         EXPECT_EQ(f.OpenOutputFile(Dir.File("1.avi"), false), 1);
         EXPECT_EQ(f.OpenOutputFile(Dir.File("2.avi"), false), 2);
         return OutputFails(f, Dir.File("3.avi"));
       },
       "max output files 2 reached", 0, 2},
      {"join output that would need more entries than the transcoder holds",
       [&](TOpenerFFmpeg& f) {
         EXPECT_TRUE(f.OpenInputFile(clip));
         EXPECT_TRUE(f.OpenInputFile(clip));
         // One of the two places is still free, so a plain output would fit. Joining with two
         // inputs open is what makes it too many.
         EXPECT_EQ(f.OpenOutputFile(Dir.File("1.avi"), false), 1);
         return OutputFails(f, Dir.File("joined.avi"), true);
       },
       "max output files 2 reached", 2, 1},
  };

  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.Title);
    {
      // The limit of 2 is the number in the "max ... files 2 reached" messages. The inner block
      // destroys the transcoder before the next case, and before the folder is listed.
      TOpenerFFmpeg ffmpeg(2);
      // Act must run before the counts are read, since it makes the openings they describe.
      EXPECT_EQ(c.Act(ffmpeg), c.Expected);
      EXPECT_EQ(ffmpeg.nb_input_files(), c.Inputs);
      EXPECT_EQ(ffmpeg.nb_output_files(), c.Outputs);
    }
  }
  // Nothing was written: the folder holds only what the test put there.
  std::set<std::string> left;
  // The iterator does not descend, so "folder.avi" and "linked" are one entry each, and the link
  // back to this folder causes no loop.
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"in.avi", "in.wav", "cut.mp4", "notes.txt", "empty.avi", "folder.avi",
                                         "linked"}));
}

// A file name longer than any fixed text buffer (six folders of 200 characters) stays whole in the
// messages about it.
TEST_F(OpenerFailures, MessagesCarryTheWholeLongFileName) {
  std::filesystem::path folder = Dir.Path();
  // Adds six folders, aaa... to fff..., so the names alone take 6 * 200 = 1200 characters, while
  // each stays short enough for common file systems.
  for (char c = 'a'; c < 'g'; ++c) folder /= std::string(200, c);
  // The folders must exist, so that the missing file is the reason for the refusal.
  std::filesystem::create_directories(folder);
  const std::string missing = (folder / "missing.avi").string();
  const std::string unknownKind = (folder / "out.xyz").string();
  const std::string picture = (folder / "picture.png").string();
  // Checks the premise: a shorter path would prove nothing about long messages.
  ASSERT_GT(missing.size(), 1200u);
  struct TCase {
    const char* Title;
    std::function<std::string(TOpenerFFmpeg&)> Act;
    std::string Expected;
  } cases[] = {
      {"missing input", [&](TOpenerFFmpeg& f) { return InputFails(f, missing); }, missing + ": No such file or directory"},
      {"output of an unknown kind", [&](TOpenerFFmpeg& f) { return OutputFails(f, unknownKind); },
       "Unable to find a suitable output format for '" + unknownKind + "'"},
      {"picture sequence without a number", [&](TOpenerFFmpeg& f) { return OutputFails(f, picture); },
       picture + ": Number syntax expected in filename"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TOpenerFFmpeg ffmpeg(2);
    EXPECT_EQ(c.Act(ffmpeg), c.Expected);
  }
}

// A copy asks for its kind even where the format has no codec of that kind by default; the copy
// options that cannot work (a volume change or frame hooks on copied streams) are refused by the loop
// when it sets the streams up, not here.
TEST_F(OpenerFailures, CopyAsksForItsKindEvenWhereTheFormatHasNoDefault) {
  std::string clip = Clip("in.avi", testing_support::AviPcmClip());
  // Needs no small limit, so it takes the constructor's default.
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(clip));
  ffmpeg.Fvideo_stream_copy = 1;
  ffmpeg.Faudio_stream_copy = 1;
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mp3"), false), 1) << ffmpeg.LastErrMsg();
  // The audio format still gets a video stream, because the copy was asked for: stream 0 is video
  // and stream 1 is audio.
  ASSERT_EQ(ffmpeg.Foutput_setups[0]->streams.size(), 2u);
  EXPECT_TRUE(ffmpeg.OutStream(0, 0).stream_copy);
  EXPECT_TRUE(ffmpeg.OutStream(0, 1).stream_copy);
  // A copy request is used up by the output that takes it, so a later output starts without one.
  EXPECT_EQ(ffmpeg.Fvideo_stream_copy, 0);
  EXPECT_EQ(ffmpeg.Faudio_stream_copy, 0);
}
