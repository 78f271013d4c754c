// Which inputs the probe takes: forced formats, inputs adopted from other components, and bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "Src/AVProbe/AVProbe.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// Checks which inputs a TAVProbe accepts and what state and message a refused one leaves behind.
// Each test generates its clips in a temporary directory, loads them by path or hands over a
// context opened directly through FFmpeg, then compares the probe's answers. One shared helper
// defines the unloaded state, which must hold again after a close, a failed load or a null handle.
// Adopted contexts belong to the test, so they are read again after the probe lets go of them.
class AVProbeInput : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test reaches the ff:: calls
  // without the libraries.
  void SetUp() override { ASSERT_TRUE(LoadLibrariesForTest(ConverterLibraries)); }
  TempDir FDir{"probe_input"};
};

// Unloaded counts are -1, not 0: a loaded file with no stream of a kind gives 0, as the
// subtitles-only case in BadInputs shows.
void ExpectUnloaded(const TCustomAVProbe& AProbe) {
  EXPECT_EQ(AProbe.FileHandle(), nullptr);
  EXPECT_EQ(AProbe.FileSize(), -1);
  EXPECT_EQ(AProbe.StreamCount(), -1);
  EXPECT_EQ(AProbe.ProgramCount(), -1);
  EXPECT_EQ(AProbe.AudioStreamCount(), -1);
  EXPECT_EQ(AProbe.VideoStreamCount(), -1);
  EXPECT_EQ(AProbe.SubtitleStreamCount(), -1);
  EXPECT_EQ(AProbe.FirstAudioStreamIndex(), -1);
  EXPECT_EQ(AProbe.FirstVideoStreamIndex(), -1);
  EXPECT_EQ(AProbe.FirstSubtitleStreamIndex(), -1);
  EXPECT_EQ(AProbe.ForceFormat(), "");
}

// Writes the first AFraction of ASource's bytes to ATarget.
void WritePart(const std::string& ASource, const std::string& ATarget, double AFraction) {
  std::ifstream in(ASource, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The temporary stream is closed at the end of the statement, so the file is complete before a
  // probe opens it. The length is cut to whole bytes: 1001 bytes at 0.5 write 500. AFraction must
  // stay within 0 to 1, or the write would run past the vector.
  std::ofstream(ATarget, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(static_cast<double>(bytes.size()) * AFraction));
}

// The caller owns the returned context and must close it; nullptr means it could not be opened or
// its streams could not be read.
AVFormatContext* OpenOwnInput(const std::string& APath) {
  AVFormatContext* context = nullptr;
  if (ff::avformat_open_input(&context, APath.c_str(), nullptr, nullptr) < 0) return nullptr;
  // Closing also sets context to nullptr, so this failure returns nullptr too. A failed open above
  // needs no close, because avformat_open_input frees the context itself.
  if (ff::avformat_find_stream_info(context, nullptr) < 0) ff::avformat_close_input(&context);
  return context;
}

// True when the context still reads packets (it was not closed under its owner).
bool StillReads(AVFormatContext* AContext) {
  AVPacket* packet = ff::av_packet_alloc();
  // Each call consumes one packet, and the end of the file also counts as failure, so the clip
  // needs more packets than there are calls on one context.
  bool ok = ff::av_read_frame(AContext, packet) >= 0;
  ff::av_packet_free(&packet);
  return ok;
}

}  // namespace

TEST_F(AVProbeInput, ForcedFormat) {
  std::string path = MakeClipOrFail(FDir, "clip.ts", MpegTsClip());
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(path, "mpegts")) << probe.LastErrMsg();
  EXPECT_EQ(probe.ForceFormat(), "mpegts");
  EXPECT_EQ(probe.FormatName(), "mpegts");
  EXPECT_EQ(probe.StreamCount(), 2);
  EXPECT_NE(probe.FileHandle()->flags & AVFMT_FLAG_NONBLOCK, 0);
  probe.CloseFile();
  ExpectUnloaded(probe);
}

// Loading reads the stream information only, never the whole file.
TEST_F(AVProbeInput, LoadingReadsOnlyTheStart) {
  ClipSpec spec = FrameNumberClip();
  spec.FrameCount = 250;  // about 2 MB
  for (const char* name : {"long.mkv", "long.avi"}) {
    SCOPED_TRACE(name);
    spec.Format = "";
    std::string path = MakeClipOrFail(FDir, name, spec);
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path)) << probe.LastErrMsg();
    // bytes_read counts what the I/O context has fetched so far. With about 2 MB of clip the limit
    // is about 500 KB, which a scan of the whole file would exceed.
    EXPECT_LT(probe.FileHandle()->pb->bytes_read, probe.FileSize() / 4);
  }
}

