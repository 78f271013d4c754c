// Opening input files: what an input writes into the pending options, the input options it consumes
// (forced format, start position, program, time-stamp offset, forced decoders) and the decoder
// contexts it prepares for the loop.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/OpenerTestSupport.h"

using namespace opener_tests;
using testing_support::ClipSpec;

namespace {

// The cases generate small clips, set pending fields on a fresh TOpenerFFmpeg, call OpenInputFile
// and read back what the call changed. Some options are used up by a successful opening (start
// time, forced format, program id, codec names), while the time-stamp offset and the disable flags
// stay for later inputs. A failed opening returns false with its text in LastErrMsg and adds no
// input; an unknown format name throws FFmpegException instead. Cases that open two files depend
// on the order, because the second opening works on the state the first one left.
class InputFiles : public OpenerTest {};

}  // namespace

TEST_F(InputFiles, StreamInformationBecomesThePendingPictureAndAudioParameters) {
  ClipSpec spec = testing_support::Mp4Mpeg4Clip();
  spec.Video.Width = 160;
  spec.Video.Height = 120;
  spec.Video.SampleAspect = AVRational{4, 3};
  spec.Video.FrameRate = AVRational{30, 1};
  spec.Audio[0].SampleRate = 22050;
  spec.Audio[0].Channels = 1;
  std::string file = Clip("in.mp4", spec);
  TOpenerFFmpeg ffmpeg;
  ffmpeg.Fvideo_codec_name = "mpeg4";  // a forced decoder, released by the opening

  ASSERT_TRUE(ffmpeg.OpenInputFile(file)) << ffmpeg.LastErrMsg();
  EXPECT_EQ(ffmpeg.nb_input_files(), 1);
  EXPECT_EQ(ffmpeg.Fframe_width, 160);
  EXPECT_EQ(ffmpeg.Fframe_height, 120);
  // With the values above this is 4/3 * 160/120 = 1.778, the display aspect of 16:9; the plain
  // picture ratio would be 1.333, so leaving out the sample aspect would show here.
  EXPECT_NEAR(ffmpeg.Fframe_aspect_ratio, 4.0 / 3.0 * 160 / 120, 1e-5);  // sample aspect x width / height
  EXPECT_EQ(ffmpeg.Fframe_pix_fmt, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(ffmpeg.Fframe_rate.num, 30);
  EXPECT_EQ(ffmpeg.Fframe_rate.den, 1);
  EXPECT_EQ(ffmpeg.Faudio_sample_rate, 22050);
  EXPECT_EQ(ffmpeg.Faudio_channels, 1);
  EXPECT_EQ(ffmpeg.Fchannel_layout, static_cast<std::int64_t>(AV_CH_LAYOUT_MONO));
  EXPECT_EQ(ffmpeg.Faudio_sample_fmt, AV_SAMPLE_FMT_FLTP);  // aac decodes to planar float
  EXPECT_TRUE(ffmpeg.Fvideo_codec_name.empty());

  // decoder contexts for the loop, one per stream, with the stream's parameters; the forced decoder
  // is entered for the video stream only
  ASSERT_EQ(ffmpeg.Finput_setups[0].streams.size(), 2u);
  const TInputStreamSetup& video = ffmpeg.Finput_setups[0].streams[0];
  const TInputStreamSetup& audio = ffmpeg.Finput_setups[0].streams[1];
  ASSERT_NE(video.dec_ctx, nullptr);
  ASSERT_NE(audio.dec_ctx, nullptr);
  EXPECT_EQ(video.dec_ctx->width, 160);
  EXPECT_EQ(audio.dec_ctx->sample_rate, 22050);
  ASSERT_NE(video.decoder, nullptr);
  EXPECT_STREQ(video.decoder->name, "mpeg4");
  ASSERT_NE(audio.decoder, nullptr);
  EXPECT_EQ(audio.decoder->id, AV_CODEC_ID_AAC);
  // The table has an entry for each stream, not just for each forced decoder: the audio stream
  // counts as well and holds null, which keeps table index and stream index equal.
  EXPECT_EQ(ffmpeg.Fnb_icodecs, 2);
  ASSERT_NE(ffmpeg.Finput_codecs[0], nullptr);
  EXPECT_STREQ(ffmpeg.Finput_codecs[0]->name, "mpeg4");
  EXPECT_EQ(ffmpeg.Finput_codecs[1], nullptr);

  // The total is kept in AV_TIME_BASE units, that is microseconds, so a clip of 0.4 s gives about
  // 400000. The tolerance leaves room for whole frames and for container rounding.
  EXPECT_NEAR(static_cast<double>(ffmpeg.FTotalOutputDuration) / AV_TIME_BASE, 0.4, 0.1);
}

TEST_F(InputFiles, AspectWithoutSampleAspectIsWidthOverHeight) {
  ClipSpec spec = testing_support::AviPcmClip();
  spec.Video.Width = 176;
  spec.Video.Height = 96;
  // FFmpeg's notation for an unknown sample aspect. Taken as a factor, its zero numerator would
  // make the result 0, so the opening has to fall back to square pixels: 176/96 = 1.833.
  spec.Video.SampleAspect = AVRational{0, 1};
  std::string file = Clip("in.avi", spec);
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(file)) << ffmpeg.LastErrMsg();
  EXPECT_NEAR(ffmpeg.Fframe_aspect_ratio, 176.0 / 96.0, 1e-5);
}

