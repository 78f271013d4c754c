// Files that carry a cover picture (an attached picture, which the demuxers present as a video stream
// of one picture), converted through the main window's own path: the format chosen in the category
// menu and the format combo, the file added, the batch started from the rows.
//
// Music with a cover (marked as one, or an ordinary track of one picture) converts under a format of
// every kind of container: the whole sound, and where the format makes a video, the cover as its
// picture for as long as the sound lasts, at a rate that never comes from the cover, in a pixel format
// every player shows. A video with a cover converts its own pictures with their own shape and pixel
// format; the cover neither replaces nor shapes them.
//
// A video of two video streams (beside its moving pictures a cover that the muxer wrote as an ordinary
// track, or a second video) takes its size, shape, pixel format and rate from the stream whose pictures
// it shows. A song whose cover cannot be decoded converts as a song without a cover; a cover of any size
// gives a video every encoder of the presets takes.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/FileRows.h"
#include "catalogue/PresetDefaults.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using testing_support::ClipSpec;
using testing_support::ProbedStream;
using testing_support::ProbeResult;

// The number the covers of these tests show (drawn with the frame-number pattern); no picture of a
// video counts that far.
constexpr int kCoverNumber = 321;

class CoverConversionsTest : public TBatchWindowTest {
protected:
  std::string MakeInput(const std::string& AName, ClipSpec ASpec) {
    ASpec.Cover.Number = kCoverNumber;
    return testing_support::MakeClipOrFail(Media, AName, ASpec);
  }
  // Adds AFile once under each preset of ACodes, as the user does (the format chosen with no row
  // selected, the file added), and runs the batch; no message is shown. A preset of AOriginalSize gets
  // the size choice that keeps the source's size.
  void ConvertUnder(const std::vector<int>& ACodes, const std::string& AFile, const std::vector<int>& AOriginalSize = {}) {
    Start();
    for (std::size_t i = 0; i < ACodes.size(); ++i) {
      const int code = ACodes[i];
      SCOPED_TRACE(code);
      ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), code));
      if (std::find(AOriginalSize.begin(), AOriginalSize.end(), static_cast<int>(i)) != AOriginalSize.end()) {
        ASSERT_NO_FATAL_FAILURE(PickParamItem(Main(), catalogue::TParamCombo::Size, "保持原分辨率"));
      }
      Dialogs.AnswerOpenFiles({AFile});
      Main().btnAdd.Click();
      for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
    }
    ASSERT_EQ(Main().lvFiles.Count(), static_cast<int>(ACodes.size()));
    ASSERT_NO_FATAL_FAILURE(RunBatch(300000));
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  }
  // The output of row ARow: converted whole, every packet decodes.
  ProbeResult ConvertedOutput(int ARow) {
    EXPECT_EQ(Cell(ARow, file_row::siProgress), "100%");
    ProbeResult out = testing_support::ProbeFile(OutputOf(ARow));
    EXPECT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
    return out;
  }
};

double SoundLength(const ProbedStream& ASound) {
  return ASound.SampleRate > 0 ? static_cast<double>(ASound.Samples) / ASound.SampleRate : 0.0;
}

// ---- music with a cover ---------------------------------------------------------------------------------

struct TMusicCase {
  const char* Name;
  ClipSpec (*Spec)();
  const char* FileName;
  const char* CoverPixelFormat;  // "": the encoder's first
  int CoverWidth, CoverHeight;
  // The cover is an ordinary video track of one picture, not marked as a cover (Matroska writes a cover
  // so; FFmpeg's command line so copies an MP3's cover into MKV, MKA and MP4).
  bool CoverAsTrack = false;
};

