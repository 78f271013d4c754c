// The hooks on pictures: pre-processing of decoded pictures (deinterlacing, the custom hook, the frame
// hook libraries) on a private copy, and the post hooks (preview bitmaps, the live preview window)
// throttled by the preview interval under the process-wide post-hook lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Src/FFmpeg/Deinterlace.h"
#include "Src/Previewer/PreviewWindow.h"
#include "platform/MainThread.h"
#include "tests/engine/TranscodeTestSupport.h"
#include "tests/plugins/FrameHookTestState.h"

namespace {

using transcode_tests::TConversion;
using transcode_tests::TLogCapture;
using transcode_tests::TranscodeTest;
using transcode_tests::TTranscodeFFmpeg;

// A transcoder whose hook steps the tests call directly, with a clock they set.
class THookFFmpeg : public TTranscodeFFmpeg {
public:
  using TCustomFFmpeg::Fdo_deinterlace;
  using TCustomFFmpeg::FFirstHook;
  using TCustomFFmpeg::FHookFrameNumber;
  using TCustomFFmpeg::Fusing_vhook;
  using TCustomFFmpeg::PreProcessVideoFrame;
  using TCustomFFmpeg::RunPostHooks;

  std::int64_t Now = 0;  // microseconds

protected:
  std::int64_t PostHookClock() const override { return Now; }
};

// A picture with its own reference-counted buffer, every byte of plane p set to AFill(p, row).
AVFrame* NewPicture(AVPixelFormat AFormat, int AWidth, int AHeight,
                    const std::function<std::uint8_t(int APlane, int ARow)>& AFill) {
  AVFrame* frame = ff::av_frame_alloc();
  frame->format = AFormat;
  frame->width = AWidth;
  frame->height = AHeight;
  EXPECT_GE(ff::av_frame_get_buffer(frame, 0), 0);
  const AVPixFmtDescriptor* desc = ff::av_pix_fmt_desc_get(AFormat);
  for (int p = 0; p < 4 && frame->data[p] != nullptr; ++p) {
    const int rows = p == 0 || p == 3 ? AHeight : AV_CEIL_RSHIFT(AHeight, desc->log2_chroma_h);
    for (int row = 0; row < rows; ++row)
      std::memset(frame->data[p] + static_cast<std::ptrdiff_t>(row) * frame->linesize[p], AFill(p, row),
                  static_cast<std::size_t>(frame->linesize[p]));
  }
  return frame;
}

// The first row of plane 0, AWidth bytes.
std::vector<std::uint8_t> Row(const std::uint8_t* AData, int ALinesize, int ARow, int AWidth) {
  const std::uint8_t* start = AData + static_cast<std::ptrdiff_t>(ARow) * ALinesize;
  return std::vector<std::uint8_t>(start, start + AWidth);
}

// ---- deinterlacing ------------------------------------------------------------------------------------

TEST(Deinterlace, KeepsTopFieldAndFiltersBottomField) {
  // Lines alternate 200 (top field) and 0 (bottom field): the top field stays, each bottom line is
  // rebuilt from its neighbours with the weights -1, 4, 2, 4, -1 (eighths).
  const int w = 8, h = 8;
  std::vector<std::uint8_t> src(w * h), dst(w * h, 7);
  for (int y = 0; y < h; ++y) std::memset(&src[y * w], y % 2 == 0 ? 200 : 0, w);
  const std::uint8_t* srcData[4] = {src.data()};
  std::uint8_t* dstData[4] = {dst.data()};
  const int lines[4] = {w};
  ASSERT_EQ(DeinterlacePicture(dstData, lines, srcData, lines, AV_PIX_FMT_GRAY8, w, h), 0);
  std::vector<int> column;
  for (int y = 0; y < h; ++y) column.push_back(dst[y * w + 3]);
  // line 1: (-200 + 4*200 + 2*0 + 4*200 - 0 + 4) / 8 (the first line stands in above itself);
  // line 3: (-0 + 800 + 0 + 800 - 0 + 4) / 8; last line: (-0 + 800 + 0 + 0 - 0 + 4) / 8 (itself below)
  EXPECT_EQ(column, (std::vector<int>{200, 175, 200, 200, 200, 200, 200, 100}));
}

TEST(Deinterlace, RefusesFormatsAndSizesItCannotTake) {
  struct Case {
    AVPixelFormat Format;
    int Width, Height;
    int Result;
  };
  const Case cases[] = {{AV_PIX_FMT_YUV420P, 16, 12, 0},  {AV_PIX_FMT_YUVJ422P, 16, 8, 0},
                        {AV_PIX_FMT_YUV411P, 16, 8, 0},   {AV_PIX_FMT_YUV444P, 8, 4, 0},
                        {AV_PIX_FMT_RGB24, 16, 12, -1},   {AV_PIX_FMT_NV12, 16, 12, -1},
                        {AV_PIX_FMT_YUV420P, 18, 12, -1}, {AV_PIX_FMT_YUV420P, 16, 10, -1}};
  std::vector<std::uint8_t> src(64 * 64, 9), dst(64 * 64, 1);
  const std::uint8_t* srcData[4] = {src.data(), src.data() + 32 * 64, src.data() + 48 * 64};
  std::uint8_t* dstData[4] = {dst.data(), dst.data() + 32 * 64, dst.data() + 48 * 64};
  const int lines[4] = {64, 64, 64};
  for (const Case& c : cases) {
    std::fill(dst.begin(), dst.end(), 1);
    EXPECT_EQ(DeinterlacePicture(dstData, lines, srcData, lines, c.Format, c.Width, c.Height), c.Result)
        << c.Format << " " << c.Width << "x" << c.Height;
    if (c.Result < 0) {
      EXPECT_EQ(dst[0], 1) << "refused, yet written";
    }
  }
}

// ---- pre-processing --------------------------------------------------------------------------------------

class PictureHooks : public TranscodeTest {
protected:
  TAVInputStream Stream;  // only its time is read
};

struct PreProcessCase {
  const char* Name;
  AVPixelFormat Format;
  bool Deinterlace;
  bool CustomHookWhite;
  int FrameHookAdd;            // 0: no frame hook library
  const char* LogText;         // expected at llError, or nullptr
  std::uint8_t Row1;           // expected first byte of plane 0, row 1, of the hooked picture
  int FrameHookRuns;           // Process calls of the frame hook library
};

class PreProcess : public PictureHooks, public ::testing::WithParamInterface<PreProcessCase> {};

// Whatever acts on the picture, it works on a copy: the decoder's buffer (which later pictures may be
// predicted from) keeps its bytes, and the picture handed on carries the result.
TEST_P(PreProcess, WorksOnACopyAndLeavesTheDecodersPicture) {
  const PreProcessCase& c = GetParam();
  THookFFmpeg ffmpeg;
  ffmpeg.Fdo_deinterlace = c.Deinterlace;
  if (c.CustomHookWhite)
    ffmpeg.SetOnCustomHook([](TCustomFFmpeg*, TBitmap* ABitmap, int, std::int64_t, bool&, bool&) {
      ABitmap->Fill(clWhite);
    });
  if (c.FrameHookAdd != 0)
    ffmpeg.OptVideoHook(std::string(TEST_PLUGIN_DIR) + "/frame_hook_test.so " + std::to_string(c.FrameHookAdd));
  TLogCapture log(llError);

  AVFrame* picture = NewPicture(c.Format, 32, 16, [](int, int ARow) { return ARow % 2 == 0 ? 200 : 0; });
  AVFrame* decoders = ff::av_frame_clone(picture);  // what the decoder keeps
  const int width = c.Format == AV_PIX_FMT_RGB24 ? 96 : 32;
  const std::vector<std::uint8_t> before = Row(decoders->data[0], decoders->linesize[0], 1, width);
  picture->pts = 5;
  Stream.pts = 200000;
  ffmpeg.PreProcessVideoFrame(&Stream, picture);

  EXPECT_EQ(Row(decoders->data[0], decoders->linesize[0], 1, width), before);
  EXPECT_NE(picture->data[0], decoders->data[0]);
  EXPECT_EQ(picture->pts, 5);  // the decoded picture's properties stay
  EXPECT_NEAR(picture->data[0][picture->linesize[0]], c.Row1, 1);  // white through the scaler: 234 or 235
  if (c.LogText != nullptr) {
    EXPECT_EQ(log.Matching(c.LogText).size(), 1u) << log.All();
  } else {
    EXPECT_TRUE(log.Lines().empty()) << log.All();
  }
  if (c.FrameHookAdd != 0) {
    EXPECT_EQ(static_cast<FrameHookTestState*>(ffmpeg.FFirstHook->ctx)->processed, c.FrameHookRuns);
  }
  EXPECT_EQ(ffmpeg.FHookFrameNumber, 1);
  ff::av_frame_free(&picture);
  ff::av_frame_free(&decoders);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreProcess,
    ::testing::Values(PreProcessCase{"Deinterlaced", AV_PIX_FMT_YUV420P, true, false, 0, nullptr, 175, 0},
                      PreProcessCase{"DeinterlaceRefusedStillCopied", AV_PIX_FMT_RGB24, true, false, 0,
                                     "Deinterlacing failed.", 0, 0},
                      PreProcessCase{"CustomHook", AV_PIX_FMT_YUV420P, false, true, 0, nullptr, 235, 0},
                      PreProcessCase{"CustomHookAfterFailedDeinterlace", AV_PIX_FMT_RGB24, true, true, 0,
                                     "Deinterlacing failed.", 255, 0},
                      PreProcessCase{"FrameHook", AV_PIX_FMT_YUV420P, false, false, 4, nullptr, 4, 1},
                      PreProcessCase{"CustomHookBeforeFrameHook", AV_PIX_FMT_YUV420P, false, true, 4, nullptr, 235, 0}),
    [](const ::testing::TestParamInfo<PreProcessCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(PictureHooks, StopHookEndsCustomAndFrameHooksForTheRun) {
  std::vector<int> seen;
  THookFFmpeg ffmpeg;
  ffmpeg.OptVideoHook(std::string(TEST_PLUGIN_DIR) + "/frame_hook_test.so 4");
  ffmpeg.SetOnCustomHook([&](TCustomFFmpeg*, TBitmap*, int AFrameNumber, std::int64_t, bool&, bool& AStopHook) {
    seen.push_back(AFrameNumber);
    AStopHook = AFrameNumber == 3;
  });
  for (int i = 1; i <= 6; ++i) {
    AVFrame* picture = NewPicture(AV_PIX_FMT_YUV420P, 32, 16, [](int, int) { return 100; });
    std::uint8_t* decoded = picture->data[0];
    ffmpeg.PreProcessVideoFrame(&Stream, picture);
    if (i > 3) {
      EXPECT_EQ(picture->data[0], decoded) << "picture " << i << " was still pre-processed";
      EXPECT_EQ(picture->data[0][0], 100);
    }
    ff::av_frame_free(&picture);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(ffmpeg.Fusing_vhook);
  EXPECT_EQ(static_cast<FrameHookTestState*>(ffmpeg.FFirstHook->ctx)->processed, 0);
  EXPECT_EQ(ffmpeg.FHookFrameNumber, 6);
}

TEST_F(PictureHooks, ThrowingHandlerLeavesThePictureAndIsCalledAgain) {
  TLogCapture log(llError);
  std::vector<int> seen;
  THookFFmpeg ffmpeg;
  ffmpeg.SetOnCustomHook([&](TCustomFFmpeg*, TBitmap* ABitmap, int AFrameNumber, std::int64_t, bool&, bool&) {
    seen.push_back(AFrameNumber);
    ABitmap->Fill(clWhite);
    if (AFrameNumber == 1) throw std::runtime_error("boom");
  });
  for (int i = 1; i <= 2; ++i) {
    AVFrame* picture = NewPicture(AV_PIX_FMT_YUV420P, 32, 16, [](int APlane, int) { return APlane == 0 ? 60 : 128; });
    ffmpeg.PreProcessVideoFrame(&Stream, picture);
    if (i == 1) {
      // exactly as decoded: not even passed through the colour conversion and back
      EXPECT_EQ(Row(picture->data[0], picture->linesize[0], 5, 32), std::vector<std::uint8_t>(32, 60));
      EXPECT_EQ(Row(picture->data[1], picture->linesize[1], 5, 16), std::vector<std::uint8_t>(16, 128));
    } else {
      EXPECT_GT(picture->data[0][0], 200);
    }
    ff::av_frame_free(&picture);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(log.Matching("Error occurs OnCustomHook: boom").size(), 1u) << log.All();
}

// A whole conversion: the hook paints picture 1 white, throws on picture 3 after painting and stops at
// picture 10. Pictures predicted from picture 1 decode as they should, so picture 1's drawing did not
// reach the decoder's reference picture.
TEST_F(PictureHooks, CustomHookDuringAConversion) {
  const std::string input = Clip("numbers.mkv", testing_support::FrameNumberClip());
  std::vector<int> seen;
  TTranscodeFFmpeg ffmpeg;
  ffmpeg.SetOnCustomHook([&](TCustomFFmpeg*, TBitmap* ABitmap, int AFrameNumber, std::int64_t, bool&, bool& AStop) {
    seen.push_back(AFrameNumber);
    if (AFrameNumber == 1 || AFrameNumber == 3) ABitmap->Fill(clWhite);
    if (AFrameNumber == 3) throw std::runtime_error("not this one");
    AStop = AFrameNumber == 10;
  });
  TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"qscale", "2"}, {"an", ""}}, Dir.File("out.mkv")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  std::vector<int> expectedSeen;
  for (int i = 1; i <= 10; ++i) expectedSeen.push_back(i);
  EXPECT_EQ(seen, expectedSeen);

  std::vector<testing_support::Rgb> colours;
  testing_support::ProbeResult out = testing_support::ProbeFile(conversion.Output, true, [&](int, const AVFrame* f) {
    colours.push_back(testing_support::AverageColour(f, 0, 0, f->width, f->height));
  });
  ASSERT_TRUE(out.Ok) << out.Error;
  const testing_support::ProbedStream* v = out.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->FrameNumbers.size(), 40u);
  EXPECT_GT(colours[0].R, 240);
  EXPECT_GT(colours[0].G, 240);
  // the clip numbers its pictures from 0
  for (int i = 2; i <= 40; ++i) EXPECT_EQ(v->FrameNumbers[i - 1], i - 1) << "picture " << i;
}

// ---- post hooks -------------------------------------------------------------------------------------

// A preview window that records what it is asked to do; the test closes it through Close.
struct TFakeWindowLog {
  int Made = 0, Freed = 0, Paints = 0;
  std::vector<std::string> Captions;
  std::vector<std::pair<int, int>> Shown;
  std::function<void()> Close;
};

class TFakePreviewWindow : public IPreviewWindow {
public:
  TFakePreviewWindow(TFakeWindowLog& ALog, std::function<void()> AOnClose) : FLog(ALog) {
    ++FLog.Made;
    FLog.Close = std::move(AOnClose);
  }
  ~TFakePreviewWindow() override {
    ++FLog.Freed;
    FLog.Close = nullptr;
  }
  void Show(int AWidth, int AHeight) override { FLog.Shown.emplace_back(AWidth, AHeight); }
  void SetCaption(const std::string& AText) override { FLog.Captions.push_back(AText); }
  void Paint(const TBitmap&) override { ++FLog.Paints; }

private:
  TFakeWindowLog& FLog;
};

class PostHooks : public PictureHooks {
protected:
  void SetUp() override {
    PictureHooks::SetUp();
    SetPreviewWindowFactory([this](std::function<void()> AOnClose) -> std::unique_ptr<IPreviewWindow> {
      return std::make_unique<TFakePreviewWindow>(Windows, std::move(AOnClose));
    });
    Encoder = ff::avcodec_alloc_context3(nullptr);
    Encoder->width = 32;
    Encoder->height = 16;
    Encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    Encoder->time_base = AVRational{1, 25};
    Picture = NewPicture(AV_PIX_FMT_YUV420P, 32, 16, [](int, int) { return 90; });
  }
  void TearDown() override {
    SetPreviewWindowFactory(nullptr);
    ff::avcodec_free_context(&Encoder);
    ff::av_frame_free(&Picture);
  }
  // Picture n (1, 2, ...) reaches the post hooks 40 ms after picture n - 1.
  void Encoded(THookFFmpeg& AFFmpeg, int AN) {
    AFFmpeg.Now = 1000000 + (AN - 1) * 40000;
    AFFmpeg.FHookFrameNumber = AN;
    Picture->pts = AN;
    AFFmpeg.RunPostHooks(Encoder, Picture);
  }

  TFakeWindowLog Windows;
  AVCodecContext* Encoder = nullptr;
  AVFrame* Picture = nullptr;
};

struct IntervalCase {
  const char* Name;
  TPostHooks Hooks;
  bool HasEvent;
  std::vector<int> Events;   // pictures handed to OnPreviewBitmap
  std::vector<int> Painted;  // pictures painted in the preview window
};

class PreviewInterval : public PostHooks, public ::testing::WithParamInterface<IntervalCase> {};

// With a 100 ms interval and a picture every 40 ms, each preview is the first picture more than
// 100 ms after the previous one: 1, 4, 7, 10.
TEST_P(PreviewInterval, PicturesTheIntervalSelects) {
  const IntervalCase& c = GetParam();
  std::vector<int> events;
  std::vector<std::int64_t> times;
  THookFFmpeg ffmpeg;
  ffmpeg.SetPostHooks(c.Hooks);
  if (c.HasEvent)
    ffmpeg.SetOnPreviewBitmap([&](TCustomFFmpeg*, TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS) {
      EXPECT_EQ(ABitmap->Width(), 32);
      events.push_back(AFrameNumber);
      times.push_back(APTS);
    });
  std::vector<int> painted;
  for (int n = 1; n <= 10; ++n) {
    const int before = Windows.Paints;
    Encoded(ffmpeg, n);
    if (Windows.Paints > before) painted.push_back(n);
  }
  EXPECT_EQ(events, c.Events);
  EXPECT_EQ(painted, c.Painted);
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], events[i] * 40000);  // pts 1/25 s
  EXPECT_EQ(Windows.Made, c.Painted.empty() ? 0 : 1);
  if (!c.Painted.empty()) {
    EXPECT_EQ(Windows.Shown, (std::vector<std::pair<int, int>>{{32, 16}}));
    EXPECT_EQ(Windows.Captions.front(), "00:00:00.040");
  }
  EXPECT_EQ(ffmpeg.PostHooks(), c.Hooks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviewInterval,
    ::testing::Values(IntervalCase{"Bitmap", {phBitmap}, true, {1, 4, 7, 10}, {}},
                      IntervalCase{"Window", {phPreview}, false, {}, {1, 4, 7, 10}},
                      IntervalCase{"BitmapEventExcludesWindow", {phBitmap, phPreview}, true, {1, 4, 7, 10}, {}},
                      IntervalCase{"BitmapWithoutEventFallsToWindow", {phBitmap, phPreview}, false, {}, {1, 4, 7, 10}},
                      IntervalCase{"HBitmapOnlyDoesNothing", {phHBITMAP}, true, {}, {}}),
    [](const ::testing::TestParamInfo<IntervalCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(PostHooks, ClosedWindowEndsThePreviewOfThatTask) {
  THookFFmpeg ffmpeg;
  ffmpeg.SetPostHooks({phPreview, phHBITMAP});
  Encoded(ffmpeg, 1);
  ASSERT_EQ(Windows.Made, 1);
  ASSERT_TRUE(Windows.Close);
  Windows.Close();  // the user closes the window
  for (int n = 2; n <= 10; ++n) Encoded(ffmpeg, n);
  EXPECT_EQ(ffmpeg.PostHooks(), TPostHooks({phHBITMAP}));  // removed at the next eligible picture
  EXPECT_EQ(Windows.Made, 1);                               // and no new window for this task
  EXPECT_EQ(Windows.Freed, 1);
  EXPECT_EQ(Windows.Paints, 1);
}

TEST_F(PostHooks, SwitchingThePreviewOffFreesTheWindowAndCleanupToo) {
  THookFFmpeg ffmpeg;
  ffmpeg.SetPostHooks({phPreview});
  Encoded(ffmpeg, 1);
  ffmpeg.SetPostHooks({});
  EXPECT_EQ(Windows.Freed, 1);
  ffmpeg.SetPostHooks({phPreview});
  Encoded(ffmpeg, 5);
  EXPECT_EQ(Windows.Made, 2);
  ffmpeg.Cleanup();
  EXPECT_EQ(Windows.Freed, 2);
}

// A conversion thread waits inside its post-hook step for the main thread to paint, while the main
// thread switches that task's post hooks: the main thread serves the paint while it waits for the
// lock, so both go on.
TEST_F(PostHooks, MainThreadChangesHooksWhileAWorkerWaitsForItToPaint) {
  ASSERT_TRUE(platform::IsMainThread());
  THookFFmpeg ffmpeg;
  ffmpeg.SetPostHooks({phPreview});
  std::atomic<bool> done{false};
  std::thread worker([&] {
    Encoded(ffmpeg, 1);
    done = true;
  });
  // the worker holds the post-hook lock and waits for its paint
  while (platform::PendingMainThreadCalls() == 0) platform::WaitForMainThreadQueue(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  ffmpeg.SetPostHooks({});
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(Windows.Paints, 1);
  EXPECT_EQ(Windows.Freed, 1);
  EXPECT_TRUE(ffmpeg.PostHooks().Empty());
}

}  // namespace

namespace {

// A conversion in its own thread with the live preview on: the encoded pictures reach the window on
// the main thread, and the clean-up at the end of the run frees it.
TEST_F(PostHooks, ConversionThreadPaintsThePreviewOnTheMainThread) {
  const std::string input = Clip("numbers.mkv", testing_support::FrameNumberClip());
  THookFFmpeg ffmpeg;
  ffmpeg.SetPostHooks({phPreview});
  ffmpeg.Now = 1000000;  // one preview: the clock stands still
  ASSERT_TRUE(Prepare(ffmpeg, TConversion{{input}, {}, {{"vcodec", "mpeg4"}, {"an", ""}}, Dir.File("out.mkv")}));
  TConvertThread* thread = ffmpeg.StartConvert(true);
  ASSERT_NE(thread, nullptr);
  thread->Start();
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return ffmpeg.Terminated(); }));
  EXPECT_TRUE(ffmpeg.Finished());
  EXPECT_EQ(Windows.Made, 1);
  EXPECT_EQ(Windows.Paints, 1);
  EXPECT_EQ(Windows.Shown, (std::vector<std::pair<int, int>>{{160, 120}}));
  EXPECT_EQ(Windows.Freed, 1);
}

// The post-hook step is skipped when a task has no post hooks: such a task converts to its end while
// another task holds the post-hook lock (for instance while its preview waits for the main thread).
TEST_F(PostHooks, TaskWithoutPostHooksConvertsWhileTheLockIsHeld) {
  const std::string input = Clip("numbers.mkv", testing_support::FrameNumberClip());
  std::atomic<int> lastFrame{-1};
  THookFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.PostHooks().Empty());
  ffmpeg.SetOnProgress([&](TCustomFFmpeg*, int AFileIndex, int AFrame, int, float, float, std::int64_t, std::int64_t,
                           std::int64_t) {
    if (AFileIndex < 0) lastFrame = AFrame;
  });
  ASSERT_TRUE(Prepare(ffmpeg, TConversion{{input}, {}, {{"vcodec", "mpeg4"}, {"an", ""}}, Dir.File("out.mkv")}));
  std::mutex gate;
  gate.lock();
  std::atomic<bool> holding{false};
  std::thread holder([&] {
    TPostHookLockGuard lock;
    holding = true;
    std::lock_guard<std::mutex> wait(gate);
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  TConvertThread* thread = ffmpeg.StartConvert(true);
  bool converted = false;
  if (thread != nullptr) {
    thread->Start();
    // the last report comes after every picture was encoded and written
    converted = testing_support::ServeMainThreadUntil([&] { return lastFrame >= 0; }, 30000);
  }
  gate.unlock();  // the clean-up at the end of the run takes the lock; let it go on either way
  holder.join();
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return ffmpeg.Terminated(); }, 60000));
  EXPECT_TRUE(converted) << "the conversion waited for the post-hook lock";
  EXPECT_EQ(lastFrame, 40);
  EXPECT_TRUE(ffmpeg.Finished());
}

}  // namespace