TEST_F(InputFiles, AudioOnlyInputLeavesThePictureParametersAlone) {
  ClipSpec spec = testing_support::WavClip();
  spec.Audio[0].SampleRate = 8000;
  std::string file = Clip("in.wav", spec);
  TOpenerFFmpeg ffmpeg;
  // Values set beforehand that no stream of the file could supply; if the opening reset or
  // overwrote the picture size without a video stream, they would be gone.
  ffmpeg.Fframe_width = 320;
  ffmpeg.Fframe_height = 200;
  ASSERT_TRUE(ffmpeg.OpenInputFile(file)) << ffmpeg.LastErrMsg();
  EXPECT_EQ(ffmpeg.Fframe_width, 320);
  EXPECT_EQ(ffmpeg.Fframe_height, 200);
  EXPECT_EQ(ffmpeg.Faudio_sample_rate, 8000);
  EXPECT_EQ(ffmpeg.Faudio_channels, 2);
}

TEST_F(InputFiles, SecondInputOverwritesTheParametersAndTheLongerDurationCounts) {
  ClipSpec longSpec = testing_support::AviPcmClip();
  // The longer clip is opened first on purpose: if the last input simply replaced the total, or if
  // durations were added up, the comparison with longDuration below would fail.
  longSpec.Duration = 0.8;
  ClipSpec shortSpec = testing_support::AviPcmClip();
  shortSpec.Video.Width = 96;
  shortSpec.Video.Height = 64;
  std::string first = Clip("long.avi", longSpec);
  std::string second = Clip("short.avi", shortSpec);
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(first)) << ffmpeg.LastErrMsg();
  std::int64_t longDuration = ffmpeg.FTotalOutputDuration;
  ASSERT_TRUE(ffmpeg.OpenInputFile(second)) << ffmpeg.LastErrMsg();
  EXPECT_EQ(ffmpeg.nb_input_files(), 2);
  EXPECT_EQ(ffmpeg.Fframe_width, 96);
  EXPECT_EQ(ffmpeg.Fframe_height, 64);
  EXPECT_EQ(ffmpeg.FTotalOutputDuration, longDuration);
  EXPECT_NEAR(static_cast<double>(longDuration) / AV_TIME_BASE, 0.8, 0.1);
}

