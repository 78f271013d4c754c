// The video output path: frame-rate sync, frame limit and stop, crop and scale with and without the
// filter graph, pictures that change size, the statistics file and the pass-1 log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>

#include "tests/engine/OutputPathTestSupport.h"

using namespace path_tests;
using testing_support::ProbeFile;
using testing_support::ProbeResult;
using testing_support::VideoTrackSpec;

namespace {

// One tick is a millisecond, which is why FeedPicture multiplies seconds by 1000 for the picture's
// pts: frame 1 at 25 per second is 0.04 s, so pts 40.
constexpr AVRational kInputTimeBase{1, 1000};

// A video output stream of AEncoder with the given size at 25 frames per second.
TAVOutputStream& AddVideo(TTestOutput& AOut, TTestInput& AIn, const char* AEncoder, int AWidth, int AHeight) {
  TAVOutputStream& ost = AOut.AddStream(AEncoder, &AIn.ist);
  AVCodecContext* enc = ost.enc_ctx;
  enc->width = AWidth;
  enc->height = AHeight;
  // One encoder tick is one picture, so the expected output times in the tables can be counted in
  // whole frames.
  enc->time_base = AVRational{1, 25};
  enc->framerate = AVRational{25, 1};
  // The encoder's first listed format is only a default. A caller that needs another one sets
  // enc_ctx->pix_fmt after this call and before SetupVideo, as the raw video test does.
  enc->pix_fmt = ost.encoder->pix_fmts != nullptr ? ost.encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
  enc->gop_size = 12;
  // Without B-frames the packets leave the encoder in display order.
  enc->max_b_frames = 0;
  return ost;
}

// The input's decoder context describes pictures of ATrack's size in yuv420p.
void DescribeInput(TTestInput& AIn, const VideoTrackSpec& ATrack) {
  // Every test calls this before SetupVideo. A test that feeds another pixel format must overwrite
  // pix_fmt afterwards, because yuv420p is always written here.
  AIn.dec->width = ATrack.Width;
  AIn.dec->height = ATrack.Height;
  AIn.dec->pix_fmt = AV_PIX_FMT_YUV420P;
  AIn.dec->sample_aspect_ratio = AVRational{1, 1};
}

// Picture AIndex of ATrack at ATime seconds into ost.
int FeedPicture(TPathFFmpeg& f, TTestOutput& out, TAVOutputStream& ost, TTestInput& in, const VideoTrackSpec& ATrack,
                std::int64_t AIndex, double ATime) {
  TAVFramePtr picture = MakePicture(ATrack, AIndex);
  // The same moment is given on two clocks that must agree: milliseconds on the picture and
  // microseconds on the input stream. For 6.4 frames, 0.256 s gives 256 here and 256000 in
  // ist.pts.
  picture->pts = std::llround(ATime * 1000);
  in.ist.pts = std::llround(ATime * 1000000.0);
  // No encoded picture has a size of -1, so the returned value tells a call that left the argument
  // alone from one that reported zero bytes.
  int frameSize = -1;
  f.DoVideoOut(out.Context(), &ost, &in.ist, picture.get(), frameSize);
  return frameSize;
}

}  // namespace

// ---- frame-rate sync ----------------------------------------------------------------------------------

struct VideoSyncCase {
  const char* Name;
  const char* File;              // the container decides the automatic method
  int Method;                    // -1 automatic, 0 none, 1 constant, 2 variable
  std::vector<double> Times;     // input times in frames of the output rate
  // INT32_MAX stands for no limit.
  int MaxFrames;
  int Written;                   // pictures encoded
  // Copies asked for beyond the first one: a picture wanted 3 times counts 2.
  int Dups;
  int Drops;
  // An empty list skips the check of the times; the number of pictures is still checked.
  std::vector<double> OutTimes;  // output times in frames, when checked
};

class VideoSyncTest : public OutputPathTest, public ::testing::WithParamInterface<VideoSyncCase> {};

