// Seeking and decoding single frames with TAVProbe. The clips carry their frame number in the picture,
// so each test knows which frame it got; key frames come every 10 frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFUtils.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

constexpr std::int64_t kFrame = 40000;  // microseconds per frame at 25 fps

class AVProbeFrames : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadLibrariesForTest(ConverterLibraries)); }

  void Load(const ClipSpec& ASpec, const std::string& AName = "frames.mkv") {
    std::string path = MakeClipOrFail(FDir, AName, ASpec);
    ASSERT_TRUE(FProbe.LoadFile(path)) << FProbe.LastErrMsg();
  }

  // The number drawn in the held frame (through CopyToBitmap), -1 when none can be read.
  int HeldNumber() {
    TBitmap bitmap;
    if (!FProbe.CopyToBitmap(bitmap)) return -1;
    return ReadFrameNumberFromBGR(bitmap.Data(), bitmap.RowSize(), bitmap.Width(), bitmap.Height());
  }

  // Decodes the next frame and gives its number (-1 when decoding failed).
  int Next() { return FProbe.Decode() ? HeldNumber() : -1; }

  TempDir FDir{"probe_frames"};
  TAVProbe FProbe;
};

ClipSpec WithBFrames(ClipSpec ASpec) {
  ASpec.Video.MaxBFrames = 2;
  return ASpec;
}

}  // namespace

// Every frame comes out once, in order, with its time and key-frame flag; frames the decoder holds back
// for reordering at the end of the file are delivered too.
TEST_F(AVProbeFrames, DecodesEveryFrameInOrderUpToTheEnd) {
  for (bool bFrames : {false, true}) {
    SCOPED_TRACE(bFrames ? "with B-frames" : "without B-frames");
    Load(bFrames ? WithBFrames(FrameNumberClip()) : FrameNumberClip(), bFrames ? "b.mkv" : "p.mkv");
    for (int n = 0; n < 40; ++n) {
      ASSERT_EQ(Next(), n) << FProbe.LastErrMsg();
      const TFrameInfo& frame = FProbe.FrameInfo();
      EXPECT_EQ(frame.PTS, n * kFrame);
      EXPECT_EQ(frame.IsKeyFrame, n % 10 == 0) << n;
      if (n % 10 == 0) {
        EXPECT_EQ(frame.PictureType, ptI);
      }
      EXPECT_EQ(frame.Width, 160);
      EXPECT_EQ(frame.Height, 120);
      EXPECT_EQ(frame.PixFmt, AV_PIX_FMT_YUV420P);
      EXPECT_EQ(frame.StreamIndex, 0);
      EXPECT_TRUE(frame.Ready);
    }
    EXPECT_FALSE(FProbe.Decode());
    EXPECT_TRUE(FProbe.Eof());
    EXPECT_EQ(FProbe.LastErrMsg(), "stream eof reached.");
    EXPECT_FALSE(FProbe.Decode());  // stays at the end

    // A seek to the start leaves the end again.
    EXPECT_TRUE(FProbe.Seek(0));
    EXPECT_FALSE(FProbe.Eof());
    EXPECT_EQ(Next(), 0);
  }
}

TEST_F(AVProbeFrames, NextKeyFrames) {
  Load(FrameNumberClip());
  // Without a held frame the target is one frame duration: the key frame after the first.
  ASSERT_TRUE(FProbe.DecodeNextKeyFrame()) << FProbe.LastErrMsg();
  EXPECT_EQ(HeldNumber(), 10);
  EXPECT_TRUE(FProbe.FrameInfo().IsKeyFrame);
  ASSERT_TRUE(FProbe.DecodeNextKeyFrame());
  EXPECT_EQ(HeldNumber(), 20);
  ASSERT_TRUE(FProbe.Decode());
  ASSERT_TRUE(FProbe.Decode());
  ASSERT_TRUE(FProbe.DecodeNextKeyFrame());
  EXPECT_EQ(HeldNumber(), 30);
  // No key frame after the last one.
  EXPECT_FALSE(FProbe.DecodeNextKeyFrame());
}