TEST_F(InputFiles, ForcedFormatIsUsedAndCleared) {
  std::string file = Clip("in.mkv", testing_support::MkvClip());
  {
    TOpenerFFmpeg ffmpeg;
    // One name out of the demuxer's comma-separated list is enough to select it; the full name of
    // the chosen demuxer is "matroska,webm".
    ffmpeg.Flast_asked_format = "matroska";
    ASSERT_TRUE(ffmpeg.OpenInputFile(file)) << ffmpeg.LastErrMsg();
    EXPECT_TRUE(ffmpeg.Flast_asked_format.empty());
    EXPECT_STREQ(ffmpeg.Finput_files[0]->iformat->name, "matroska,webm");
  }
  {
    // a known format that does not fit the file: the opening fails, the name was used up
    TOpenerFFmpeg ffmpeg;
    ffmpeg.Flast_asked_format = "avi";
    EXPECT_FALSE(ffmpeg.OpenInputFile(file));
    EXPECT_EQ(ffmpeg.LastErrMsg(), file + ": Invalid data found when processing input");
    EXPECT_TRUE(ffmpeg.Flast_asked_format.empty());
    EXPECT_EQ(ffmpeg.nb_input_files(), 0);
  }
  {
    // a raw format reads the file with the pending audio parameters
    std::string wav = Clip("in.wav", testing_support::WavClip());
    TOpenerFFmpeg ffmpeg;
    // The raw demuxer has no header to consult, so rate and channel count must come from the
    // pending fields. Asking for 8000 Hz and one channel tells these apart from what the WAV
    // header states.
    ffmpeg.Flast_asked_format = "s16le";
    ffmpeg.Faudio_sample_rate = 8000;
    ffmpeg.Faudio_channels = 1;
    ASSERT_TRUE(ffmpeg.OpenInputFile(wav)) << ffmpeg.LastErrMsg();
    AVCodecParameters* par = ffmpeg.Finput_files[0]->streams[0]->codecpar;
    EXPECT_EQ(par->sample_rate, 8000);
    EXPECT_EQ(par->ch_layout.nb_channels, 1);
    EXPECT_EQ(ffmpeg.Faudio_sample_rate, 8000);
  }
  {
    // an unknown name is refused before the file is touched and stays pending
    TOpenerFFmpeg ffmpeg;
    // This path differs from the failed "avi" opening above: it throws instead of returning false,
    // and it consumes neither the format name nor the pending codec name.
    ffmpeg.Flast_asked_format = "nosuchformat";
    ffmpeg.Fvideo_codec_name = "mpeg4";
    try {
      // The file is missing deliberately. Getting the message about the format, not one about the
      // file, proves that the name is checked first.
      ffmpeg.OpenInputFile(Dir.File("does-not-exist.mkv"));
      ADD_FAILURE() << "accepted";
    } catch (const FFmpegException& e) {
      EXPECT_STREQ(e.what(), "Unknown input format: \"nosuchformat\"");
    }
    EXPECT_EQ(ffmpeg.Flast_asked_format, "nosuchformat");
    EXPECT_EQ(ffmpeg.Fvideo_codec_name, "mpeg4");
  }
}

TEST_F(InputFiles, StartPositionSeeksAndGivesTheTimestampOffset) {
  ClipSpec spec = testing_support::AviPcmClip();
  spec.Duration = 1.0;
  std::string file = Clip("in.avi", spec);
  // Times are in microseconds. Without copyts the start position is taken off the option's offset:
  // 0 - 300000 = -300000 and 1000000 - 300000 = 700000. With copyts the original stamps are kept,
  // so the offset stays at 1000000 whatever the start position.
  struct Case {
    bool CopyTs;
    std::int64_t TsOffset;
    std::int64_t Expected;  // offset of the input
  } cases[] = {{false, 0, -300000}, {false, 1000000, 700000}, {true, 1000000, 1000000}};
  for (const Case& c : cases) {
    TOpenerFFmpeg ffmpeg;
    ffmpeg.Fstart_time = 300000;
    ffmpeg.Fcopy_ts = c.CopyTs;
    ffmpeg.Finput_ts_offset = c.TsOffset;
    ASSERT_TRUE(ffmpeg.OpenInputFile(file)) << ffmpeg.LastErrMsg();
    EXPECT_EQ(ffmpeg.Fstart_time, 0);
    // A container may report no start time; AV_NOPTS_VALUE is a huge negative number and must
    // count as 0 before any arithmetic.
    std::int64_t start = ffmpeg.Finput_files[0]->start_time == AV_NOPTS_VALUE ? 0 : ffmpeg.Finput_files[0]->start_time;
    // The file's own start time also shifts the offset, but only without copyts, so it is
    // subtracted from the table value just in those cases.
    EXPECT_EQ(ffmpeg.Finput_files_ts_offset[0], c.Expected - (c.CopyTs ? 0 : start))
        << "copyts " << c.CopyTs << " itsoffset " << c.TsOffset;
    EXPECT_EQ(ffmpeg.Finput_ts_offset, c.TsOffset);  // stays for later inputs
  }
}