// Feeds one picture per entry of Times, then checks the result from three sides: the counters of
// the stream and the engine, the log lines, and the frames read back from the finished file.
TEST_P(VideoSyncTest, DuplicatesDropsAndRestamps) {
  const VideoSyncCase& c = GetParam();
  // Declared before the engine, so it is destroyed after it and is in place for every line the
  // engine logs.
  LogCapture log;
  TPathFFmpeg f;
  f.Fvideo_sync_method = c.Method;
  // Index 0 is the value of AVMEDIA_TYPE_VIDEO, so the limit is the one for video.
  f.Fmax_frames[0] = c.MaxFrames;
  f.Fverbose = 3;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;
  track.Width = 64;
  track.Height = 48;
  DescribeInput(in, track);
  std::string path = Dir.File(c.File);
  TTestOutput out(path);
  TAVOutputStream& ost = AddVideo(out, in, "mpeg4", 64, 48);
  // The order is fixed: the encoder is set up first, then the output is opened with its final
  // parameters, and only then are pictures fed.
  ASSERT_TRUE(f.SetupVideo(ost, in.ist, 64, 48, AV_PIX_FMT_YUV420P));
  ASSERT_TRUE(out.Open());
  // Times are in frames, so dividing by 25 gives the seconds FeedPicture expects. The index picks
  // the picture's content and plays no part in its time.
  for (std::size_t i = 0; i < c.Times.size(); ++i) FeedPicture(f, out, ost, in, track, i, c.Times[i] / 25.0);
  // Must come before the checks: an encoder may still hold pictures, and the probe needs a
  // complete file.
  out.Finish(f);

  EXPECT_EQ(ost.frame_number, c.Written);
  EXPECT_EQ(f.Fnb_frames_dup, c.Dups);
  EXPECT_EQ(f.Fnb_frames_drop, c.Drops);
  EXPECT_EQ(f.FShowDupOrDrop, c.Dups + c.Drops > 0);
  // Each drop and each duplicated picture is logged, the duplicates with their count.
  int dropLines = 0, dupsLogged = 0;
  for (const auto& line : log.Lines()) {
    int n = 0;
    if (line.second == "*** drop!") {
      EXPECT_EQ(line.first, llVerbose);
      ++dropLines;
    } else if (std::sscanf(line.second.c_str(), "*** %d dup!", &n) == 1) {
      EXPECT_EQ(line.first, llVerbose);
      // One line can stand for several copies, so the numbers in the lines are added up instead of
      // counting the lines.
      dupsLogged += n;
    }
  }
  EXPECT_EQ(dropLines, c.Drops);
  EXPECT_EQ(dupsLogged, c.Dups);
  ProbeResult probe = ProbeFile(path);
  ASSERT_TRUE(probe.Ok) << probe.Error;
  const testing_support::ProbedStream* v = probe.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Frames, c.Written);
  if (!c.OutTimes.empty()) {
    ASSERT_EQ(v->FrameTimes.size(), c.OutTimes.size());
    // The tolerance of 0.05 frames is 2 ms at 25 frames per second. It leaves room for Matroska,
    // which by default rounds times to whole milliseconds, or 0.025 frames.
    for (std::size_t i = 0; i < c.OutTimes.size(); ++i) EXPECT_NEAR(v->FrameTimes[i] * 25.0, c.OutTimes[i], 0.05) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoSyncTest,
    ::testing::Values(
        // Constant rate: a jump of 3.4 frames encodes the picture 3 times; 2.5 rounds to even (2).
        VideoSyncCase{"ConstantDuplicatesAJump", "cfr.avi", 1, {0, 1, 2, 6.4}, INT32_MAX, 6, 2, 0, {0, 1, 2, 3, 4, 5}},
        VideoSyncCase{"ConstantHalfRoundsToEven", "half.avi", 1, {0, 1, 2, 5.5}, INT32_MAX, 5, 1, 0, {}},
        VideoSyncCase{"ConstantDropsAPictureFromThePast", "past.avi", 1, {0, 1, 2, 0.5, 3}, INT32_MAX, 4, 0, 1, {0, 1, 2, 3}},
        // Variable rate: 0.6 frames late is dropped, 0.7 early is stamped where it belongs.
        VideoSyncCase{"VariableDropsLate", "late.mkv", 2, {0, 1, 1.4}, INT32_MAX, 2, 0, 1, {0, 1}},
        VideoSyncCase{"VariableRestampsEarly", "early.mkv", 2, {0, 1, 2.7}, INT32_MAX, 3, 0, 0, {0, 1, 3}},
        // No sync: every picture once, at its own time.
        VideoSyncCase{"NoneKeepsTheTimes", "none.mkv", 0, {0, 1, 5}, INT32_MAX, 3, 0, 0, {0, 1, 5}},
        // Automatic: variable for a container that declares variable rates, constant for the others.
        VideoSyncCase{"AutomaticVariableInMatroska", "auto.mkv", -1, {0, 1, 6.4}, INT32_MAX, 3, 0, 0, {0, 1, 6}},
        VideoSyncCase{"AutomaticConstantInAvi", "auto.avi", -1, {0, 1, 6.4}, INT32_MAX, 6, 3, 0, {}},
        // The frame limit cuts the copies of a picture (3 asked at frame 3 of 4: one written); the
        // duplicates are counted as asked.
        VideoSyncCase{"FrameLimitCutsCopies", "limit.avi", 1, {0, 1, 2, 6.4, 7.4}, 4, 4, 4, 0, {}}),
    [](const ::testing::TestParamInfo<VideoSyncCase>& AInfo) { return std::string(AInfo.param.Name); });

