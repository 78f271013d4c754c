// The converter component running real conversions: a batch of generated clips on two threads, an
// inline run, a stop of paused conversions, and a task that fails while the batch goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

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

  // The output settings of a conversion as MPEG-4 part 2 (or AVideoCodec) + AAC, with the custom hook
  // when ACustomHook.
  static TOutputOptions ConversionOptions(const std::string& AVideoCodec = "mpeg4", bool ACustomHook = false) {
    TOutputOptions options;
    options.VideoCodec = AVideoCodec;
    options.CustomHook = ACustomHook;
    options.AudioCodec = "aac";
    options.VideoBitrate = 400000;
    options.AudioBitrate = 96000;
    return options;
  }

  // Adds a task converting AInput to AOutput with ConversionOptions; asserts it was set up.
  void AddConversion(TTestConverter& AConverter, const std::string& AInput, const std::string& AOutput,
                     const std::string& AVideoCodec = "mpeg4", bool ACustomHook = false) {
    int index = AConverter.AddTask(AInput);
    ASSERT_GE(index, 0) << AConverter.LastErrMsg();
    TOutputOptions options = ConversionOptions(AVideoCodec, ACustomHook);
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

// A "file:" URL names the file at its path, as FFmpeg's file protocol reads it: an output that is the
// input under either form is refused, an output in a folder that does not exist too, and a "file:"
// output in a writable folder is accepted and converted there. The input stays as it was.
TEST_F(ConverterBatch, FileUrlsAreCheckedAsThePathsTheyName) {
  const std::string input = testing_support::MakeClipOrFail(FDir, "in.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(input.empty());
  const auto inputSize = std::filesystem::file_size(input);
  const std::string url = "file:" + input;
  const std::string missingFolder = "file:" + FDir.File("missing/out.avi");
  const std::string converted = FDir.File("url.avi");
  struct TCase {
    std::string Input;
    std::string Output;
    std::string Refusal;  // empty: accepted
  } cases[] = {
      {url, input, "Output file '" + input + "' is the same file as input file #0"},
      {input, url, "Output file '" + url + "' is the same file as input file #0"},
      {url, url, "Output file '" + url + "' is the same file as input file #0"},
      {url, missingFolder, missingFolder + ": No such file or directory"},
      {url, "file:" + converted, ""},
  };
  TTestConverter converter;
  Prepare(converter);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input + " -> " + c.Output);
    const int index = converter.AddTask(c.Input);
    ASSERT_GE(index, 0) << converter.LastErrMsg();
    TOutputOptions options = ConversionOptions();
    const bool accepted = converter.SetOutputFile(index, c.Output, &options);
    EXPECT_EQ(accepted, c.Refusal.empty()) << converter.LastErrMsg();
    if (accepted) continue;
    EXPECT_EQ(converter.LastErrMsg(), c.Refusal);
    converter.RemoveTask(index);
  }
  ASSERT_EQ(converter.TasksCount(), 1);
  converter.Start(1);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FLog.FinalSeen(); }, 120000));
  std::vector<TTerminateInfo> infos = FLog.Terminates();
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_TRUE(infos[0].Finished) << infos[0].ExceptionMsg;
  ExpectValidOutput(input, converted);
  EXPECT_EQ(std::filesystem::file_size(input), inputSize);
}