// A name the locale cannot hold is read through the probe's own file access; the name comes back as given.
TEST_F(AVProbeInput, NameOutsideTheLocale) {
  std::string path = MakeClipOrFail(FDir, "测试片段.mkv", FrameNumberClip());
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(path)) << probe.LastErrMsg();
  // Where the locale can hold the name, only the url check is skipped; the checks after it apply
  // either way.
  if (NeedUnicodeName(path)) {
    EXPECT_TRUE(IsUnicodeName(probe.FileHandle()->url));
  }
  EXPECT_EQ(probe.FileName(), path);
  EXPECT_EQ(probe.FileSize(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
  EXPECT_TRUE(probe.DecodeNextKeyFrame());
  EXPECT_TRUE(probe.DecodePreviousFrame());
  EXPECT_TRUE(probe.FrameInfo().Ready);
}

// An adopted input is read but never closed, and neither seeked nor decoded.
TEST_F(AVProbeInput, AdoptedInputStaysWithItsOwner) {
  std::string path = MakeClipOrFail(FDir, "clip.mkv", FrameNumberClip());
  std::string other = MakeClipOrFail(FDir, "other.avi", AviClip());
  AVFormatContext* context = OpenOwnInput(path);
  ASSERT_NE(context, nullptr);
  {
    // The inner block ends the probe before the context is closed, so the read after it shows what
    // the destructor did to an input it does not own.
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(other));  // its own input is closed when it adopts
    probe.SetFileHandle(context);
    EXPECT_EQ(probe.FileHandle(), context);
    EXPECT_FALSE(probe.OwnHandle());
    EXPECT_EQ(probe.StreamCount(), 2);
    EXPECT_EQ(probe.VideoStreamCount(), 1);
    EXPECT_EQ(probe.FileName(), path);
    EXPECT_EQ(probe.FileSize(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test: 0
    // on a match, npos otherwise.
    EXPECT_EQ(probe.FileInfoText().rfind("File Name: " + path + "\r\n", 0), 0u);

    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { probe.Seek(0); }, [&] { probe.Decode(); }, [&] { probe.DecodeNextKeyFrame(); },
             [&] { probe.DecodePreviousFrame(); }, [&] { probe.DecodePreviousKeyFrame(); }}) {
      try {
        operation();
        // Reached only when the operation did not throw. It records the failure without returning,
        // so the remaining operations are still tried.
        ADD_FAILURE() << "an adopted input was seeked or decoded";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "file cannot be seeked, handle is readonly.");
      }
      EXPECT_EQ(probe.LastErrMsg(), "file cannot be seeked, handle is readonly.");
    }

    probe.CloseFile();
    ExpectUnloaded(probe);
    EXPECT_TRUE(StillReads(context));

    probe.SetFileHandle(context);
    ASSERT_TRUE(probe.LoadFile(other));  // loading drops the adopted input without closing it
    EXPECT_TRUE(probe.OwnHandle());
    EXPECT_TRUE(StillReads(context));

    // At this point the probe holds its own input again, so adoption is tried over an owned file,
    // then undone with a null handle.
    probe.SetFileHandle(context);
    probe.SetFileHandle(nullptr);
    ExpectUnloaded(probe);
    probe.SetFileHandle(context);
  }  // destroyed while holding the adopted input
  EXPECT_TRUE(StillReads(context));
  ff::avformat_close_input(&context);
}