TEST_F(AVProbeFrames, PreviousFrameAndPreviousKeyFrame) {
  Load(WithBFrames(FrameNumberClip()));
  for (int n = 0; n <= 12; ++n) ASSERT_EQ(Next(), n);
  // Backwards one frame at a time across a key frame.
  for (int expected : {11, 10, 9, 8}) {
    ASSERT_TRUE(FProbe.DecodePreviousFrame()) << FProbe.LastErrMsg();
    EXPECT_EQ(HeldNumber(), expected);
    EXPECT_EQ(FProbe.FrameInfo().PTS, expected * kFrame);
  }
  ASSERT_TRUE(FProbe.DecodePreviousKeyFrame());
  EXPECT_EQ(HeldNumber(), 0);

  // From the third frame the previous frame is the second.
  ASSERT_TRUE(FProbe.Seek(0));
  for (int n = 0; n <= 2; ++n) ASSERT_EQ(Next(), n);
  ASSERT_TRUE(FProbe.DecodePreviousFrame());
  EXPECT_EQ(HeldNumber(), 1);

  // The previous key frame of a key frame is the one before it; before the first there is the first.
  ASSERT_TRUE(FProbe.Seek(25 * kFrame, {sfBackward}));
  ASSERT_EQ(Next(), 20);
  ASSERT_TRUE(FProbe.DecodePreviousKeyFrame());
  EXPECT_EQ(HeldNumber(), 10);
  ASSERT_TRUE(FProbe.DecodePreviousKeyFrame());
  EXPECT_EQ(HeldNumber(), 0);
  ASSERT_TRUE(FProbe.DecodePreviousKeyFrame());
  EXPECT_EQ(HeldNumber(), 0);

  // Right after loading (no frame decoded yet) the search starts from the end of the file.
  ASSERT_TRUE(FProbe.LoadFile(FDir.File("frames.mkv")));
  ASSERT_TRUE(FProbe.DecodePreviousKeyFrame());
  EXPECT_EQ(HeldNumber(), 30);
}

TEST_F(AVProbeFrames, SeekByTimeAndByBytes) {
  Load(FrameNumberClip());
  ASSERT_TRUE(FProbe.Seek(15 * kFrame, {sfBackward}));
  EXPECT_FALSE(FProbe.FrameInfo().Ready);  // a seek drops the held frame
  EXPECT_EQ(Next(), 10);
  // A negative time is the start.
  ASSERT_TRUE(FProbe.Seek(-5 * kFrame));
  EXPECT_EQ(Next(), 0);
  std::int64_t position = FProbe.FrameInfo().Position;
  EXPECT_GE(position, 0);
  EXPECT_GE(FProbe.Position(), position);
}

// Byte positions: the start of a transport stream gives its first frame, its middle a later key frame.
TEST_F(AVProbeFrames, SeekByBytes) {
  ClipSpec spec = FrameNumberClip();
  spec.Format = "mpegts";
  spec.Video.Codec = "mpeg2video";
  spec.Audio.clear();
  Load(spec, "bytes.ts");
  for (int n = 0; n < 5; ++n) ASSERT_EQ(Next(), n);
  ASSERT_TRUE(FProbe.Seek(FProbe.FileSize() / 2, {sfByte})) << FProbe.LastErrMsg();
  int middle = Next();
  EXPECT_GE(middle, 10);
  EXPECT_EQ(middle % 10, 0);
  ASSERT_TRUE(FProbe.Seek(0, {sfByte})) << FProbe.LastErrMsg();
  EXPECT_EQ(Next(), 0);
}

