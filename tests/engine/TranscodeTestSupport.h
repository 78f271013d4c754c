// A transcoder the tests of the transcoding run can reach into, and a fixture that loads the libraries
// and converts generated clips with options given as name/value pairs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <mutex>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

namespace transcode_tests {

using testing_support::ClipSpec;
using testing_support::OptionList;
using testing_support::ProbeResult;
using testing_support::ProbedStream;

class TTranscodeFFmpeg : public TCustomFFmpeg {
public:
  explicit TTranscodeFFmpeg(int AMaxFiles = 4) : TCustomFFmpeg(AMaxFiles) { Reset(); }
  ~TTranscodeFFmpeg() override { Shutdown(); }

  using TCustomFFmpeg::Faudio_size;
  using TCustomFFmpeg::Fexit_on_error;
  using TCustomFFmpeg::Finput_files;
  using TCustomFFmpeg::Finput_files_ts_offset;
  using TCustomFFmpeg::Finput_setups;
  using TCustomFFmpeg::FJoinMode;
  using TCustomFFmpeg::Fnb_frames_drop;
  using TCustomFFmpeg::Fnb_frames_dup;
  using TCustomFFmpeg::FShowDupOrDrop;
  using TCustomFFmpeg::Ftimer_start;
  using TCustomFFmpeg::FTotalOutputDuration;
  using TCustomFFmpeg::Fverbose;
  using TCustomFFmpeg::Fvideo_size;
  using TCustomFFmpeg::Fextra_size;
  using TCustomFFmpeg::Fqp_hist;
  using TCustomFFmpeg::Fqp_histogram;
  using TCustomFFmpeg::OutputTime;
  using TCustomFFmpeg::PrintReport;
  using TCustomFFmpeg::ApplyVolume;

  // Called in the loop's thread at every pause point (once per pass), before the pass.
  std::function<void(TTranscodeFFmpeg&)> OnPass;
  int Passes = 0;

protected:
  void Transcode() override { TCustomFFmpeg::Transcode(); }
};

// Where the options of a conversion go: before the input is opened or before the output is opened.
struct TConversion {
  std::vector<std::string> Inputs;
  OptionList InputOptions;   // set before each input is opened
  OptionList OutputOptions;  // set after the inputs, before the output is opened
  std::string Output;
  bool Join = false;
};

class TranscodeTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }

  std::string Clip(const std::string& AName, const ClipSpec& ASpec) {
    return testing_support::MakeClipOrFail(Dir, AName, ASpec);
  }

  // Opens the inputs and the output of AConversion in AFFmpeg; false (with a test failure) when an
  // opener refuses.
  static bool Prepare(TTranscodeFFmpeg& AFFmpeg, const TConversion& AConversion) {
    for (const std::string& input : AConversion.Inputs) {
      for (const auto& [name, value] : AConversion.InputOptions) AFFmpeg.SetOption(name, value);
      if (!AFFmpeg.OpenInputFile(input)) {
        ADD_FAILURE() << "input " << input << ": " << AFFmpeg.LastErrMsg();
        return false;
      }
    }
    for (const auto& [name, value] : AConversion.OutputOptions) AFFmpeg.SetOption(name, value);
    if (AFFmpeg.OpenOutputFile(AConversion.Output, AConversion.Join) < 0) {
      ADD_FAILURE() << "output " << AConversion.Output << ": " << AFFmpeg.LastErrMsg();
      return false;
    }
    return true;
  }

  // Converts inline; true when the run finished without a failure (the failure is reported).
  static bool Convert(TTranscodeFFmpeg& AFFmpeg, const TConversion& AConversion) {
    if (!Prepare(AFFmpeg, AConversion)) return false;
    AFFmpeg.StartConvert(false);
    EXPECT_FALSE(AFFmpeg.FatalException()) << AFFmpeg.FatalMessage();
    EXPECT_TRUE(AFFmpeg.Finished());
    return AFFmpeg.Finished() && !AFFmpeg.FatalException();
  }

  testing_support::TempDir Dir{"transcode"};
};

}  // namespace transcode_tests

namespace transcode_tests {

// Collects the logger's lines while it lives (delivered in the logging thread).
class TLogCapture {
public:
  struct TLine {
    TLogLevel Level;
    std::string Text;
  };
  explicit TLogCapture(TLogLevel ALevel = llVerbose) {
    FLogger = DefaultLogger();
    FOldLevel = FLogger->LogLevel();
    FOldMain = FLogger->TriggerEventInMainThread();
    FLogger->SetTriggerEventInMainThread(false);
    FLogger->SetLogLevel(ALevel);
    FLogger->SetOnLog([this](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
      std::lock_guard<std::mutex> lock(FLock);
      FLines.push_back({ALevel, AText});
    });
  }
  ~TLogCapture() {
    FLogger->SetOnLog(nullptr);
    FLogger->SetLogLevel(FOldLevel);
    FLogger->SetTriggerEventInMainThread(FOldMain);
  }
  std::vector<TLine> Lines() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FLines;
  }
  // Lines that contain AText.
  std::vector<TLine> Matching(const std::string& AText) const {
    std::vector<TLine> result;
    for (const TLine& line : Lines())
      if (line.Text.find(AText) != std::string::npos) result.push_back(line);
    return result;
  }
  std::string All() const {
    std::string text;
    for (const TLine& line : Lines()) text += std::to_string(line.Level) + ": " + line.Text + "\n";
    return text;
  }

private:
  TFFLogger* FLogger;
  TLogLevel FOldLevel;
  bool FOldMain;
  mutable std::mutex FLock;
  std::vector<TLine> FLines;
};

}  // namespace transcode_tests