TEST_F(AVProbeInput, QueriesWithoutInput) {
  TAVProbe probe;
  ExpectUnloaded(probe);
  struct Case {
    const char* Name;
    std::function<bool(TAVProbe&)> Query;  // true when it gave its empty result
  } cases[] = {
      {"FileName", [](TAVProbe& p) { return p.FileName().empty(); }},
      {"FormatName", [](TAVProbe& p) { return p.FormatName().empty(); }},
      {"FileInfoText", [](TAVProbe& p) { return p.FileInfoText().empty(); }},
      {"FileStreamInfo", [](TAVProbe& p) { return p.FileStreamInfo().Duration == -1 && p.FileStreamInfo().BitRate == -1; }},
      {"VideoStreamInfo", [](TAVProbe& p) { return p.VideoStreamInfo(0).Width == -1; }},
      {"IsAudioStream", [](TAVProbe& p) { return !p.IsAudioStream(0); }},
      {"Position", [](TAVProbe& p) { return p.Position() == -1; }},
      {"Seek", [](TAVProbe& p) { return !p.Seek(0); }},
      {"Decode", [](TAVProbe& p) { return !p.Decode(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The probe is shared by all cases. Without this failed load, the "file not loaded." left by
    // one query would let the next pass even if it set no message.
    EXPECT_FALSE(probe.LoadFile(FDir.File("none.avi")));  // leaves another message first
    EXPECT_TRUE(c.Query(probe));
    EXPECT_EQ(probe.LastErrMsg(), "file not loaded.");
  }
  ExpectUnloaded(probe);
}

// Bad input: the message each gives, and the state the probe is left in.
TEST_F(AVProbeInput, BadInputs) {
  std::string good = MakeClipOrFail(FDir, "good.mkv", FrameNumberClip());
  ClipSpec subtitlesOnly = SubtitleClip();
  subtitlesOnly.HasVideo = false;
  subtitlesOnly.Audio.clear();
  std::string subtitles = MakeClipOrFail(FDir, "subtitles.mkv", subtitlesOnly);
  ClipSpec mp4 = Mp4Mpeg4Clip();
  std::string wholeMp4 = MakeClipOrFail(FDir, "whole.mp4", mp4);

  std::string missing = FDir.File("missing.mp4");
  std::string empty = FDir.File("empty.mp4");
  // Creates a file of zero bytes, so that opening succeeds and the refusal comes from the content,
  // unlike the missing file.
  std::ofstream(empty).close();
  std::string text = FDir.File("text.mp4");
  std::ofstream(text) << "This is a text file, not a clip.\n";
  std::string cutMp4 = FDir.File("cut.mp4");
  WritePart(wholeMp4, cutMp4, 0.5);  // the index (at the end) is gone
  std::string cutMkv = FDir.File("cut.mkv");
  // Matroska can be read from the front without its index, so this half still loads, where the cut
  // MP4 does not.
  WritePart(good, cutMkv, 0.5);

  struct Case {
    const char* Name;
    std::string File;
    std::string Format;
    bool Loads;
    // Must be set whenever Loads is true, since calling an empty std::function throws; refused
    // cases pass nullptr because it is never called for them.
    std::function<void(TAVProbe&)> Then;  // run after a successful load
    std::string Message;
  } cases[] = {
      {"missing file", missing, "", false, nullptr, missing + ": No such file or directory"},
      {"empty file", empty, "", false, nullptr, empty + ": Invalid data found when processing input"},
      {"text file named .mp4", text, "", false, nullptr, text + ": Invalid data found when processing input"},
      {"mp4 without its index", cutMp4, "", false, nullptr, cutMp4 + ": Invalid data found when processing input"},
      {"unknown forced format", good, "no_such_format", false, nullptr, "Unknown input format: no_such_format"},
      {"forced format of another kind", good, "wav", false, nullptr, good + ": Invalid data found when processing input"},
      {"truncated matroska decodes to its end", cutMkv, "", true,
       [](TAVProbe& p) {
         // The limit of 100 stops the loop if Decode never fails, and the check for fewer than 40
         // then reports it. Eof tells a normal end from a decode that failed earlier.
         int frames = 0;
         while (p.Decode() && frames < 100) ++frames;
         EXPECT_GT(frames, 0);
         EXPECT_LT(frames, 40);
         EXPECT_TRUE(p.Eof());
       },
       "stream eof reached."},
      {"subtitles only: no video to decode", subtitles, "", true,
       [](TAVProbe& p) {
         EXPECT_EQ(p.StreamCount(), 1);
         EXPECT_EQ(p.SubtitleStreamCount(), 1);
         EXPECT_EQ(p.VideoStreamCount(), 0);
         EXPECT_EQ(p.AudioStreamCount(), 0);
         EXPECT_EQ(p.FirstSubtitleStreamIndex(), 0);
         EXPECT_EQ(p.FirstVideoStreamIndex(), -1);
         EXPECT_FALSE(p.Decode());
       },
       "no video stream."},
      {"subtitles only: no audio record", subtitles, "", true,
       [](TAVProbe& p) { EXPECT_EQ(p.FirstAudioStreamInfo().SampleRate, -1); }, "no audio stream."},
      {"stream index out of range", good, "", true,
       [](TAVProbe& p) { EXPECT_EQ(p.VideoStreamInfo(2).Width, -1); }, "stream index #2 is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(good));  // a failed load also drops what was loaded before
    EXPECT_EQ(probe.LoadFile(c.File, c.Format), c.Loads);
    if (c.Loads) {
      c.Then(probe);
    } else {
      ExpectUnloaded(probe);
    }
    // Compared last on purpose: the message must survive the getters that ExpectUnloaded calls,
    // and for loaded files it comes from the last failing call in Then.
    EXPECT_EQ(probe.LastErrMsg(), c.Message);
  }
}