// The first frame of a stream that starts at 1.4 s is at 0.
TEST_F(AVProbeFrames, TimesCountFromTheStreamStart) {
  for (const char* name : {"late.ts", "late.mkv"}) {
    SCOPED_TRACE(name);
    ClipSpec spec = FrameNumberClip();
    if (std::string(name) == "late.ts") {
      spec.Format = "mpegts";
      spec.Video.Codec = "mpeg2video";
      spec.Audio.clear();
    }
    spec.StartOffset = 1.4;
    Load(spec, name);
    EXPECT_NEAR(FProbe.FirstVideoStreamInfo().StartTimeScaled, 1400000, 1000);
    ASSERT_EQ(Next(), 0);
    EXPECT_EQ(FProbe.FrameInfo().PTS, 0);
    EXPECT_NE(FProbe.FrameInfo().OriginalPTS, AV_NOPTS_VALUE);
    ASSERT_EQ(Next(), 1);
    EXPECT_EQ(FProbe.FrameInfo().PTS, kFrame);
    ASSERT_TRUE(FProbe.Seek(22 * kFrame, {sfBackward}));
    int n = Next();
    EXPECT_GE(n, 10);
    EXPECT_EQ(FProbe.FrameInfo().PTS, n * kFrame);
    // Time 0 is the stream's start.
    ASSERT_TRUE(FProbe.Seek(0)) << FProbe.LastErrMsg();
    EXPECT_EQ(Next(), 0);
  }
}

// A transport stream cut after its first key frame: its first decodable frame lies after the stream's
// start, so no backward seek reaches a frame before it. Stepping back ends with an error.
TEST_F(AVProbeFrames, PreviousKeyFrameGivesUpAtTheStart) {
  ClipSpec spec = FrameNumberClip();
  spec.Format = "mpegts";
  spec.Video.Codec = "mpeg2video";
  spec.Audio.clear();
  std::string whole = MakeClipOrFail(FDir, "whole.ts", spec);
  std::ifstream in(whole, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t cut = bytes.size() / 188 / 8 * 188;  // inside the first group of pictures
  std::string path = FDir.File("cut.ts");
  std::ofstream(path, std::ios::binary).write(bytes.data() + cut, static_cast<std::streamsize>(bytes.size() - cut));
  ASSERT_TRUE(FProbe.LoadFile(path)) << FProbe.LastErrMsg();

  ASSERT_EQ(Next(), 10);
  ASSERT_GT(FProbe.FrameInfo().PTS, 0);
  EXPECT_FALSE(FProbe.DecodePreviousKeyFrame());
  EXPECT_EQ(FProbe.LastErrMsg().rfind("Could not seek to the previous key-frame. ", 0), 0u) << FProbe.LastErrMsg();
}

// A transport stream (a seek lands on any picture, and an H.264 decoder shows nothing before the next key
// frame) with key frames 10 s apart, and sound from 10 s on: from the middle, the step back reaches the
// key frame before the held picture, reading the file about once (it stepped back one frame a round,
// each round reading and decoding up to the next key frame: well over a hundred times the file).
TEST_F(AVProbeFrames, PreviousKeyFrameOfATransportStreamWithKeyFramesFarApart) {
  ClipSpec spec = FrameNumberClip();
  spec.Format = "mpegts";
  spec.FrameCount = 625;  // 25 s
  spec.Video.Codec = "libx264";
  spec.Video.GopSize = 250;
  spec.AudioStart = 10;
  spec.Audio[0].Codec = "mp2";
  const std::string path = MakeClipOrFail(FDir, "apart.ts", spec);
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(FProbe.LoadFile(path)) << FProbe.LastErrMsg();
  const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(path));

  // From the middle (the decoder gives the first picture it can show after the place: a key frame),
  // back key frame by key frame to the start.
  ASSERT_TRUE(FProbe.Seek(625 * kFrame / 2, {sfBackward})) << FProbe.LastErrMsg();
  ASSERT_GT(Next(), 250) << FProbe.LastErrMsg();
  for (int held = HeldNumber(); held > 0; held = HeldNumber()) {
    SCOPED_TRACE(held);
    const std::int64_t before = BytesReadByProcess();
    ASSERT_TRUE(FProbe.DecodePreviousKeyFrame()) << FProbe.LastErrMsg();
    EXPECT_LE(BytesReadByProcess() - before, 2 * size);
    EXPECT_TRUE(FProbe.FrameInfo().IsKeyFrame);
    EXPECT_EQ(HeldNumber(), (held - 1) / 250 * 250);
    EXPECT_EQ(FProbe.FrameInfo().PTS, HeldNumber() * kFrame);
  }
}