void PrintTo(const TMusicCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class MusicWithCover : public CoverConversionsTest, public ::testing::WithParamInterface<TMusicCase> {};

// A format of each kind of container: MP4 (H.264 1280*720), MOV, 3GP (H.263), MKV with the original
// frame rate, AVI, FLV, WMV, ASF, MPEG-1, and two formats of sound alone (MP3, M4A).
const std::vector<int> kFormatOfEachKind = {2301, 607, 3209, 2108, 1600, 500, 1300, 1200, 400, 2600, 3004};

TEST_P(MusicWithCover, ConvertsUnderAFormatOfEachKindWithTheCoverForTheWholeSound) {
  ClipSpec spec = GetParam().Spec();
  spec.Duration = 1.5;
  spec.Cover.PixelFormat = GetParam().CoverPixelFormat;
  spec.Cover.Width = GetParam().CoverWidth;
  spec.Cover.Height = GetParam().CoverHeight;
  const std::string input = MakeInput(GetParam().FileName, spec);
  ASSERT_FALSE(input.empty());
  const ProbeResult in = testing_support::ProbeFile(input);
  ASSERT_TRUE(in.Ok) << in.Error;
  const ProbedStream* inCover = in.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(inCover, nullptr) << "the input has no cover: " << in.Describe();
  if (GetParam().CoverAsTrack) {
    ASSERT_TRUE(!inCover->AttachedPicture() && inCover->Frames == 1) << "the cover is no track of one picture: " << in.Describe();
  } else {
    ASSERT_TRUE(inCover->AttachedPicture()) << "the input has no cover: " << in.Describe();
  }
  ASSERT_NE(in.First(AVMEDIA_TYPE_AUDIO), nullptr);
  const double length = SoundLength(*in.First(AVMEDIA_TYPE_AUDIO));
  ASSERT_NEAR(length, 1.5, 0.1) << in.Describe();
  // A track of one picture shows its first picture's number.
  const int coverNumber = spec.Cover.Codec.empty() ? 0 : kCoverNumber;

  ASSERT_NO_FATAL_FAILURE(ConvertUnder(kFormatOfEachKind, input));
  for (std::size_t row = 0; row < kFormatOfEachKind.size(); ++row) {
    const int code = kFormatOfEachKind[row];
    SCOPED_TRACE("preset " + std::to_string(code) + ", " + OutputOf(static_cast<int>(row)));
    const ProbeResult out = ConvertedOutput(static_cast<int>(row));
    const ProbedStream* sound = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(sound, nullptr) << out.Describe();
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Describe();
    EXPECT_NEAR(SoundLength(*sound), length, 0.1) << out.Describe();

    // A format of sound alone writes the sound alone, as for music without a cover.
    if (catalogue::FindPresetDefaults(code)->DisableVideo) {
      EXPECT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 0) << out.Describe();
      continue;
    }
    // The cover is the picture of an ordinary video that lasts as long as the sound, in the limited-range
    // 4:2:0 that every player shows.
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Describe();
    const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr) << out.Describe();
    EXPECT_FALSE(video->AttachedPicture()) << out.Describe();
    EXPECT_EQ(video->PixelFormat, "yuv420p") << out.Describe();
    EXPECT_NE(video->ColorRange, AVCOL_RANGE_JPEG) << out.Describe();
    const double rate = av_q2d(video->FrameRate);
    EXPECT_TRUE(rate >= 5 && rate <= 30) << rate << " pictures a second; " << out.Describe();
    ASSERT_GT(video->Frames, 1) << out.Describe();
    // (An MPEG program stream starts its times later by the muxer's delay.)
    const double start = std::max(out.StartTime, 0.0);
    EXPECT_LT(video->FirstFrameTime() - start, 0.1) << out.Describe();
    EXPECT_NEAR(video->EndTime() - start, length, 0.15) << out.Describe();
    EXPECT_LT(video->LargestGap(), 0.1) << out.Describe();
    for (int number : video->FrameNumbers) EXPECT_EQ(number, coverNumber);
  }
}

// A song in MKA whose cover the muxer wrote as an ordinary track of one picture, after the sound.
ClipSpec MkaWithItsCoverAsATrack() {
  ClipSpec spec = testing_support::FlacCoverClip();
  spec.Format = "matroska";
  return spec;
}

// A song in MP4 whose cover is an ordinary MJPEG track of one picture, before the sound.
ClipSpec Mp4WithItsCoverAsATrack() {
  ClipSpec spec = testing_support::M4aCoverClip();
  spec.Format = "mp4";
  spec.Cover.Codec.clear();
  spec.HasVideo = true;
  spec.Video.Codec = "mjpeg";
  spec.Video.FrameNumberPattern = true;
  spec.Video.PictureCount = 1;
  return spec;
}

// A song in WMA (ASF) whose cover is an ordinary MJPEG track of one picture, which the headers do not
// tell from a slide show (no frame count, no frame rate, the file's length).
ClipSpec WmaWithItsCoverAsATrack() {
  ClipSpec spec = Mp4WithItsCoverAsATrack();
  spec.Format = "asf";
  spec.Audio[0].Codec = "wmav2";
  return spec;
}