// The stop flag has to be seen before the copies of a picture are encoded, not just between
// pictures.
TEST_F(OutputPathTest, StopEndsTheCopiesOfAPicture) {
  TPathFFmpeg f;
  f.Fvideo_sync_method = 1;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;
  track.Width = 64;
  track.Height = 48;
  DescribeInput(in, track);
  TTestOutput out(Dir.File("stop.avi"));
  TAVOutputStream& ost = AddVideo(out, in, "mpeg4", 64, 48);
  ASSERT_TRUE(f.SetupVideo(ost, in.ist, 64, 48, AV_PIX_FMT_YUV420P));
  ASSERT_TRUE(out.Open());
  FeedPicture(f, out, ost, in, track, 0, 0.0);
  // Set after one picture is through. The next one lies four frame times in, where constant rate
  // would repeat it, yet frame_number must stay at 1: not even its first copy is encoded.
  f.FBroken = true;
  FeedPicture(f, out, ost, in, track, 1, 4 / 25.0);  // would be 4 copies
  EXPECT_EQ(ost.frame_number, 1);
  out.Finish(f);
}

// ---- crop and scale -----------------------------------------------------------------------------------

struct VideoCropCase {
  const char* Name;
  // Also switches the graph: the tests set FEnableFilter from whether the first character is the
  // terminator.
  const char* Filters;           // "" = no filter graph
  // In pixels of the 160 x 120 input. Top 30 with left and right 40 leaves 80 x 90.
  int Top, Bottom, Left, Right;  // crop bands
  // When this equals what the crop leaves, no scaling is needed; any other size adds a scale step.
  int Width, Height;             // encoder size
  std::vector<int> Bands;        // band colour index of each quarter... of each third, top to bottom
};

class VideoCropTest : public OutputPathTest, public ::testing::WithParamInterface<VideoCropCase> {};