TEST_F(AVProbeFrames, CopyToBitmap) {
  Load(FrameNumberClip());
  TBitmap bitmap(7, 5);
  bitmap.Fill(clWhite);
  TBitmap untouched = bitmap;
  EXPECT_FALSE(FProbe.CopyToBitmap(bitmap));
  EXPECT_EQ(FProbe.LastErrMsg(), "picture not ready, please decode first");
  EXPECT_EQ(bitmap, untouched);

  ASSERT_TRUE(FProbe.Decode());
  ASSERT_TRUE(FProbe.Decode());
  ASSERT_TRUE(FProbe.CopyToBitmap(bitmap));
  EXPECT_EQ(bitmap.Width(), 160);
  EXPECT_EQ(bitmap.Height(), 120);
  EXPECT_EQ(ReadFrameNumberFromBGR(bitmap.Data(), bitmap.RowSize(), 160, 120), 1);
}

// A failed seek keeps its error text; the position traces at debug level do not replace it.
TEST_F(AVProbeFrames, FailedSeekKeepsItsMessage) {
  Load(FrameNumberClip());
  ASSERT_TRUE(FProbe.Decode());
  EXPECT_FALSE(FProbe.Seek(60 * kFrame));
  EXPECT_EQ(FProbe.LastErrMsg(), "could not seek to position 2.400 seconds");

  // MP4 takes no byte positions.
  ClipSpec spec = FrameNumberClip();
  spec.Format = "mp4";
  spec.Audio.clear();
  Load(spec, "frames.mp4");
  ASSERT_TRUE(FProbe.Decode());
  EXPECT_FALSE(FProbe.Seek(1000, {sfByte}));
  EXPECT_EQ(FProbe.LastErrMsg(), "could not seek to position 1000 bytes");
}

TEST_F(AVProbeFrames, StreamChoiceAndItsMessages) {
  Load(FrameNumberClip());
  EXPECT_FALSE(FProbe.Decode(1));
  EXPECT_EQ(FProbe.LastErrMsg(), "stream #1 is not video stream.");
  EXPECT_FALSE(FProbe.Decode(2));
  EXPECT_EQ(FProbe.LastErrMsg(), "stream index #2 is invalid.");
  EXPECT_FALSE(FProbe.DecodeNextKeyFrame(7));
  EXPECT_EQ(FProbe.LastErrMsg(), "stream index #7 is invalid.");
  ASSERT_TRUE(FProbe.Decode(0));
  EXPECT_EQ(HeldNumber(), 0);
  EXPECT_EQ(Next(), 1);  // the stream decoded last
}

// A picture file holds one frame: decoding again gives it again, and it cannot be seeked. Picture files
// are found by their content (png_pipe, jpeg_pipe) or read as "image2" when that format is forced.
TEST_F(AVProbeFrames, PictureFiles) {
  std::string png = MakeClipOrFail(FDir, "picture.png", PngImage());
  std::string jpeg = MakeClipOrFail(FDir, "picture.jpg", JpegImage());
  for (const auto& [file, format] : std::vector<std::pair<std::string, std::string>>{
           {png, ""}, {jpeg, ""}, {png, "image2"}}) {
    SCOPED_TRACE(file + " " + format);
    ASSERT_TRUE(FProbe.LoadFile(file, format)) << FProbe.LastErrMsg();
    ASSERT_TRUE(FProbe.Decode()) << FProbe.LastErrMsg();
    EXPECT_EQ(FProbe.FrameInfo().Width, 160);
    EXPECT_TRUE(FProbe.Decode());
    EXPECT_TRUE(FProbe.FrameInfo().Ready);
    EXPECT_FALSE(FProbe.Seek(0));
    EXPECT_EQ(FProbe.LastErrMsg(), "\"image2\" format cannot to be seeked.");
    EXPECT_TRUE(FProbe.FrameInfo().Ready);  // a refused seek keeps the frame
  }
}
