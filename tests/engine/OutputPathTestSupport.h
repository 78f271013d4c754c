// Driving the audio, video and subtitle output paths directly: a transcoder whose paths and fields the
// tests reach, output files with opened encoders, input stream records, and synthetic frames.
//
// The tests play the part of the transcoding loop: they build the records, set ist->pts for each
// frame, call DoAudioOut / DoVideoOut / DoSubtitleOut, then FlushEncoder and the trailer, and probe the
// file (tests/support/MediaGenerator.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

namespace path_tests {

class TPathFFmpeg : public TCustomFFmpeg {
public:
  TPathFFmpeg() : TCustomFFmpeg(2) { Reset(); }

  using TCustomFFmpeg::ConfigureFilters;
  using TCustomFFmpeg::DoAudioOut;
  using TCustomFFmpeg::DoSubtitleOut;
  using TCustomFFmpeg::DoVideoOut;
  using TCustomFFmpeg::DoVideoStats;
  using TCustomFFmpeg::FlushEncoder;
  using TCustomFFmpeg::PlaceHeldSound;
  using TCustomFFmpeg::WriteFrame;

  using TCustomFFmpeg::FBroken;
  using TCustomFFmpeg::FEnableFilter;
  using TCustomFFmpeg::FLastErrMsg;
  using TCustomFFmpeg::FOptions;
  using TCustomFFmpeg::FShowDupOrDrop;
  using TCustomFFmpeg::Faudio_drift_threshold;
  using TCustomFFmpeg::Faudio_size;
  using TCustomFFmpeg::Faudio_sync_method;
  using TCustomFFmpeg::Fexit_on_error;
  using TCustomFFmpeg::Fframe_bottomBand;
  using TCustomFFmpeg::Fframe_leftBand;
  using TCustomFFmpeg::Fframe_rightBand;
  using TCustomFFmpeg::Fframe_topBand;
  using TCustomFFmpeg::Fmax_frames;
  using TCustomFFmpeg::Fnb_frames_drop;
  using TCustomFFmpeg::Fnb_frames_dup;
  using TCustomFFmpeg::Fstart_time;
  using TCustomFFmpeg::Fverbose;
  using TCustomFFmpeg::Fvfilters;
  using TCustomFFmpeg::Fvideo_size;
  using TCustomFFmpeg::Fvideo_sync_method;
  using TCustomFFmpeg::Fvstats_file;
  using TCustomFFmpeg::Fvstats_filename;

  // The encoding set-up of a video output stream fed by pictures of AWidth x AHeight in AFormat, as the
  // loop's set-up does it: crop bands from the options, a scaler and a scaled picture when the cropped
  // picture differs from the encoder's, and with FEnableFilter the filter graph (false when that
  // fails; FLastErrMsg tells why). Before the encoder is opened.
  bool SetupVideo(TAVOutputStream& AOst, TAVInputStream& AIst, int AWidth, int AHeight, AVPixelFormat AFormat);
};

// An input stream record with a real stream behind it (its time base) and a decoder context that
// describes its pictures or samples (not opened).
class TTestInput {
public:
  TTestInput(AVMediaType AType, AVRational ATimeBase);
  ~TTestInput();
  TTestInput(const TTestInput&) = delete;
  TTestInput& operator=(const TTestInput&) = delete;

  TAVInputStream ist;
  AVCodecContext* dec = nullptr;

private:
  AVFormatContext* FContext = nullptr;
};

// An output file with streams whose encoders the test configures, then opens.
class TTestOutput {
public:
  // AFormat: muxer name, or empty to guess it from the file name.
  TTestOutput(const std::string& APath, const std::string& AFormat = "");
  ~TTestOutput();
  TTestOutput(const TTestOutput&) = delete;
  TTestOutput& operator=(const TTestOutput&) = delete;

  AVFormatContext* Context() const { return FContext; }
  // A stream with a codec context for the encoder AEncoder (not opened); its record takes the stream's
  // index, encoding_needed 1 and ASource as its sync stream. The caller sets the codec context up.
  TAVOutputStream& AddStream(const char* AEncoder, TAVInputStream* ASource);
  TAVOutputStream& Stream(int AIndex) { return *FStreams.at(AIndex); }
  // Opens every encoder, hands their parameters to the streams, creates the file and writes the
  // header; the records' mux_timebase becomes their encoder's time base. Fails the test (and returns
  // false) when something refuses.
  bool Open();
  // FlushEncoder for every stream, then the trailer; the file is closed.
  void Finish(TPathFFmpeg& AFFmpeg);

private:
  std::string FPath;
  AVFormatContext* FContext = nullptr;
  std::vector<std::unique_ptr<TAVOutputStream>> FStreams;
  bool FHeaderWritten = false;
};

// ANumSamples samples of a sine (channel c at 440 Hz x (c + 1), amplitude 0.5) in AFormat, starting at
// sample AFirstSample; pts = AFirstSample (time base 1/ARate).
TAVFramePtr MakeAudioFrame(AVSampleFormat AFormat, int ARate, int AChannels, int ANumSamples, std::int64_t AFirstSample);

// Picture AIndex of a clip track (testing_support::VideoTrackSpec: size, colour bands, frame numbers)
// in AFormat.
TAVFramePtr MakePicture(const testing_support::VideoTrackSpec& ATrack, std::int64_t AIndex,
                        AVPixelFormat AFormat = AV_PIX_FMT_YUV420P);

// Collects the logger's lines while it lives (delivered on the logging thread).
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  std::vector<std::pair<TLogLevel, std::string>> Lines();
  bool Contains(const std::string& AText);

private:
  struct Shared;
  std::shared_ptr<Shared> FShared;
};

class OutputPathTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
  testing_support::TempDir Dir{"paths"};
};

}  // namespace path_tests