// Horizontal colour bands make the crop visible: cutting 30 rows removes exactly one band, so the
// colours found from top to bottom tell which rows survived and in which order.
TEST_P(VideoCropTest, CroppedRowsAreGone) {
  const VideoCropCase& c = GetParam();
  TPathFFmpeg f;
  f.Fframe_topBand = c.Top;
  f.Fframe_bottomBand = c.Bottom;
  f.Fframe_leftBand = c.Left;
  f.Fframe_rightBand = c.Right;
  f.Fvfilters = c.Filters;
  f.FEnableFilter = *c.Filters != 0;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;  // 160 x 120: red, green, blue, yellow bands of 30 rows
  track.ColourBands = 4;
  DescribeInput(in, track);
  std::string path = Dir.File(std::string(c.Name) + ".mkv");
  TTestOutput out(path);
  TAVOutputStream& ost = AddVideo(out, in, "mpeg4", c.Width, c.Height);
  // A generous rate for such small pictures keeps the decoded colours near the source, since
  // NearestBand has to tell them apart after lossy coding.
  ost.enc_ctx->bit_rate = 2000000;
  ASSERT_TRUE(f.SetupVideo(ost, in.ist, track.Width, track.Height, AV_PIX_FMT_YUV420P)) << f.FLastErrMsg;
  ASSERT_TRUE(out.Open());
  for (int i = 0; i < 3; ++i) FeedPicture(f, out, ost, in, track, i, i / 25.0);
  out.Finish(f);

  std::vector<int> seen;
  int width = 0, height = 0;
  ProbeResult probe = ProbeFile(path, true, [&](int, const AVFrame* AFrame) {
    // Only the first decoded picture is sampled. Without this return, seen would grow by one set
    // of bands per picture and no longer match the expected list.
    if (!seen.empty()) return;
    width = AFrame->width;
    height = AFrame->height;
    const int parts = static_cast<int>(c.Bands.size());
    for (int b = 0; b < parts; ++b) {
      // The middle of each part, clear of the edges that scaling blurs.
      int y0 = b * height / parts + height / (4 * parts), y1 = (b + 1) * height / parts - height / (4 * parts);
      // With a height of 60 and 3 parts, part 1 spans rows 20 to 40 and is sampled from 25 to 35.
      // Two columns on each side are left out as well.
      seen.push_back(testing_support::NearestBand(testing_support::AverageColour(AFrame, 2, y0, width - 2, y1)));
    }
  });
  ASSERT_TRUE(probe.Ok) << probe.Error;
  EXPECT_EQ(width, c.Width);
  EXPECT_EQ(height, c.Height);
  EXPECT_EQ(seen, c.Bands);
}

// In CropAndScale the top 30 rows take red away and leave 90 rows of green, blue and yellow, which
// become 20 rows each at height 60. The vflip case reverses that order; hflip leaves it alone
// because the bands run across the full width.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoCropTest,
    ::testing::Values(
        // Bands: 0 red, 1 green, 2 blue, 3 yellow.
        VideoCropCase{"CropAndScale", "", 30, 0, 0, 0, 80, 60, {1, 2, 3}},
        VideoCropCase{"CropOnlyNoScaler", "", 30, 0, 40, 40, 80, 90, {1, 2, 3}},
        VideoCropCase{"CropBothEnds", "", 30, 30, 0, 0, 160, 60, {1, 2}},
        // Through the filter graph: the crop takes the picture less the bands (not a corner of the
        // encoder's size), then the scale, then the filter text.
        VideoCropCase{"GraphCropScaleAndFilter", "vflip", 30, 0, 0, 0, 80, 60, {3, 2, 1}},
        VideoCropCase{"GraphCropOnly", "hflip", 30, 0, 40, 40, 80, 90, {1, 2, 3}},
        VideoCropCase{"GraphFilterOnly", "null", 0, 0, 0, 0, 160, 120, {0, 1, 2, 3}}),
    [](const ::testing::TestParamInfo<VideoCropCase>& AInfo) { return std::string(AInfo.param.Name); });

// The encoder starts at 160 x 120, but the filter text ends in 64 x 48. SetupVideo has to copy the
// graph's output size into the encoder context, so the result can be checked without opening the
// output.
TEST_F(OutputPathTest, FilterTextSetsTheEncoderSize) {
  TPathFFmpeg f;
  f.Fvfilters = "scale=64:48";
  f.FEnableFilter = true;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;
  DescribeInput(in, track);
  TTestOutput out(Dir.File("sized.mkv"));
  TAVOutputStream& ost = AddVideo(out, in, "mpeg4", 160, 120);
  ASSERT_TRUE(f.SetupVideo(ost, in.ist, 160, 120, AV_PIX_FMT_YUV420P)) << f.FLastErrMsg;
  EXPECT_EQ(ost.enc_ctx->width, 64);
  EXPECT_EQ(ost.enc_ctx->height, 48);
}