TEST_F(InputFiles, ProgramIdSelectsTheProgramOfThisInputOnly) {
  std::string file = Clip("in.ts", testing_support::MpegTsClip());
  {
    TOpenerFFmpeg ffmpeg;
    ffmpeg.Fopt_programid = 1;  // the muxer's first service
    ASSERT_TRUE(ffmpeg.OpenInputFile(file)) << ffmpeg.LastErrMsg();
    EXPECT_EQ(ffmpeg.Fopt_programid, 0);
    for (unsigned i = 0; i < ffmpeg.Finput_files[0]->nb_streams; ++i)
      EXPECT_NE(ffmpeg.Finput_files[0]->streams[i]->discard, AVDISCARD_ALL) << i;
  }
  {
    TOpenerFFmpeg ffmpeg;
    // An id the file lacks. Unlike a forced format that does not fit, the id stays pending after
    // the failure.
    ffmpeg.Fopt_programid = 7;
    EXPECT_FALSE(ffmpeg.OpenInputFile(file));
    EXPECT_EQ(ffmpeg.LastErrMsg(), "Specified program id not found");
    EXPECT_EQ(ffmpeg.Fopt_programid, 7);
    EXPECT_EQ(ffmpeg.nb_input_files(), 0);
  }
}

TEST_F(InputFiles, DisabledKindsAreDiscarded) {
  std::string file = Clip("in.mkv", testing_support::SubtitleClip());
  TOpenerFFmpeg ffmpeg;
  ffmpeg.Fvideo_disable = true;
  ffmpeg.Fsubtitle_disable = true;
  ASSERT_TRUE(ffmpeg.OpenInputFile(file)) << ffmpeg.LastErrMsg();
  AVFormatContext* ic = ffmpeg.Finput_files[0];
  // Disabled streams are not removed: all three stay in the context, in the order video, audio,
  // subtitle, and are only marked for discarding. Stream indexes therefore do not shift.
  ASSERT_EQ(ic->nb_streams, 3u);
  EXPECT_EQ(ic->streams[0]->discard, AVDISCARD_ALL);
  EXPECT_NE(ic->streams[1]->discard, AVDISCARD_ALL);
  EXPECT_EQ(ic->streams[2]->discard, AVDISCARD_ALL);
  // the flags stay for later inputs
  EXPECT_TRUE(ffmpeg.Fvideo_disable);
}

// The table of forced decoders lines up with the streams of all inputs, data streams included, so that
// a decoder forced for a later input's video reaches that video stream.
TEST_F(InputFiles, ForcedDecoderTableLinesUpAcrossInputsWithDataStreams) {
  ClipSpec withData = testing_support::MpegTsClip();
  // Packets of this kind give the transport stream a third, data stream after video and audio.
  withData.DataPackets = 4;
  std::string first = Clip("data.ts", withData);
  std::string second = Clip("second.avi", testing_support::AviPcmClip());
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(first)) << ffmpeg.LastErrMsg();
  int firstStreams = static_cast<int>(ffmpeg.Finput_files[0]->nb_streams);
  ASSERT_EQ(firstStreams, 3);
  EXPECT_EQ(ffmpeg.Finput_files[0]->streams[2]->codecpar->codec_type, AVMEDIA_TYPE_DATA);
  // The data stream keeps its place in the setups but gets no decoder context, so code walking the
  // streams must expect null here.
  EXPECT_EQ(ffmpeg.Finput_setups[0].streams[2].dec_ctx, nullptr);
  EXPECT_EQ(ffmpeg.Fnb_icodecs, firstStreams);

  ffmpeg.Fvideo_codec_name = "mpeg4";
  ASSERT_TRUE(ffmpeg.OpenInputFile(second)) << ffmpeg.LastErrMsg();
  // The second input's entries start after the three of the first, so its video is at index 3. Had
  // the data stream been left out of the table, the decoder would sit at index 2, which the last
  // check requires to be null.
  ASSERT_NE(ffmpeg.Finput_codecs[firstStreams], nullptr);
  EXPECT_STREQ(ffmpeg.Finput_codecs[firstStreams]->name, "mpeg4");
  EXPECT_EQ(ffmpeg.Finput_codecs[firstStreams - 1], nullptr);
}

