// The converter component running real conversions: a batch of generated clips on two threads, an
// inline run, a stop of paused conversions, and a task that fails while the batch goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Src/Previewer/PreviewWindow.h"
#include "tests/engine/ConverterTestSupport.h"

using converter_tests::TConcurrency;
using converter_tests::TEventLog;
using converter_tests::TTestConverter;
using converter_tests::TTestTask;
using testing_support::ClipSpec;
using testing_support::ProbeResult;
using testing_support::ServeMainThreadUntil;

namespace {

class ConverterBatch : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }

  // A converter whose tasks run the real loop, counted by FConcurrency.
  void Prepare(TTestConverter& AConverter) {
    AConverter.ConfigureTask = [this](TTestTask& ATask) {
      ATask.Polling = false;
      ATask.Concurrency = &FConcurrency;
    };
    FLog.Attach(AConverter);
  }

  // Adds a task converting AInput to AOutput as MPEG-4 part 2 (or AVideoCodec) + AAC, with the custom
  // hook when ACustomHook; asserts it was set up.
  void AddConversion(TTestConverter& AConverter, const std::string& AInput, const std::string& AOutput,
                     const std::string& AVideoCodec = "mpeg4", bool ACustomHook = false) {
    int index = AConverter.AddTask(AInput);
    ASSERT_GE(index, 0) << AConverter.LastErrMsg();
    TOutputOptions options;
    options.VideoCodec = AVideoCodec;
    options.CustomHook = ACustomHook;
    options.AudioCodec = "aac";
    options.VideoBitrate = 400000;
    options.AudioBitrate = 96000;
    ASSERT_TRUE(AConverter.SetOutputFile(index, AOutput, &options)) << AConverter.LastErrMsg();
  }

  // The output holds the input's kinds of streams, decodes cleanly and lasts as long as the input.
  void ExpectValidOutput(const std::string& AInput, const std::string& AOutput) {
    ProbeResult in = testing_support::ProbeFile(AInput, false);
    ProbeResult out = testing_support::ProbeFile(AOutput);
    ASSERT_TRUE(out.Ok) << AOutput << ": " << out.Error;
    EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
    bool video = in.Count(AVMEDIA_TYPE_VIDEO) > 0;
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), video ? 1 : 0) << out.Describe();
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Describe();
    if (video) {
      EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->CodecName, "mpeg4");
      EXPECT_NEAR(out.First(AVMEDIA_TYPE_VIDEO)->EndTime(), in.Duration, 0.1) << out.Describe();
    }
    EXPECT_EQ(out.First(AVMEDIA_TYPE_AUDIO)->CodecName, "aac");
    EXPECT_NEAR(out.First(AVMEDIA_TYPE_AUDIO)->EndTime(), in.Duration, 0.1) << out.Describe();
  }

  testing_support::TempDir FDir{"converter_batch"};
  TConcurrency FConcurrency;
  TEventLog FLog;
};

}  // namespace

// Five generated clips of different kinds with Start(2): never more than two at once, every task
// reported once and finished, the final notification last, every output valid.
TEST_F(ConverterBatch, FiveClipsOnTwoThreads) {
  const std::pair<const char*, ClipSpec> clips[] = {
      {"a.avi", testing_support::AviPcmClip()}, {"b.mp4", testing_support::Mp4Clip()},
      {"c.mkv", testing_support::MkvClip()},    {"d.ts", testing_support::MpegTsClip()},
      {"e.wav", testing_support::WavClip()},
  };
  TTestConverter converter;
  Prepare(converter);
  std::vector<std::string> inputs, outputs;
  for (const auto& [name, spec] : clips) {
    inputs.push_back(testing_support::MakeClipOrFail(FDir, name, spec));
    ASSERT_FALSE(inputs.back().empty());
    outputs.push_back(FDir.File(std::string("out_") + name + ".mp4"));
    AddConversion(converter, inputs.back(), outputs.back());
  }
  converter.Start(2);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FLog.FinalSeen(); }, 120000));
  std::vector<TTerminateInfo> infos = FLog.Terminates();
  ASSERT_EQ(infos.size(), 6u);
  std::set<int> seen;
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(seen.insert(infos[i].TaskIndex).second) << infos[i].TaskIndex;
    EXPECT_TRUE(infos[i].Finished) << infos[i].TaskIndex << ": " << infos[i].ExceptionMsg;
    EXPECT_FALSE(infos[i].Exception) << infos[i].ExceptionMsg;
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(infos[5].TaskIndex, -1);
  EXPECT_LE(FConcurrency.Peak, 2);
  EXPECT_TRUE(FLog.AllOnMainThread());
  for (std::size_t i = 0; i < inputs.size(); ++i) ExpectValidOutput(inputs[i], outputs[i]);
  // Every task's last progress report carries its own index and the output's size.
  std::set<int> reported;
  for (const TProgressInfo& progress : FLog.Progresses())
    if (progress.FileIndex == -1) {
      reported.insert(progress.TaskIndex);
      EXPECT_EQ(progress.CurrentSize, static_cast<std::int64_t>(std::filesystem::file_size(outputs[progress.TaskIndex])))
          << progress.TaskIndex;
    }
  EXPECT_EQ(reported, (std::set<int>{0, 1, 2, 3, 4}));
}