// Two streams take the same input and filter text but differ in encoder size, so a graph shared
// between them could not serve both.
TEST_F(OutputPathTest, EachOutputStreamHasItsOwnGraph) {
  TPathFFmpeg f;
  f.Fvfilters = "null";
  f.FEnableFilter = true;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;
  DescribeInput(in, track);
  std::string path = Dir.File("two.mkv");
  TTestOutput out(path);
  TAVOutputStream& first = AddVideo(out, in, "mpeg4", 160, 120);
  TAVOutputStream& second = AddVideo(out, in, "mpeg4", 80, 60);
  ASSERT_TRUE(f.SetupVideo(first, in.ist, 160, 120, AV_PIX_FMT_YUV420P));
  ASSERT_TRUE(f.SetupVideo(second, in.ist, 160, 120, AV_PIX_FMT_YUV420P));
  EXPECT_NE(first.filter_graph.get(), second.filter_graph.get());
  ASSERT_TRUE(out.Open());
  // Each picture goes to both streams before the next one, and FeedPicture makes a fresh picture
  // for each call, so neither stream sees a frame the other has used.
  for (int i = 0; i < 3; ++i) {
    FeedPicture(f, out, first, in, track, i, i / 25.0);
    FeedPicture(f, out, second, in, track, i, i / 25.0);
  }
  out.Finish(f);
  ProbeResult probe = ProbeFile(path);
  ASSERT_TRUE(probe.Ok);
  ASSERT_EQ(probe.Streams.size(), 2u);
  EXPECT_EQ(probe.Streams[0].Frames, 3);
  EXPECT_EQ(probe.Streams[0].Width, 160);
  EXPECT_EQ(probe.Streams[1].Frames, 3);
  EXPECT_EQ(probe.Streams[1].Width, 80);
}

// A filter name the library does not know must make SetupVideo return false, leave a message in
// FLastErrMsg and leave the stream without a graph. The output is never opened.
TEST_F(OutputPathTest, BadFilterTextFailsTheGraph) {
  TPathFFmpeg f;
  f.Fvfilters = "nosuchfilter=1";
  f.FEnableFilter = true;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;
  DescribeInput(in, track);
  TTestOutput out(Dir.File("bad.mkv"));
  TAVOutputStream& ost = AddVideo(out, in, "mpeg4", 160, 120);
  EXPECT_FALSE(f.SetupVideo(ost, in.ist, 160, 120, AV_PIX_FMT_YUV420P));
  EXPECT_FALSE(f.FLastErrMsg.empty());
  EXPECT_FALSE(ost.filter_graph);
}

// ---- pictures that change size ------------------------------------------------------------------------

struct VideoResizeCase {
  const char* Name;
  const char* Filters;
  int Width, Height;  // encoder size
  // In rows of the first, small size. 30 of 120 rows is a quarter, so after the change to 240 rows
  // the band has to be 60.
  int Top;            // crop band
};

class VideoResizeTest : public OutputPathTest, public ::testing::WithParamInterface<VideoResizeCase> {};