INSTANTIATE_TEST_SUITE_P(Table, MusicWithCover,
                         ::testing::Values(TMusicCase{"Mp3Jpeg444Cover", testing_support::Mp3CoverClip, "song.mp3", "yuvj444p", 160, 120},
                                           TMusicCase{"M4aPngCover", testing_support::M4aCoverClip, "song.m4a", "", 160, 120},
                                           TMusicCase{"FlacOddSizedJpegCover", testing_support::FlacCoverClip, "song.flac", "", 161, 121},
                                           TMusicCase{"MkaCoverAsATrack", MkaWithItsCoverAsATrack, "song.mka", "", 160, 120, true},
                                           TMusicCase{"Mp4CoverAsATrack", Mp4WithItsCoverAsATrack, "song.mp4", "", 160, 120, true},
                                           TMusicCase{"WmaCoverAsATrack", WmaWithItsCoverAsATrack, "song.wma", "", 160, 120, true}),
                         [](const ::testing::TestParamInfo<TMusicCase>& AInfo) { return std::string(AInfo.param.Name); });

// ---- videos of two video streams ----------------------------------------------------------------

// A video whose moving pictures come first, beside a cover or a second video.
struct TTwoVideoCase {
  const char* Name;
  ClipSpec (*Spec)();
  const char* FileName;
  bool AttachedCover;  // the second video stream is marked as a cover
  int Width, Height;   // of the moving pictures
  double ShownAspect;  // their width / height as shown
};

void PrintTo(const TTwoVideoCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// A downloaded video: a 16:9 MP4 (320x180, square pixels, yuv420p, 30 pictures a second) carrying a
// square JPEG cover.
ClipSpec Mp4WithACover() {
  ClipSpec spec = testing_support::Mp4CoverClip();
  spec.Video.FrameRate = AVRational{30, 1};
  spec.Video.FrameNumberPattern = true;
  return spec;
}

// An MKV whose moving pictures are ACodec at AWidth x AHeight, 30 a second, with frame numbers.
ClipSpec MkvVideo(const char* ACodec, int AWidth, int AHeight) {
  ClipSpec spec = testing_support::MkvClip();
  spec.Video.Codec = ACodec;
  spec.Video.Width = AWidth;
  spec.Video.Height = AHeight;
  spec.Video.FrameRate = AVRational{30, 1};
  spec.Video.FrameNumberPattern = true;
  return spec;
}

// An MKV in which the muxer wrote a square JPEG cover as an ordinary video track of one picture, after an
// MPEG-2 video of 4:3 shown on non-square pixels (176x144 at 12:11).
ClipSpec MkvWithItsCoverAsATrack() {
  ClipSpec spec = MkvVideo("mpeg2video", 176, 144);
  spec.Video.SampleAspect = AVRational{12, 11};
  spec.Audio[0].Codec = "mp2";
  spec.Cover.Codec = "mjpeg";
  spec.Cover.Width = 120;
  spec.Cover.Height = 120;
  return spec;
}

// An MKV of two videos: 320x180 (16:9), then 160x120 (4:3) at 25 pictures a second without frame
// numbers.
ClipSpec MkvOfTwoShapes() {
  ClipSpec spec = MkvVideo("mpeg4", 320, 180);
  testing_support::VideoTrackSpec second;
  second.Codec = "mpeg4";
  spec.MoreVideo.push_back(second);
  return spec;
}

class VideoOfTwoVideoStreams : public CoverConversionsTest, public ::testing::WithParamInterface<TTwoVideoCase> {};

// Under MP4 H.264 1280*720 (2301), AVI MPEG-4 1280*720 (1600), WMV (1300) and MKV at the original frame
// rate (2108, once at its 320*240 and once at the original size): each output is an ordinary video of
// the moving pictures, as long as they are, with their shape, in a limited-range YUV 4:2:0; at their
// rate, and where the original is kept at their size. The other stream neither replaces nor shapes them.
TEST_P(VideoOfTwoVideoStreams, KeepsTheSizeShapePixelFormatAndRateOfThePicturesItShows) {
  const TTwoVideoCase& c = GetParam();
  ClipSpec spec = c.Spec();
  spec.Duration = 1.0;
  const std::string input = MakeInput(c.FileName, spec);
  ASSERT_FALSE(input.empty());
  const ProbeResult in = testing_support::ProbeFile(input, false);
  ASSERT_TRUE(in.Ok) << in.Error;
  ASSERT_EQ(in.Count(AVMEDIA_TYPE_VIDEO), 2) << in.Describe();
  const auto covers = std::count_if(in.Streams.begin(), in.Streams.end(), [](const ProbedStream& AStream) { return AStream.AttachedPicture(); });
  ASSERT_EQ(covers, c.AttachedCover ? 1 : 0) << in.Describe();

  const std::vector<int> codes = {2301, 1600, 1300, 2108, 2108};
  const int originalSize = 4;
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input, {originalSize}));
  for (std::size_t row = 0; row < codes.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(codes[row]) + ", " + OutputOf(static_cast<int>(row)));
    const ProbeResult out = ConvertedOutput(static_cast<int>(row));
    ASSERT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Describe();
    const ProbedStream& video = *out.First(AVMEDIA_TYPE_VIDEO);
    EXPECT_FALSE(video.AttachedPicture()) << out.Describe();
    ASSERT_GT(video.SampleAspect.num, 0) << out.Describe();
    const double shown = static_cast<double>(video.Width) * video.SampleAspect.num /
                         (static_cast<double>(video.Height) * video.SampleAspect.den);
    EXPECT_NEAR(shown, c.ShownAspect, 0.02) << out.Describe();
    EXPECT_EQ(video.PixelFormat, "yuv420p") << out.Describe();
    EXPECT_NE(video.ColorRange, AVCOL_RANGE_JPEG) << out.Describe();
    EXPECT_NEAR(video.EndTime(), 1.0, 0.1) << out.Describe();
    ASSERT_FALSE(video.FrameNumbers.empty());
    for (int number : video.FrameNumbers) EXPECT_TRUE(number >= 0 && number < 30) << "not a moving picture: " << number;
    if (codes[row] == 2108) {
      EXPECT_NEAR(av_q2d(video.FrameRate), 30.0, 0.01) << out.Describe();
    }
    if (static_cast<int>(row) == originalSize) {
      EXPECT_EQ(video.Width, c.Width);
      EXPECT_EQ(video.Height, c.Height);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, VideoOfTwoVideoStreams,
                         ::testing::Values(TTwoVideoCase{"Mp4WithACover", Mp4WithACover, "clip.mp4", true, 320, 180, 16.0 / 9.0},
                                           TTwoVideoCase{"MkvWithItsCoverAsATrack", MkvWithItsCoverAsATrack, "cover_track.mkv",
                                                         false, 176, 144, 4.0 / 3.0},
                                           TTwoVideoCase{"MkvOfTwoShapes", MkvOfTwoShapes, "two_shapes.mkv", false, 320, 180,
                                                         16.0 / 9.0}),
                         [](const ::testing::TestParamInfo<TTwoVideoCase>& AInfo) { return std::string(AInfo.param.Name); });

