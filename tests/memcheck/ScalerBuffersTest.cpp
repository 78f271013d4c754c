// Every picture conversion of the program that reaches FFmpeg's scaler, at sizes where the scaler reads
// and writes past exactly sized buffers (426 and 600 pixels wide: 16 bytes after the last row of a BGR24
// picture) and a few others: the player panel's picture (what a snapshot takes) and the player's frame
// hook, a conversion's frame hook and live preview, the probe's picture, on small clips and on a sound
// file's 600x600 cover.
//
// ctest runs this program under valgrind's memcheck (see CMakeLists.txt), which fails the run on any
// read or write outside a block: AddressSanitizer does not see into FFmpeg's libraries, and glibc only
// now and then notices the damage, much later, as a heap corruption. Memcheck runs programs some 30 times
// slower: the clips are tiny and two pictures long. The tests also check that each picture came through
// whole, so that they pass without memcheck only when the conversions work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFmpegVCL/FFmpegVCL.h"
#include "Src/Previewer/PreviewWindow.h"
#include "tests/player/PlayerTestSupport.h"

namespace {

using namespace std::chrono_literals;
using player_test::EventRecorder;
using testing_support::ClipSpec;
using testing_support::TempDir;

struct TClipCase {
  const char* Name;
  bool Cover;  // a sound file with a PNG cover of that size, else a clip of two MPEG-4 pictures
  int Width;
  int Height;
};

void PrintTo(const TClipCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const TClipCase kVideoCases[] = {
    {"Video426x240", false, 426, 240},
    {"Video600x600", false, 600, 600},
    {"Video175x97", false, 175, 97},
    {"Video2x2", false, 2, 2},
};
const TClipCase kCoverCases[] = {{"Cover600x600", true, 600, 600}};

std::string CaseName(const ::testing::TestParamInfo<TClipCase>& AInfo) { return AInfo.param.Name; }

// A colour a frame hook paints, far from the generated gradient's, and a check that a picture shows it
// (after a trip through YUV 4:2:0).
constexpr TColor kPainted = ColorRGB(230, 20, 40);

bool ShowsPainted(const TBitmap& ABitmap) {
  if (ABitmap.Empty()) return false;
  const TColor c = ABitmap.Pixel(ABitmap.Width() / 2, ABitmap.Height() / 2);
  auto near = [](int A, int B) { return std::abs(A - B) <= 24; };
  return near(ColorRed(c), ColorRed(kPainted)) && near(ColorGreen(c), ColorGreen(kPainted)) &&
         near(ColorBlue(c), ColorBlue(kPainted));
}

class ScalerBuffersTest : public ::testing::TestWithParam<TClipCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(player_test::LoadPlayerLibraries());
    const TClipCase& c = GetParam();
    ClipSpec spec;
    if (c.Cover) {
      spec = testing_support::M4aCoverClip();
      spec.Duration = 0.5;
      spec.Cover.Width = c.Width;
      spec.Cover.Height = c.Height;
    } else {
      spec = testing_support::AviPcmClip();
      spec.Audio.clear();
      spec.FrameCount = 2;
      spec.Video.Width = c.Width;
      spec.Video.Height = c.Height;
    }
    FClip = testing_support::MakeClipOrFail(FDir, c.Cover ? "cover.m4a" : "clip.avi", spec);
    ASSERT_FALSE(FClip.empty());
  }

  TempDir FDir{"scaler_buffers"};
  std::string FClip;
};

// The panel's picture, as a snapshot takes it, with the player's frame hook painting every picture.
TEST_P(ScalerBuffersTest, PlayerPictureAndFrameHook) {
  const TClipCase& c = GetParam();
  std::atomic<int> hooked{0};
  EventRecorder events;  // declared before the player: the player calls into it until it is destroyed
  TFFPlayer player;
  events.Attach(player);
  player.OnHook = [&](TCustomPlayer*, TBitmap* ABitmap, std::int64_t) {
    ABitmap->Fill(kPainted);
    ++hooked;
  };
  player.Hook = true;
  // Bounds for a machine that runs this under memcheck beside other work.
  ASSERT_TRUE(player.Open(FClip, 0, true)) << player.LastErrMsg();
  ASSERT_TRUE(player_test::WaitUntil([&] { return events.HasState(psPause); }, 120000ms));
  // The picture as the panel's snapshot takes it: the one on the screen, or the first queued.
  ASSERT_TRUE(player_test::WaitUntil([&] { return !player.CurrentFrame()->Empty(); }, 120000ms));
  const TBitmap picture = *player.CurrentFrame();
  player.Stop(true);
  // The player's pictures are YUV 4:2:0 of even size: an odd one loses its last column and row.
  EXPECT_EQ(picture.Width(), c.Width & ~1);
  EXPECT_EQ(picture.Height(), c.Height & ~1);
  EXPECT_GE(hooked, 1);
  EXPECT_TRUE(ShowsPainted(picture)) << "the frame hook's picture did not reach the screen";
}