TEST_P(VideoResizeTest, NewSizeIsScaledToTheEncoderSize) {
  const VideoResizeCase& c = GetParam();
  LogCapture log;
  TPathFFmpeg f;
  f.Fframe_topBand = c.Top;
  f.Fvfilters = c.Filters;
  f.FEnableFilter = *c.Filters != 0;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  // Both numbers appear in the expected log line as "#0.0".
  in.ist.file_index = 0;
  in.ist.index = 0;
  VideoTrackSpec small;
  small.ColourBands = 4;
  // Copied after ColourBands is set, so the large picture has the same four bands, each 60 rows
  // high instead of 30.
  VideoTrackSpec large = small;
  large.Width = 320;
  large.Height = 240;
  DescribeInput(in, small);
  std::string path = Dir.File(std::string(c.Name) + ".mkv");
  TTestOutput out(path);
  TAVOutputStream& ost = AddVideo(out, in, "mpeg4", c.Width, c.Height);
  ost.enc_ctx->bit_rate = 2000000;
  ASSERT_TRUE(f.SetupVideo(ost, in.ist, small.Width, small.Height, AV_PIX_FMT_YUV420P)) << f.FLastErrMsg;
  ASSERT_TRUE(out.Open());
  for (int i = 0; i < 3; ++i) FeedPicture(f, out, ost, in, small, i, i / 25.0);
  // The index runs on from 3, so the times keep rising across the size change and no picture falls
  // into the past.
  for (int i = 3; i < 6; ++i) FeedPicture(f, out, ost, in, large, i, i / 25.0);
  out.Finish(f);
  EXPECT_TRUE(log.Contains("Input Stream #0.0 frame size changed to 320x240, yuv420p"));

  std::vector<int> topBands;
  ProbeResult probe = ProbeFile(path, true, [&](int, const AVFrame* AFrame) {
    // The top eighth lies well inside the first band: rows 2 to 7 at height 60, where that band
    // has at least 15 rows. If only 30 rows were cut from the large picture, 30 red rows of 210
    // would remain, more than an eighth, and the sample would show red.
    topBands.push_back(testing_support::NearestBand(
        testing_support::AverageColour(AFrame, 2, 2, AFrame->width - 2, AFrame->height / 8)));
  });
  ASSERT_TRUE(probe.Ok);
  const testing_support::ProbedStream* v = probe.First(AVMEDIA_TYPE_VIDEO);
  EXPECT_EQ(v->Frames, 6);
  for (const auto& size : v->FrameSizes) EXPECT_EQ(size, std::make_pair(c.Width, c.Height));
  // The crop band keeps its share of the picture: the red band stays cut off after the change.
  const int expectedTop = c.Top > 0 ? 1 : 0;
  for (int band : topBands) EXPECT_EQ(band, expectedTop);
}

// At 80 x 60 a scaler is needed from the first picture on. At 160 x 120, or 160 x 90 with 30 rows
// cropped, the small pictures already fit, so scaling becomes necessary only when the 320 x 240
// ones arrive. The last case takes the same change through the filter graph.
INSTANTIATE_TEST_SUITE_P(Table, VideoResizeTest,
                         ::testing::Values(VideoResizeCase{"ScalerFollows", "", 80, 60, 0},
                                           VideoResizeCase{"ScalerFollowsWithCropBands", "", 80, 60, 30},
                                           VideoResizeCase{"NoScalerGetsOne", "", 160, 120, 0},
                                           VideoResizeCase{"NoScalerGetsOneWithCropBands", "", 160, 90, 30},
                                           VideoResizeCase{"GraphIsRebuilt", "null", 160, 120, 0}),
                         [](const ::testing::TestParamInfo<VideoResizeCase>& AInfo) {
                           return std::string(AInfo.param.Name);
                         });

// ---- statistics ---------------------------------------------------------------------------------------

class VideoStatsTest : public OutputPathTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VideoStatsTest, OneLinePerFrame) {
  // libx264 holds frames back: their lines come with the later pictures and the drain.
  TPathFFmpeg f;
  f.Fvstats_filename = Dir.File("vstats.log");
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;
  track.Width = 64;
  track.Height = 48;
  DescribeInput(in, track);
  TTestOutput out(Dir.File("stats.mkv"));
  TAVOutputStream& ost = AddVideo(out, in, GetParam(), 64, 48);
  // Asks the encoder for its error figures, since the pattern below requires a PSNR column in
  // every line.
  ost.enc_ctx->flags |= AV_CODEC_FLAG_PSNR;
  ASSERT_TRUE(f.SetupVideo(ost, in.ist, 64, 48, AV_PIX_FMT_YUV420P));
  ASSERT_TRUE(out.Open());
  // A return of 0 means the encoder kept the picture, so no line is written for that call.
  for (int i = 0; i < 10; ++i) {
    // As the loop does: the statistics after each picture that gave a frame.
    if (FeedPicture(f, out, ost, in, track, i, i / 25.0) != 0) f.DoVideoStats(out.Context(), &ost, 0);
  }
  out.Finish(f);
  ASSERT_NE(f.Fvstats_file, nullptr);
  // The engine still has the file open. Without the flush, lines left in the stdio buffer would be
  // missing when the file is read through a second handle.
  std::fflush(f.Fvstats_file);