TEST_F(InputFiles, ForcedDecoderFailuresAreReturnedWithTheirMessage) {
  std::string file = Clip("in.avi", testing_support::AviPcmClip());
  struct Case {
    std::string TranscoderField;
    std::string Name;
    std::string Message;
  } cases[] = {
      {"video", "nosuchdecoder", "Unknown decoder 'nosuchdecoder'"},
      {"audio", "mpeg4", "Invalid decoder type 'mpeg4'"},
      {"subtitle", "mp3", "Invalid decoder type 'mp3'"},
  };
  for (const Case& c : cases) {
    TOpenerFFmpeg ffmpeg;
    // The audio and subtitle cases force a valid video decoder as well, so the failure comes from
    // the other name, and the checks below show that a good name is released along with the bad
    // one.
    ffmpeg.Fvideo_codec_name = c.TranscoderField == "video" ? c.Name : "mpeg4";
    if (c.TranscoderField == "audio") ffmpeg.Faudio_codec_name = c.Name;
    if (c.TranscoderField == "subtitle") ffmpeg.Fsubtitle_codec_name = c.Name;
    EXPECT_FALSE(ffmpeg.OpenInputFile(file));
    EXPECT_EQ(ffmpeg.LastErrMsg(), c.Message);
    EXPECT_EQ(ffmpeg.nb_input_files(), 0);
    // every pending codec name is released
    EXPECT_TRUE(ffmpeg.Fvideo_codec_name.empty());
    EXPECT_TRUE(ffmpeg.Faudio_codec_name.empty());
    EXPECT_TRUE(ffmpeg.Fsubtitle_codec_name.empty());
  }
}

TEST_F(InputFiles, StreamKindsOfTheFirstOrOfAllInputs) {
  std::string audio = Clip("a.wav", testing_support::WavClip());
  std::string both = Clip("av.mkv", testing_support::SubtitleClip());
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(audio));
  ASSERT_TRUE(ffmpeg.OpenInputFile(both));
  // Each flag starts as the opposite of what the first call must give, so a flag the call left
  // unwritten would fail. The third argument limits the question to the first input, here the WAV
  // file with sound only; false takes in both inputs.
  bool video = true, sound = false, subtitle = true;
  ffmpeg.check_audio_video_sub_inputs(video, sound, true, subtitle);
  EXPECT_FALSE(video);
  EXPECT_TRUE(sound);
  EXPECT_FALSE(subtitle);
  ffmpeg.check_audio_video_sub_inputs(video, sound, false, subtitle);
  EXPECT_TRUE(video);
  EXPECT_TRUE(sound);
  EXPECT_TRUE(subtitle);
}

TEST_F(InputFiles, NameOutsideTheLocaleCharacterSetOpensThroughTheUnicodeForm) {
  std::string file = Clip("输入视频.avi", testing_support::AviPcmClip());
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(file)) << ffmpeg.LastErrMsg();
  EXPECT_EQ(ffmpeg.Fframe_width, 160);
  // Cleanup must both reset the count and null the slot, so that no pointer to the closed context
  // remains behind.
  ffmpeg.Cleanup();
  EXPECT_EQ(ffmpeg.nb_input_files(), 0);
  EXPECT_EQ(ffmpeg.Finput_files[0], nullptr);
}
