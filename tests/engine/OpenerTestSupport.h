// A transcoder whose option state and file tables the opener tests can reach, and a fixture that loads
// the libraries and makes the clips the tests open.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Src/FFUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

namespace opener_tests {

// Makes inherited option fields, input and output tables and stream-creating methods of the
// transcoder public through using-declarations, so a test can set an option, run an opener and
// read what it left in the tables. Generic stores named options in FOptions, while OutStream and
// OutCodec look into Foutput_setups. The fixture loads the FFmpeg libraries before the test body
// runs, and its Clip method writes source media into the test's own folder for an opener to read.
class TOpenerFFmpeg : public TCustomFFmpeg {
public:
  // Reset runs during construction, so a test assigns its option fields afterwards, on the
  // finished object.
  explicit TOpenerFFmpeg(int AMaxFiles = 4) : TCustomFFmpeg(AMaxFiles) { Reset(); }

  using TCustomFFmpeg::Faudio_channels;
  using TCustomFFmpeg::Faudio_codec_name;
  using TCustomFFmpeg::Faudio_disable;
  using TCustomFFmpeg::Faudio_language;
  using TCustomFFmpeg::Faudio_qscale;
  using TCustomFFmpeg::Faudio_sample_fmt;
  using TCustomFFmpeg::Faudio_sample_rate;
  using TCustomFFmpeg::Faudio_stream_copy;
  using TCustomFFmpeg::Fchannel_layout;
  using TCustomFFmpeg::Fcopy_ts;
  using TCustomFFmpeg::Fforce_fps;
  using TCustomFFmpeg::Fframe_aspect_ratio;
  using TCustomFFmpeg::Fframe_height;
  using TCustomFFmpeg::Fframe_pix_fmt;
  using TCustomFFmpeg::Fframe_rate;
  using TCustomFFmpeg::Fframe_width;
  using TCustomFFmpeg::Finput_codecs;
  using TCustomFFmpeg::Finput_files;
  using TCustomFFmpeg::Finput_files_ts_offset;
  using TCustomFFmpeg::Finput_setups;
  using TCustomFFmpeg::Finput_ts_offset;
  using TCustomFFmpeg::Finter_matrix;
  using TCustomFFmpeg::Fintra_matrix;
  using TCustomFFmpeg::Flast_asked_format;
  using TCustomFFmpeg::Floop_output;
  using TCustomFFmpeg::Fmetadata;
  using TCustomFFmpeg::Fnb_icodecs;
  using TCustomFFmpeg::Fnb_ocodecs;
  using TCustomFFmpeg::FOptions;
  using TCustomFFmpeg::Fopt_programid;
  using TCustomFFmpeg::Foutput_codecs;
  using TCustomFFmpeg::Foutput_files;
  using TCustomFFmpeg::Foutput_setups;
  using TCustomFFmpeg::Frecording_timestamp;
  using TCustomFFmpeg::Fstart_time;
  using TCustomFFmpeg::Fstreamid_map;
  using TCustomFFmpeg::Fsubtitle_codec_name;
  using TCustomFFmpeg::Fsubtitle_disable;
  using TCustomFFmpeg::Fsubtitle_language;
  using TCustomFFmpeg::Fsubtitle_stream_copy;
  using TCustomFFmpeg::Fthread_count;
  using TCustomFFmpeg::FTotalOutputDuration;
  using TCustomFFmpeg::Fvfilters;
  using TCustomFFmpeg::FEnableFilter;
  using TCustomFFmpeg::Faudio_bitstream_filters;
  using TCustomFFmpeg::Fvideo_bitstream_filters;
  using TCustomFFmpeg::Fvideo_codec_name;
  using TCustomFFmpeg::Fvideo_codec_tag;
  using TCustomFFmpeg::Fvideo_disable;
  using TCustomFFmpeg::Fvideo_language;
  using TCustomFFmpeg::Fvideo_qscale;
  using TCustomFFmpeg::Fvideo_rc_override_string;
  using TCustomFFmpeg::Fvideo_stream_copy;
  using TCustomFFmpeg::Fdo_pass;
  using TCustomFFmpeg::Fintra_only;
  using TCustomFFmpeg::Fmux_max_delay;
  using TCustomFFmpeg::Fmux_preload;
  using TCustomFFmpeg::NewAudioStream;
  using TCustomFFmpeg::NewSubtitleStream;
  using TCustomFFmpeg::NewVideoStream;

  // A generic codec or format option, as the option parser records it.
  bool Generic(const std::string& AName, const std::string& AValue) { return SetFFOption(FOptions, AName, AValue); }
  // Output stream AStream of output file AFile.
  TOutputStreamSetup& OutStream(int AFile, int AStream) { return Foutput_setups[AFile]->streams.at(AStream); }
  // Hands out the pointer held in the stream's setup record without passing on ownership, so
  // callers must not free it. The output file has to be open already, because the lookup goes
  // through its entry in Foutput_setups.
  AVCodecContext* OutCodec(int AFile, int AStream) { return OutStream(AFile, AStream).enc_ctx; }
};

class OpenerTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to call
  // FFmpeg functions that were not loaded.
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }

  // A short clip (0.4 s unless the clip description says otherwise) in the test's folder.
  std::string Clip(const std::string& AName, testing_support::ClipSpec ASpec) {
    // A duration of exactly 1.0 with no frame count is taken as "not specified". Duration 2.0
    // stays 2.0, and a spec with FrameCount 10 is left alone, but an explicit 1.0 also becomes
    // 0.4. ASpec is a copy, so the caller's spec keeps its value.
    if (ASpec.FrameCount == 0 && ASpec.Duration == 1.0) ASpec.Duration = 0.4;
    return testing_support::MakeClipOrFail(Dir, AName, ASpec);
  }

  testing_support::TempDir Dir{"openers"};
};

}  // namespace opener_tests