// Start(0): both conversions run in the caller's thread; everything is delivered before Start returns.
TEST_F(ConverterBatch, InlineRun) {
  std::string input = testing_support::MakeClipOrFail(FDir, "in.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(input.empty());
  TTestConverter converter;
  Prepare(converter);
  AddConversion(converter, input, FDir.File("one.mp4"));
  AddConversion(converter, input, FDir.File("two.mkv"));
  converter.Start(0);
  std::vector<TTerminateInfo> infos = FLog.Terminates();
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].TaskIndex, 0);
  EXPECT_EQ(infos[1].TaskIndex, 1);
  EXPECT_EQ(infos[2].TaskIndex, -1);
  EXPECT_TRUE(infos[0].Finished && infos[1].Finished) << infos[0].ExceptionMsg << infos[1].ExceptionMsg;
  EXPECT_EQ(converter.Task(0)->LoopThreadId, platform::CurrentThreadId());
  ExpectValidOutput(input, FDir.File("one.mp4"));
  ExpectValidOutput(input, FDir.File("two.mkv"));
}

// An output that cannot be created fails its task when the task runs (not when it is set up); the
// batch goes on, and an existing file of another task is replaced only by its conversion.
TEST_F(ConverterBatch, FailingTaskInTheMiddle) {
  std::string input = testing_support::MakeClipOrFail(FDir, "in.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(input.empty());
  std::filesystem::create_directory(FDir.Path() / "gone");
  std::string existing = FDir.File("existing.mp4");
  { std::ofstream(existing) << "old content"; }
  TTestConverter converter;
  Prepare(converter);
  AddConversion(converter, input, FDir.File("first.mp4"));
  AddConversion(converter, input, FDir.File("gone/middle.mp4"));
  AddConversion(converter, input, existing);
  std::filesystem::remove(FDir.Path() / "gone");
  EXPECT_EQ(std::filesystem::file_size(existing), 11u);
  converter.Start(1);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FLog.FinalSeen(); }, 120000));
  std::vector<TTerminateInfo> infos = FLog.Terminates();
  ASSERT_EQ(infos.size(), 4u);
  EXPECT_EQ(infos[1].TaskIndex, 1);
  EXPECT_TRUE(infos[1].Exception);
  EXPECT_FALSE(infos[1].Finished);
  EXPECT_NE(infos[1].ExceptionMsg.find("middle.mp4"), std::string::npos) << infos[1].ExceptionMsg;
  EXPECT_TRUE(infos[0].Finished);
  EXPECT_TRUE(infos[2].Finished) << infos[2].ExceptionMsg;
  EXPECT_EQ(infos[3].TaskIndex, -1);
  ExpectValidOutput(input, FDir.File("first.mp4"));
  ExpectValidOutput(input, existing);
}