  std::ifstream file(f.Fvstats_filename);
  std::string line;
  int count = 0;
  // The whole line must match. Group 1 captures the frame number, and PSNR may be "inf", the value
  // for a picture coded without error.
  const std::regex pattern(
      R"(frame= +(\d+) q= [-\d.]+ PSNR= +[-\d.inf]+ f_size= +\d+ s_size= +\d+kB time= [\d.]+ br= +[\d.]+kbits/s avg_br= +[\d.]+kbits/s type= [IPB])");
  while (std::getline(file, line)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, pattern)) << line;
    // The count is raised before the comparison, so the numbers must run 1, 2, 3 without a gap or
    // a repeat.
    EXPECT_EQ(std::stoi(match[1]), ++count);
  }
  EXPECT_EQ(count, 10);
}

INSTANTIATE_TEST_SUITE_P(Encoders, VideoStatsTest, ::testing::Values("mpeg4", "libx264"));

TEST_F(OutputPathTest, PassOneWritesTheEncoderStatistics) {
  TPathFFmpeg f;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;
  track.Width = 64;
  track.Height = 48;
  DescribeInput(in, track);
  TTestOutput out(Dir.File("pass1.avi"));
  TAVOutputStream& ost = AddVideo(out, in, "mpeg4", 64, 48);
  // Set before SetupVideo, because an encoder reads its pass flags when it is opened.
  ost.enc_ctx->flags |= AV_CODEC_FLAG_PASS1;
  const std::string log = Dir.File("ffmpeg2pass-0.log");
  // The stream owns the file from here on, and encoding writes the statistics into it.
  ost.logfile.reset(std::fopen(log.c_str(), "wb"));
  ASSERT_TRUE(f.SetupVideo(ost, in.ist, 64, 48, AV_PIX_FMT_YUV420P));
  ASSERT_TRUE(out.Open());
  for (int i = 0; i < 5; ++i) FeedPicture(f, out, ost, in, track, i, i / 25.0);
  out.Finish(f);
  // Closes the file, which writes out what is still buffered, before it is read back below.
  ost.logfile.reset();

  std::ifstream file(log);
  std::string line;
  int lines = 0;
  while (std::getline(file, line)) ++lines;
  EXPECT_EQ(lines, 5);  // mpeg4 gives one statistics line per picture
}

// ---- feed outputs -------------------------------------------------------------------------------------

TEST_F(OutputPathTest, FeedOutputIsAnUnknownFormat) {
  // This library generation has no feed format: a feed is refused like any unknown output format.
  TPathFFmpeg f;
  const std::string byName = Dir.File("feed.ffm");
  // No format is set yet, so it has to be derived from the file name, and the message quotes the
  // full path.
  EXPECT_EQ(f.OpenOutputFile(byName, false), -1);
  EXPECT_EQ(f.LastErrMsg(), "Unable to find a suitable output format for '" + byName + "'");
  // With a format named explicitly the lookup goes by that name, whatever the extension, and the
  // message quotes the format instead of the path.
  f.SetOption("f", "ffm");
  EXPECT_EQ(f.OpenOutputFile(Dir.File("feed.out"), false), -1);
  EXPECT_EQ(f.LastErrMsg(), "Requested output format 'ffm' is not a suitable output format");
}

// ---- cropping other pixel formats ---------------------------------------------------------------------

struct VideoCropFormatCase {
  const char* Name;
  AVPixelFormat Format;
  int Width, Height;  // encoder size: 80 x 90 crops only, anything else also scales
};

class VideoCropFormatTest : public OutputPathTest, public ::testing::WithParamInterface<VideoCropFormatCase> {};