// ---- covers that cannot be decoded ------------------------------------------------------------------

struct TDamagedCoverCase {
  const char* Name;
  ClipSpec (*Spec)();
  const char* FileName;
  const char* CoverCodec;
  testing_support::CoverDamage Damage;
};

void PrintTo(const TDamagedCoverCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class DamagedCover : public CoverConversionsTest, public ::testing::WithParamInterface<TDamagedCoverCase> {};

// A song whose cover cannot be decoded converts under a format of every kind of container as a song
// without a cover does: the whole sound and no video; the log tells why the cover was left out.
TEST_P(DamagedCover, SongConvertsUnderAFormatOfEachKindWithoutTheCover) {
  const TDamagedCoverCase& c = GetParam();
  ClipSpec spec = c.Spec();
  spec.Duration = 1.5;
  spec.Cover.Codec = c.CoverCodec;
  spec.Cover.Damage = c.Damage;
  const std::string input = MakeInput(c.FileName, spec);
  ASSERT_FALSE(input.empty());
  const ProbeResult in = testing_support::ProbeFile(input);
  ASSERT_TRUE(in.Ok) << in.Error;
  const ProbedStream* inCover = in.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_TRUE(inCover != nullptr && inCover->AttachedPicture()) << "the input has no cover: " << in.Describe();
  ASSERT_EQ(inCover->Frames, 0) << "the cover decodes: " << in.Describe();
  const double length = SoundLength(*in.First(AVMEDIA_TYPE_AUDIO));

  ASSERT_NO_FATAL_FAILURE(ConvertUnder(kFormatOfEachKind, input));
  for (std::size_t row = 0; row < kFormatOfEachKind.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(kFormatOfEachKind[row]) + ", " + OutputOf(static_cast<int>(row)));
    const ProbeResult out = ConvertedOutput(static_cast<int>(row));
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 0) << out.Describe();
    ASSERT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Describe();
    EXPECT_NEAR(SoundLength(*out.First(AVMEDIA_TYPE_AUDIO)), length, 0.1) << out.Describe();
  }
  EXPECT_TRUE(LogHas("cover cannot be decoded"));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedCover,
                         ::testing::Values(
                             // no size or format left to read
                             TDamagedCoverCase{"Mp3JpegWithoutHeader", testing_support::Mp3CoverClip, "song.mp3", "mjpeg",
                                               testing_support::CoverDamage::AllButStart},
                             // the size and format read, the picture data broken
                             TDamagedCoverCase{"Mp3PngWithBrokenData", testing_support::Mp3CoverClip, "song.mp3", "png",
                                               testing_support::CoverDamage::PictureData},
                             TDamagedCoverCase{"M4aPngWithBrokenData", testing_support::M4aCoverClip, "song.m4a", "png",
                                               testing_support::CoverDamage::PictureData}),
                         [](const ::testing::TestParamInfo<TDamagedCoverCase>& AInfo) { return std::string(AInfo.param.Name); });