// A file is never converted onto itself: an output that is the task's input, by its own name or through a
// link, is refused when it is set up; a task whose output became one of its inputs afterwards fails when
// it runs, before the file is touched, and the batch goes on.
TEST_F(ConverterBatch, AFileIsNeverConvertedOntoItself) {
  const std::string input = testing_support::MakeClipOrFail(FDir, "in.avi", testing_support::AviPcmClip());
  const std::string other = testing_support::MakeClipOrFail(FDir, "other.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(input.empty());
  ASSERT_FALSE(other.empty());
  const auto inputSize = std::filesystem::file_size(input);
  std::filesystem::create_symlink(input, FDir.Path() / "link.avi");
  TTestConverter converter;
  Prepare(converter);
  ASSERT_EQ(converter.AddTask(input), 0);
  for (const std::string& output : {input, FDir.File("link.avi")}) {
    TOutputOptions options;
    EXPECT_FALSE(converter.SetOutputFile(0, output, &options)) << output;
    EXPECT_EQ(converter.LastErrMsg(), "Output file '" + output + "' is the same file as input file #0");
  }
  ASSERT_TRUE(converter.SetOutputFile(0, FDir.File("out.avi"))) << converter.LastErrMsg();
  AddConversion(converter, other, input);
  ASSERT_TRUE(converter.AddInputFile(1, input)) << converter.LastErrMsg();

  converter.Start(1);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FLog.FinalSeen(); }, 120000));
  std::vector<TTerminateInfo> infos = FLog.Terminates();
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_TRUE(infos[0].Finished) << infos[0].ExceptionMsg;
  EXPECT_EQ(infos[1].TaskIndex, 1);
  EXPECT_FALSE(infos[1].Finished);
  EXPECT_TRUE(infos[1].Exception);
  EXPECT_EQ(infos[1].ExceptionMsg, "Output file '" + input + "' is the same file as input file #1");
  EXPECT_EQ(std::filesystem::file_size(input), inputSize);
  EXPECT_TRUE(testing_support::ProbeFile(FDir.File("out.avi")).Ok);
  ProbeResult kept = testing_support::ProbeFile(input);
  EXPECT_TRUE(kept.Ok) << kept.Error;
  EXPECT_EQ(kept.DecodeErrors, 0);
}

// Paused conversions stopped with Stop(true): they end not finished with complete files, the pending
// task is reported at once, and the final notification comes before Stop returns.
TEST_F(ConverterBatch, StopPausedConversions) {
  ClipSpec spec = testing_support::AviPcmClip();
  spec.Duration = 3.0;
  std::string input = testing_support::MakeClipOrFail(FDir, "long.avi", spec);
  ASSERT_FALSE(input.empty());
  TTestConverter converter;
  Prepare(converter);
  for (int i = 0; i < 3; ++i) AddConversion(converter, input, FDir.File("s" + std::to_string(i) + ".mp4"));
  converter.Start(2);
  converter.Pause();
  ASSERT_TRUE(ServeMainThreadUntil(
      [&] { return converter.Task(0)->HeldAtPausePoint() && converter.Task(1)->HeldAtPausePoint(); }, 60000));
  converter.Stop(true);
  std::vector<TTerminateInfo> infos = FLog.Terminates();
  ASSERT_EQ(infos.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(infos[i].Finished) << infos[i].TaskIndex;
    EXPECT_FALSE(infos[i].Exception) << infos[i].ExceptionMsg;
  }
  EXPECT_EQ(infos[3].TaskIndex, -1);
  EXPECT_FALSE(converter.Task(2)->LoopEntered);
  EXPECT_FALSE(std::filesystem::exists(FDir.File("s2.mp4")));
  for (int i = 0; i < 2; ++i) {
    std::string output = FDir.File("s" + std::to_string(i) + ".mp4");
    if (!std::filesystem::exists(output)) continue;  // stopped before anything was written: removed
    ProbeResult out = testing_support::ProbeFile(output);
    EXPECT_TRUE(out.Ok) << output << ": " << out.Error;
  }
}