// An output that is no longer under its name when the conversion ends (its folder removed, the file
// removed, or another file put in its place while the conversion wrote on into the removed one) fails
// its task with a message naming the file; another file that took the name is left alone. The other
// tasks of the batch finish.
TEST_F(ConverterBatch, OutputGoneWhileConvertingFailsTheTask) {
  std::string input = testing_support::MakeClipOrFail(FDir, "in.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(input.empty());
  const std::filesystem::path folder = FDir.Path() / "outputs";
  std::filesystem::create_directory(folder);
  struct TCase {
    std::string Output;
    std::function<void(const std::string&)> Meddle;  // in the conversion thread, after a few pictures
  } cases[] = {
      {(folder / "folder_removed.mp4").string(), [&](const std::string&) { std::filesystem::remove_all(folder); }},
      {FDir.File("file_removed.mp4"), [](const std::string& AOutput) { std::filesystem::remove(AOutput); }},
      {FDir.File("file_replaced.mp4"),
       [](const std::string& AOutput) {
         std::filesystem::remove(AOutput);
         std::ofstream(AOutput, std::ios::binary) << "someone else's";
       }},
      {FDir.File("untouched.mp4"), nullptr},
  };
  std::mutex meddled;
  std::set<int> done;
  TTestConverter converter;
  Prepare(converter);
  converter.SetOnCustomHook([&](TCustomFFmpegVCL*, PHookInfo AInfo) {
    std::lock_guard<std::mutex> lock(meddled);
    const TCase& c = cases[AInfo->TaskIndex];
    if (AInfo->FrameNumber < 5 || !c.Meddle || !done.insert(AInfo->TaskIndex).second) return;
    c.Meddle(c.Output);
  });
  for (const TCase& c : cases) AddConversion(converter, input, c.Output, "mpeg4", true);
  converter.Start(4);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FLog.FinalSeen(); }, 120000));
  std::vector<TTerminateInfo> infos = FLog.Terminates();
  ASSERT_EQ(infos.size(), 5u);
  for (const TTerminateInfo& info : infos) {
    if (info.TaskIndex < 0) continue;
    const TCase& c = cases[info.TaskIndex];
    SCOPED_TRACE(c.Output);
    if (!c.Meddle) {
      EXPECT_TRUE(info.Finished) << info.ExceptionMsg;
      ExpectValidOutput(input, c.Output);
      continue;
    }
    EXPECT_FALSE(info.Finished);
    EXPECT_TRUE(info.Exception);
    EXPECT_EQ(info.ExceptionMsg, "Output file #0 '" + c.Output + "' was removed or replaced while it was written");
  }
  EXPECT_EQ(done.size(), 3u);
  std::ifstream replaced(cases[2].Output, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), "someone else's");
}

// A preset file with a line that cannot be read: the output is refused with the line named, and the
// options of the lines before it stay applied to the task (as when a line names no option), so the
// task's next output is encoded with them: "g=1" makes every picture a key picture.
TEST_F(ConverterBatch, PresetFileLinesBeforeABadOneStayApplied) {
  std::string input = testing_support::MakeClipOrFail(FDir, "in.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(input.empty());
  struct TCase {
    const char* Text;
    const char* Refusal;  // after "<file>: "
  } cases[] = {
      {"g=1\ncrf\nbf=2", "Invalid syntax: \"crf\""},
      {"g=1\r\n=5\r\n", "Invalid syntax: \"=5\""},
      {"g=1\nbf=  \n", "Invalid syntax: \"bf=\""},
      {"g=1\n#comment=1", "Invalid option or argument: \"#comment=1\", parsed as \"#comment\" = \"1\""},
  };
  TTestConverter converter;
  Prepare(converter);
  std::vector<std::string> outputs;
  for (const TCase& c : cases) {
    const int index = converter.TasksCount();
    SCOPED_TRACE(index);
    const std::string preset = FDir.File("preset" + std::to_string(index) + ".ffpreset");
    std::ofstream(preset, std::ios::binary) << c.Text;
    ASSERT_EQ(converter.AddTask(input), index) << converter.LastErrMsg();
    TOutputOptions withPreset = ConversionOptions();
    withPreset.VideoPreset = preset;
    outputs.push_back(FDir.File("out" + std::to_string(index) + ".mp4"));
    EXPECT_FALSE(converter.SetOutputFile(index, outputs.back(), &withPreset));
    EXPECT_EQ(converter.LastErrMsg(), preset + ": " + c.Refusal);
    TOutputOptions plain = ConversionOptions();
    ASSERT_TRUE(converter.SetOutputFile(index, outputs.back(), &plain)) << converter.LastErrMsg();
  }
  converter.Start(2);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FLog.FinalSeen(); }, 120000));
  for (const TTerminateInfo& info : FLog.Terminates()) EXPECT_TRUE(info.Finished) << info.ExceptionMsg;
  for (const std::string& output : outputs) {
    ProbeResult out = testing_support::ProbeFile(output);
    ASSERT_TRUE(out.Ok) << output << ": " << out.Error;
    const testing_support::ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr) << out.Describe();
    EXPECT_EQ(video->Frames, 25) << output;
    EXPECT_EQ(static_cast<std::int64_t>(video->KeyFrames.size()), video->Frames) << output;
  }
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