// ---- covers of any size -----------------------------------------------------------------------------

struct TCoverSizeCase {
  const char* Name;
  int Width, Height;
};

void PrintTo(const TCoverSizeCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class CoverOfAnySize : public CoverConversionsTest, public ::testing::WithParamInterface<TCoverSizeCase> {};

// A song's PNG cover of a size no encoder takes as it is converts under the formats of every video
// encoder of the presets: H.264 (303, 2301), WMV (1300), MPEG-1 (400), MPEG-4 (1600, 2108), FLV (500),
// ASF (1200), MOV (607) and H.263 in 3GP (3209); at a size of even sides of at most 4094 pixels of about
// the cover's shape where the original size is kept (MKV with that choice, MPEG-1 and WMV by default).
TEST_P(CoverOfAnySize, SongConvertsUnderTheFormatsOfEveryVideoEncoder) {
  const TCoverSizeCase& c = GetParam();
  ClipSpec spec = testing_support::Mp3CoverClip();
  spec.Duration = 1.0;
  spec.Cover.Codec = "png";
  spec.Cover.Width = c.Width;
  spec.Cover.Height = c.Height;
  const std::string input = MakeInput("song.mp3", spec);
  ASSERT_FALSE(input.empty());
  const ProbeResult in = testing_support::ProbeFile(input);
  ASSERT_TRUE(in.Ok) << in.Error;
  const ProbedStream* inCover = in.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_TRUE(inCover != nullptr && inCover->AttachedPicture() && inCover->Frames == 1) << in.Describe();
  const double length = SoundLength(*in.First(AVMEDIA_TYPE_AUDIO));

  const std::vector<int> codes = {303, 2301, 1300, 400, 1600, 2108, 500, 1200, 607, 3209};
  const int mkvRow = 5;
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input, {mkvRow}));
  for (std::size_t row = 0; row < codes.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(codes[row]) + ", " + OutputOf(static_cast<int>(row)));
    const ProbeResult out = ConvertedOutput(static_cast<int>(row));
    ASSERT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Describe();
    const ProbedStream& video = *out.First(AVMEDIA_TYPE_VIDEO);
    EXPECT_GT(video.Frames, 1) << out.Describe();
    EXPECT_NEAR(video.EndTime() - std::max(out.StartTime, 0.0), length, 0.15) << out.Describe();
    EXPECT_TRUE(video.Width >= 2 && video.Width % 2 == 0 && video.Width <= 4094) << out.Describe();
    EXPECT_TRUE(video.Height >= 2 && video.Height % 2 == 0 && video.Height <= 4094) << out.Describe();
    if (codes[row] == 2108 || codes[row] == 400 || codes[row] == 1300) {
      const double shape = static_cast<double>(c.Width) / c.Height;
      EXPECT_NEAR(static_cast<double>(video.Width) / video.Height / shape, 1.0, 0.05) << out.Describe();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CoverOfAnySize,
                         ::testing::Values(TCoverSizeCase{"OnePixel", 1, 1}, TCoverSizeCase{"WiderThanMpeg1Takes", 4800, 40}),
                         [](const ::testing::TestParamInfo<TCoverSizeCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