// A pause that comes while a conversion drains its codecs holds it there, before its trailer: libx264's
// look-ahead still holds most of the clip when the input is read through, and the input's B-frames keep
// its last picture in the decoder until the drain. With Start(1) the second file does not start while
// the run is paused. After Resume both conversions finish whole.
TEST_F(ConverterBatch, PauseHoldsAConversionThatDrainsItsEncoder) {
  ClipSpec spec = testing_support::Mp4Mpeg4Clip();
  spec.FrameCount = 50;
  spec.Video.MaxBFrames = 2;
  std::string input = testing_support::MakeClipOrFail(FDir, "bframes.mp4", spec);
  ASSERT_FALSE(input.empty());
  ProbeResult in = testing_support::ProbeFile(input);
  ASSERT_TRUE(in.Ok) << in.Error;
  const int lastPicture = static_cast<int>(in.First(AVMEDIA_TYPE_VIDEO)->Frames);

  TTestConverter converter;
  Prepare(converter);
  for (int i = 0; i < 2; ++i) AddConversion(converter, input, FDir.File("x264_" + std::to_string(i) + ".mp4"), "libx264", true);
  std::atomic<bool> pausedAtLastPicture{false};
  // The custom hook sees each decoded picture in the conversion thread; the user pauses at the last one.
  converter.SetOnCustomHook([&](TCustomFFmpegVCL* ASender, PHookInfo AInfo) {
    if (AInfo->TaskIndex == 0 && AInfo->FrameNumber == lastPicture && !pausedAtLastPicture.exchange(true))
      ASender->Pause();
  });
  converter.Start(1);
  TTestTask& first = *converter.Task(0);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return first.HeldAtPausePoint() || first.Terminated(); }, 60000));
  EXPECT_TRUE(pausedAtLastPicture);
  EXPECT_TRUE(first.HeldAtPausePoint());
  EXPECT_FALSE(first.Terminated());
  // Held for good: nothing ends and no other file starts while paused.
  ServeMainThreadUntil([&] { return first.Terminated() || converter.Task(1)->Converting(); }, 500);
  EXPECT_FALSE(first.Terminated());
  EXPECT_FALSE(converter.Task(1)->Converting());
  EXPECT_TRUE(FLog.Terminates().empty());

  converter.Resume();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FLog.FinalSeen(); }, 120000));
  std::vector<TTerminateInfo> infos = FLog.Terminates();
  ASSERT_EQ(infos.size(), 3u);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(infos[i].Finished) << infos[i].TaskIndex << ": " << infos[i].ExceptionMsg;
  EXPECT_EQ(FConcurrency.Peak, 1);
  for (int i = 0; i < 2; ++i) {
    ProbeResult out = testing_support::ProbeFile(FDir.File("x264_" + std::to_string(i) + ".mp4"));
    ASSERT_TRUE(out.Ok) << out.Error;
    ASSERT_NE(out.First(AVMEDIA_TYPE_VIDEO), nullptr) << out.Describe();
    EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->CodecName, "h264");
    EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->Frames, lastPicture) << out.Describe();
  }
}

// The handlers of the events raised in the conversion threads are cleared and set again by the main
// thread while the conversions run (the main window clears them when it closes). Checked under
// ThreadSanitizer: the handler is read and replaced under the same lock.
TEST_F(ConverterBatch, HandlersChangeWhileConversionsRun) {
  ClipSpec spec = testing_support::AviPcmClip();
  spec.Duration = 3.0;
  spec.Video.Width = 320;
  spec.Video.Height = 240;
  std::string input = testing_support::MakeClipOrFail(FDir, "in.avi", spec);
  ASSERT_FALSE(input.empty());
  TTestConverter converter;
  Prepare(converter);
  converter.SetTriggerEventInMainThread(false);  // progress and pictures in the conversion threads
  converter.SetProgressInterval(100);
  converter.SetPreviewBitmap(true);
  for (int i = 0; i < 3; ++i) AddConversion(converter, input, FDir.File("h" + std::to_string(i) + ".mp4"), "mpeg4", true);
  std::atomic<int> hooks{0}, previews{0}, progresses{0};
  auto setAll = [&](bool AOn) {
    converter.SetOnCustomHook(AOn ? TConverterCustomHookEvent([&](TCustomFFmpegVCL*, PHookInfo) { ++hooks; })
                                  : TConverterCustomHookEvent());
    converter.SetOnPreviewBitmap(
        AOn ? TConverterPreviewBitmapEvent([&](TCustomFFmpegVCL*, const TPreviewInfo&) { ++previews; })
            : TConverterPreviewBitmapEvent());
    converter.SetOnProgress(AOn ? TConverterProgressEvent([&](TCustomFFmpegVCL*, PProgressInfo) { ++progresses; })
                                : TConverterProgressEvent());
  };
  converter.Start(3);
  bool on = false;
  ASSERT_TRUE(ServeMainThreadUntil([&] {
    setAll(on = !on);
    return FLog.FinalSeen();
  }, 120000));
  setAll(false);
  for (const TTerminateInfo& info : FLog.Terminates()) EXPECT_TRUE(info.Finished) << info.ExceptionMsg;
  EXPECT_GT(hooks + previews, 0);
}