// A converter whose start of one task waits, in the thread that starts it (the conversion thread of
// the task that ended before it), until the run is paused and the stop announced, and then until the
// stop has begun: the stop comes while that task is being started.
class THeldStartConverter : public TTestConverter {
public:
  ~THeldStartConverter() override { Shutdown(); }
  const TFFmpeg* HeldTask = nullptr;
  std::atomic<bool> Holding{false};
  std::atomic<bool> StopComing{false};

protected:
  void ConfigureTaskRun(TFFmpeg& ATask) override {
    if (&ATask == HeldTask) {
      Holding = true;
      WaitFor([this] { return StopComing.load(); });
      // The stop ends the pause under the lock that it takes as it begins.
      WaitFor([this] { return !Paused(); });
    }
    TTestConverter::ConfigureTaskRun(ATask);
  }

private:
  template <typename Predicate>
  static void WaitFor(Predicate APredicate) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!APredicate() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

// Stop while a task that has just ended starts the next one (the main window's close stops the same
// way), with one file at a time and with another conversion running beside them: the task being
// started never begins and writes nothing, nor does any task after it; the conversions that ran end
// with complete files.
TEST_F(ConverterBatch, AStopWhileATaskIsBeingStartedStartsNothing) {
  ClipSpec shortSpec = testing_support::AviPcmClip();
  shortSpec.Duration = 0.4;
  ClipSpec longSpec = testing_support::AviPcmClip();
  longSpec.Duration = 4.0;
  longSpec.Video.Width = 320;
  longSpec.Video.Height = 240;
  const std::string shortClip = testing_support::MakeClipOrFail(FDir, "short.avi", shortSpec);
  const std::string longClip = testing_support::MakeClipOrFail(FDir, "long.avi", longSpec);
  ASSERT_FALSE(shortClip.empty() || longClip.empty());
  struct TCase {
    int Threads;
    std::vector<std::string> Inputs;
    int Held;  // the task whose start the stop meets; it and every later task never begin
  };
  const std::vector<TCase> cases = {
      {1, {shortClip, longClip, longClip}, 1},
      {2, {shortClip, longClip, shortClip, longClip}, 2},
      {3, {shortClip, longClip, longClip, longClip, shortClip}, 3},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const TCase& test = cases[c];
    SCOPED_TRACE("Start(" + std::to_string(test.Threads) + ") of " + std::to_string(test.Inputs.size()));
    TEventLog log;
    THeldStartConverter converter;
    converter.ConfigureTask = [](TTestTask& ATask) { ATask.Polling = false; };
    log.Attach(converter);
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < test.Inputs.size(); ++i) {
      outputs.push_back(FDir.File("case" + std::to_string(c) + "_" + std::to_string(i) + ".mp4"));
      AddConversion(converter, test.Inputs[i], outputs.back());
    }
    converter.HeldTask = converter.Task(test.Held);
    converter.Start(test.Threads);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return converter.Holding.load(); }, 60000));
    converter.Pause();
    converter.StopComing = true;
    converter.Stop(true);

    std::map<int, TTerminateInfo> reported;
    for (const TTerminateInfo& info : log.Terminates()) reported[info.TaskIndex] = info;
    ASSERT_EQ(reported.size(), test.Inputs.size() + 1);  // every task once, and the final notification
    for (int i = 0; i < static_cast<int>(test.Inputs.size()); ++i) {
      SCOPED_TRACE("task " + std::to_string(i));
      const TTerminateInfo& info = reported[i];
      EXPECT_FALSE(info.Exception) << info.ExceptionMsg;
      if (i >= test.Held) {
        EXPECT_FALSE(info.Finished);
        EXPECT_FALSE(converter.Task(i)->LoopEntered);
        EXPECT_FALSE(std::filesystem::exists(outputs[i]));
        continue;
      }
      if (info.Finished) {
        ExpectValidOutput(test.Inputs[i], outputs[i]);
      } else if (std::filesystem::exists(outputs[i])) {  // stopped while it ran
        ProbeResult out = testing_support::ProbeFile(outputs[i]);
        EXPECT_TRUE(out.Ok) << outputs[i] << ": " << out.Error;
        EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
      }
    }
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

  std::atomic<bool> pausedAtLastPicture{false};
  TTestConverter converter;
  Prepare(converter);
  for (int i = 0; i < 2; ++i) AddConversion(converter, input, FDir.File("x264_" + std::to_string(i) + ".mp4"), "libx264", true);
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
  std::atomic<int> hooks{0}, previews{0}, progresses{0};
  TTestConverter converter;
  Prepare(converter);
  converter.SetTriggerEventInMainThread(false);  // progress and pictures in the conversion threads
  converter.SetProgressInterval(100);
  converter.SetPreviewBitmap(true);
  for (int i = 0; i < 3; ++i) AddConversion(converter, input, FDir.File("h" + std::to_string(i) + ".mp4"), "mpeg4", true);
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
    TEventLog log;
    TTestConverter converter;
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