// Cropping without a scaler means moving each plane's start, and the distance depends on the
// format. For 40 columns and 30 rows, the chroma planes of yuv420p move 20 columns and 15 rows,
// the shared chroma plane of nv12 moves 40 bytes and 15 rows, and the single plane of rgb24 moves
// 120 bytes and 30 rows.
TEST_P(VideoCropFormatTest, PlanesMoveByTheirSubsampling) {
  const VideoCropFormatCase& c = GetParam();
  TPathFFmpeg f;
  f.Fframe_topBand = 30;
  f.Fframe_leftBand = 40;
  f.Fframe_rightBand = 40;
  TTestInput in(AVMEDIA_TYPE_VIDEO, kInputTimeBase);
  VideoTrackSpec track;  // 160 x 120: red, green, blue, yellow bands of 30 rows
  track.ColourBands = 4;
  DescribeInput(in, track);
  // Replaces the yuv420p that DescribeInput has just written. The decoder context, the encoder and
  // the picture must all name the same format here.
  in.dec->pix_fmt = c.Format;
  std::string path = Dir.File(std::string(c.Name) + ".nut");
  TTestOutput out(path);
  TAVOutputStream& ost = AddVideo(out, in, "rawvideo", c.Width, c.Height);
  ost.enc_ctx->pix_fmt = c.Format;
  ASSERT_TRUE(f.SetupVideo(ost, in.ist, track.Width, track.Height, c.Format));
  // The crop leaves 80 x 90, so the resample flag must be set only when the encoder wants another
  // size.
  EXPECT_EQ(ost.video_resample, c.Width != 80 || c.Height != 90 ? 1 : 0);
  ASSERT_TRUE(out.Open());
  TAVFramePtr picture = MakePicture(track, 0, c.Format);
  in.ist.pts = 0;
  // Starts at 0 so the check for a positive size proves that this call set it. Raw video gives its
  // packet at once, with no wait for the drain.
  int frameSize = 0;
  f.DoVideoOut(out.Context(), &ost, &in.ist, picture.get(), frameSize);
  EXPECT_GT(frameSize, 0);
  out.Finish(f);

  std::vector<int> seen;
  ProbeResult probe = ProbeFile(path, true, [&](int, const AVFrame* AFrame) {
    EXPECT_EQ(AFrame->width, c.Width);
    EXPECT_EQ(AFrame->height, c.Height);
    for (int b = 0; b < 3; ++b) {
      int y0 = b * AFrame->height / 3 + AFrame->height / 12, y1 = (b + 1) * AFrame->height / 3 - AFrame->height / 12;
      // At height 45 part 1 spans rows 15 to 30 and is sampled from 18 to 27. The full width is
      // used, so columns wrongly taken from beyond the crop would also enter the average.
      seen.push_back(testing_support::NearestBand(testing_support::AverageColour(AFrame, 0, y0, AFrame->width, y1)));
    }
  });
  ASSERT_TRUE(probe.Ok) << probe.Error;
  // The callback has no early return, so exactly three entries also prove that the file holds one
  // picture.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// The 80 x 90 cases move plane pointers only; the 40 x 45 ones halve both sides, so the crop has
// to be applied to the scaler's input.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoCropFormatTest,
    ::testing::Values(VideoCropFormatCase{"Yuv420p", AV_PIX_FMT_YUV420P, 80, 90},
                      VideoCropFormatCase{"Nv12", AV_PIX_FMT_NV12, 80, 90},
                      VideoCropFormatCase{"Yuyv422", AV_PIX_FMT_YUYV422, 80, 90},
                      VideoCropFormatCase{"Rgb24", AV_PIX_FMT_RGB24, 80, 90},
                      VideoCropFormatCase{"Gbrp", AV_PIX_FMT_GBRP, 80, 90},
                      VideoCropFormatCase{"Yuv444pScaled", AV_PIX_FMT_YUV444P, 40, 45},
                      VideoCropFormatCase{"Nv12Scaled", AV_PIX_FMT_NV12, 40, 45}),
    [](const ::testing::TestParamInfo<VideoCropFormatCase>& AInfo) { return std::string(AInfo.param.Name); });