// The probe's picture of the clip's first frame (for a cover, the PNG's own RGB picture).
TEST_P(ScalerBuffersTest, ProbePicture) {
  const TClipCase& c = GetParam();
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(FClip)) << probe.LastErrMsg();
  ASSERT_TRUE(probe.Decode()) << probe.LastErrMsg();
  TBitmap picture;
  ASSERT_TRUE(probe.CopyToBitmap(picture)) << probe.LastErrMsg();
  EXPECT_EQ(picture.Width(), c.Width);
  EXPECT_EQ(picture.Height(), c.Height);
}

INSTANTIATE_TEST_SUITE_P(Videos, ScalerBuffersTest, ::testing::ValuesIn(kVideoCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Covers, ScalerBuffersTest, ::testing::ValuesIn(kCoverCases), CaseName);

// A live preview window that keeps the size of the pictures it was given.
class TSizeRecordingWindow : public IPreviewWindow {
public:
  TSizeRecordingWindow(std::mutex& ALock, std::vector<std::pair<int, int>>& ASizes) : FLock(ALock), FSizes(ASizes) {}
  void Show(int, int) override {}
  void SetCaption(const std::string&) override {}
  void Paint(const TBitmap& ABitmap) override {
    std::lock_guard<std::mutex> guard(FLock);
    FSizes.emplace_back(ABitmap.Width(), ABitmap.Height());
  }

private:
  std::mutex& FLock;
  std::vector<std::pair<int, int>>& FSizes;
};

using ScalerBuffersConversionTest = ScalerBuffersTest;

// A conversion with the frame hook painting every decoded picture and the live preview on: the output's
// pictures carry the paint, the preview window got pictures of the output's size.
TEST_P(ScalerBuffersConversionTest, FrameHookAndLivePreview) {
  const TClipCase& c = GetParam();
  std::mutex lock;
  std::vector<std::pair<int, int>> previewed;
  SetPreviewWindowFactory([&](std::function<void()>) -> std::unique_ptr<IPreviewWindow> {
    return std::make_unique<TSizeRecordingWindow>(lock, previewed);
  });
  std::atomic<int> hooked{0};
  std::vector<TTerminateInfo> ends;  // declared before the converter, which calls into them
  {
    TFFmpegVCL converter;
    converter.SetOnTerminate([&](TCustomFFmpegVCL*, const TTerminateInfo& AInfo) { ends.push_back(AInfo); });
    converter.SetOnCustomHook([&](TCustomFFmpegVCL*, PHookInfo AInfo) {
      AInfo->Bitmap->Fill(kPainted);
      ++hooked;
    });
    converter.SetPreview(true);
    const int index = converter.AddTask(FClip);
    ASSERT_GE(index, 0) << converter.LastErrMsg();
    TOutputOptions options;
    options.VideoCodec = "mpeg4";
    options.CustomHook = true;
    ASSERT_TRUE(converter.SetOutputFile(index, FDir.File("out.avi"), &options)) << converter.LastErrMsg();
    converter.Start(1);
    ASSERT_TRUE(testing_support::ServeMainThreadUntil(
        [&] { return !ends.empty() && ends.back().TaskIndex == -1; }, 300000));
  }
  SetPreviewWindowFactory(nullptr);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_TRUE(ends[0].Finished) << ends[0].ExceptionMsg;
  EXPECT_EQ(hooked, 2);
  {
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_FALSE(previewed.empty());
    EXPECT_EQ(previewed[0], std::make_pair(c.Width, c.Height));
  }
  // The output's first picture shows what the hook painted.
  std::vector<bool> painted;
  testing_support::ProbeResult out =
      testing_support::ProbeFile(FDir.File("out.avi"), true, [&](int, const AVFrame* AFrame) {
        TRGBConvertContext context;
        painted.push_back(PictureToBitmap(context, AFrame) && ShowsPainted(*context.Bitmap));
      });
  ASSERT_TRUE(out.Ok) << out.Error;
  EXPECT_EQ(painted, (std::vector<bool>{true, true}));
}

INSTANTIATE_TEST_SUITE_P(Videos, ScalerBuffersConversionTest, ::testing::ValuesIn(kVideoCases), CaseName);

}  // namespace