// A preview window that only counts its paints.
class TCountingPreviewWindow : public IPreviewWindow {
public:
  explicit TCountingPreviewWindow(std::atomic<int>& APaints) : FPaints(APaints) {}
  void Show(int, int) override {}
  void SetCaption(const std::string&) override {}
  void Paint(const TBitmap&) override { ++FPaints; }

private:
  std::atomic<int>& FPaints;
};

// Every picture handed to the encoder reaches the preview, also from an encoder that holds pictures
// back: libx264 looks 40 pictures ahead, longer than this 10-picture clip, so before the end of the
// input it gives no packet at all. With no interval between previews each picture comes once, in
// order, with its own time; with the usual interval the live preview window still shows the clip.
TEST_F(ConverterBatch, EveryEncodedPictureReachesThePreview) {
  ClipSpec spec = testing_support::AviPcmClip();
  spec.FrameCount = 10;
  spec.Video.FrameNumberPattern = true;
  std::string input = testing_support::MakeClipOrFail(FDir, "numbers.avi", spec);
  ASSERT_FALSE(input.empty());
  // One conversion of the clip with AEncoder; AConfigure sets the component up before the task is added.
  auto convert = [&](const std::string& AEncoder, const std::string& AOutput,
                     const std::function<void(TTestConverter&)>& AConfigure) {
    TTestConverter converter;
    TEventLog log;
    log.Attach(converter);
    converter.ConfigureTask = [](TTestTask& ATask) { ATask.Polling = false; };
    AConfigure(converter);
    AddConversion(converter, input, FDir.File(AOutput), AEncoder);
    converter.Start(1);
    EXPECT_TRUE(ServeMainThreadUntil([&] { return log.FinalSeen(); }, 60000));
    for (const TTerminateInfo& info : log.Terminates()) EXPECT_TRUE(info.Finished) << info.ExceptionMsg;
  };
  for (const std::string encoder : {"libx264", "mpeg4"}) {
    SCOPED_TRACE(encoder);
    std::vector<int> numbers;
    std::vector<std::int64_t> times;
    convert(encoder, "bitmaps_" + encoder + ".mkv", [&](TTestConverter& AConverter) {
      AConverter.ConfigureTask = [](TTestTask& ATask) {
        ATask.Polling = false;
        ATask.PreviewInterval = -1;  // every picture
      };
      AConverter.SetTriggerEventInMainThread(false);  // each picture in the conversion thread, none merged
      AConverter.SetPreviewBitmap(true);
      AConverter.SetOnPreviewBitmap([&](TCustomFFmpegVCL*, const TPreviewInfo& AInfo) {
        numbers.push_back(testing_support::ReadFrameNumber(*AInfo.Bitmap));
        times.push_back(AInfo.PTS);
      });
    });
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(times.size(), 10u);
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], static_cast<std::int64_t>(i) * 40000);

    std::atomic<int> paints{0};
    SetPreviewWindowFactory([&paints](std::function<void()>) -> std::unique_ptr<IPreviewWindow> {
      return std::make_unique<TCountingPreviewWindow>(paints);
    });
    convert(encoder, "window_" + encoder + ".mkv", [](TTestConverter& AConverter) { AConverter.SetPreview(true); });
    SetPreviewWindowFactory(nullptr);
    EXPECT_GE(paints, 1);
  }
}
