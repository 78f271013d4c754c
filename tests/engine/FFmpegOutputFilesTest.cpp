// Setting up output files: the streams made from the pending options with their codec contexts, copy
// and encode, join mode, metadata, encoder names, and the output file created only when the run starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/engine/OpenerTestSupport.h"

using namespace opener_tests;
using testing_support::ClipSpec;

namespace {

// Tests build a TOpenerFFmpeg, set its pending option fields directly or through Generic, open
// inputs where the case needs them, and then call OpenOutputFile. That call returns the number of
// output entries so far, or -1 with the reason in LastErrMsg. The results are read from two
// parallel lists: Foutput_files holds the library's format contexts, and Foutput_setups holds the
// encoder context, encoder and copy flag of each stream. Creating a stream consumes its codec
// name, so the order of setting options and adding streams matters. Only the last tests go on to
// OpenOutputIO, which touches the disk, and Cleanup, which closes the output.
class OutputFiles : public OpenerTest {};

// Reads the whole file byte for byte; binary mode prevents newline translation. A missing file
// gives an empty string just as an empty file does, so tests that must tell the two apart ask
// std::filesystem::exists instead.
std::string ReadText(const std::string& AFile) {
  std::ifstream in(AFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces whatever the file held. The stream is flushed and closed by its destructor on return,
// so the content is on disk before the caller hands the name to the code under test.
void WriteText(const std::string& AFile, const std::string& AText) {
  std::ofstream out(AFile, std::ios::binary);
  out << AText;
}

std::string Metadata(const AVDictionary* ADict, const char* AKey) {
  const AVDictionaryEntry* entry = ff::av_dict_get(ADict, AKey, nullptr, 0);
  return entry != nullptr ? entry->value : "<none>";
}

}  // namespace

// Walks through one complete encode setup: the options reach both codec contexts, the streams
// already describe themselves, the options are consumed, and the disk is untouched.
TEST_F(OutputFiles, StreamsTakeTheRequestedCodecParameters) {
  std::string input = Clip("in.mp4", testing_support::Mp4Clip());
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(input)) << ffmpeg.LastErrMsg();
  // what the options would give after the input
  ffmpeg.Fvideo_codec_name = "mpeg4";
  // Sizes and rates set here stand above those of the input, which an output takes over when
  // nothing else is asked for, as the next test shows.
  ffmpeg.Fframe_width = 320;
  ffmpeg.Fframe_height = 240;
  ffmpeg.Fframe_rate = AVRational{30, 1};
  ffmpeg.Fvideo_codec_tag = MKTAG('X', 'V', 'I', 'D');
  ffmpeg.Fvideo_language = "eng";
  ffmpeg.Faudio_codec_name = "mp2";
  ffmpeg.Faudio_sample_rate = 22050;
  ffmpeg.Faudio_channels = 1;
  ASSERT_TRUE(ffmpeg.Generic("vb", "400000"));
  ASSERT_TRUE(ffmpeg.Generic("g", "30"));
  ASSERT_TRUE(ffmpeg.Generic("ab", "64000"));
  std::string output = Dir.File("out.avi");

  // The 1 is the count of outputs after this call. ASSERT is used because the lines below index
  // entry 0 of both lists.
  ASSERT_EQ(ffmpeg.OpenOutputFile(output, false), 1) << ffmpeg.LastErrMsg();
  AVFormatContext* oc = ffmpeg.Foutput_files[0];
  ASSERT_NE(oc, nullptr);
  EXPECT_STREQ(oc->oformat->name, "avi");
  ASSERT_EQ(oc->nb_streams, 2u);
  ASSERT_EQ(ffmpeg.Foutput_setups[0]->streams.size(), 2u);

  const TOutputStreamSetup& video = ffmpeg.OutStream(0, 0);
  AVCodecContext* v = video.enc_ctx;
  EXPECT_FALSE(video.stream_copy);
  EXPECT_EQ(video.st, oc->streams[0]);
  ASSERT_NE(video.encoder, nullptr);
  EXPECT_STREQ(video.encoder->name, "mpeg4");
  EXPECT_EQ(v->codec_type, AVMEDIA_TYPE_VIDEO);
  EXPECT_EQ(v->codec_id, AV_CODEC_ID_MPEG4);
  EXPECT_EQ(v->width, 320);
  EXPECT_EQ(v->height, 240);
  // The time base is the inverse of the frame rate: 30/1 frames per second gives ticks of 1/30
  // second, so one frame lasts one tick.
  EXPECT_EQ(v->time_base.num, 1);
  EXPECT_EQ(v->time_base.den, 30);
  EXPECT_EQ(v->pix_fmt, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(v->bit_rate, 400000);
  EXPECT_EQ(v->gop_size, 30);
  EXPECT_EQ(v->codec_tag, MKTAG('X', 'V', 'I', 'D'));
  EXPECT_EQ(Metadata(video.st->metadata, "language"), "eng");
  // the stream shows its kind and codec before the run
  EXPECT_EQ(video.st->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
  EXPECT_EQ(video.st->codecpar->codec_id, AV_CODEC_ID_MPEG4);

  const TOutputStreamSetup& audio = ffmpeg.OutStream(0, 1);
  AVCodecContext* a = audio.enc_ctx;
  ASSERT_NE(audio.encoder, nullptr);
  EXPECT_EQ(a->codec_id, AV_CODEC_ID_MP2);
  EXPECT_EQ(a->sample_rate, 22050);
  EXPECT_EQ(a->ch_layout.nb_channels, 1);
  EXPECT_EQ(a->sample_fmt, AV_SAMPLE_FMT_S16);  // the encoder's format
  EXPECT_EQ(a->bit_rate, 64000);
  // Audio counts time in samples, so the denominator equals the sample rate and one tick is one
  // sample.
  EXPECT_EQ(a->time_base.den, 22050);

  // the encoders chosen by name, in stream order
  EXPECT_EQ(ffmpeg.Fnb_ocodecs, 2);
  EXPECT_EQ(ffmpeg.Foutput_codecs[0], video.encoder);
  EXPECT_EQ(ffmpeg.Foutput_codecs[1], audio.encoder);

  // the stream options are used up; the others stay for later outputs
  EXPECT_TRUE(ffmpeg.Fvideo_codec_name.empty());
  EXPECT_TRUE(ffmpeg.Faudio_codec_name.empty());
  EXPECT_TRUE(ffmpeg.Fvideo_language.empty());
  EXPECT_EQ(ffmpeg.Fframe_pix_fmt, AV_PIX_FMT_NONE);
  EXPECT_EQ(ffmpeg.Fframe_width, 320);
  EXPECT_EQ(ffmpeg.Faudio_sample_rate, 22050);

  // nothing is written before the run
  EXPECT_FALSE(std::filesystem::exists(output));
}

// Covers the fallback: the container picks the codecs and the input supplies the picture size and
// the sample rate.
TEST_F(OutputFiles, WithoutCodecNamesTheFormatsCodecsAndTheInputsParametersAreUsed) {
  ClipSpec spec = testing_support::AviPcmClip();
  // Size and rate are set explicitly so that the same numbers can be recognised in the output's
  // contexts below.
  spec.Video.Width = 176;
  spec.Video.Height = 144;
  spec.Audio[0].SampleRate = 32000;
  std::string input = Clip("in.avi", spec);
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(input));
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mpg"), false), 1) << ffmpeg.LastErrMsg();
  AVCodecContext* v = ffmpeg.OutCodec(0, 0);
  AVCodecContext* a = ffmpeg.OutCodec(0, 1);
  EXPECT_EQ(v->codec_id, AV_CODEC_ID_MPEG1VIDEO);
  EXPECT_EQ(v->width, 176);
  EXPECT_EQ(v->height, 144);
  EXPECT_EQ(v->time_base.den, 25);
  EXPECT_EQ(a->codec_id, AV_CODEC_ID_MP2);
  EXPECT_EQ(a->sample_rate, 32000);
  EXPECT_EQ(a->ch_layout.nb_channels, 2);
  // The list has an entry per stream even when no encoder was named. The entry is then null while
  // the count still advances to 2, which keeps list positions equal to stream positions.
  EXPECT_EQ(ffmpeg.Foutput_codecs[0], nullptr);  // nothing was chosen by name
  EXPECT_EQ(ffmpeg.Fnb_ocodecs, 2);
}

TEST_F(OutputFiles, StreamKindsFollowTheInputsAndTheDisableFlags) {
  std::string audioOnly = Clip("a.wav", testing_support::WavClip());
  std::string both = Clip("av.avi", testing_support::AviPcmClip());
  // Spells the streams of the newest output as letters in stream order, "va" for video then audio;
  // a stream of another kind shows as "s". It reads the last setup, so it must be called right
  // after the OpenOutputFile it is meant to check.
  auto kinds = [](TOpenerFFmpeg& AFFmpeg) {
    std::string result;
    for (const TOutputStreamSetup& s : AFFmpeg.Foutput_setups[AFFmpeg.nb_output_files() - 1]->streams)
      result += s.enc_ctx->codec_type == AVMEDIA_TYPE_VIDEO ? "v" : s.enc_ctx->codec_type == AVMEDIA_TYPE_AUDIO ? "a" : "s";
    return result;
  };
  {
    TOpenerFFmpeg ffmpeg;  // an audio-only input gives an audio-only output
    ASSERT_TRUE(ffmpeg.OpenInputFile(audioOnly));
    ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("1.avi"), false), 1) << ffmpeg.LastErrMsg();
    EXPECT_EQ(kinds(ffmpeg), "a");
  }
  {
    TOpenerFFmpeg ffmpeg;  // no input yet: the format's defaults
    ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("2.avi"), false), 1) << ffmpeg.LastErrMsg();
    EXPECT_EQ(kinds(ffmpeg), "va");
  }
  {
    TOpenerFFmpeg ffmpeg;  // "vn" removes video; only a video stream would use it up
    ASSERT_TRUE(ffmpeg.OpenInputFile(both));
    ffmpeg.Fvideo_disable = true;
    ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("3.avi"), false), 1) << ffmpeg.LastErrMsg();
    EXPECT_EQ(kinds(ffmpeg), "a");
    // The flag is still set because no video stream was made to consume it. It would also apply to
    // the next output, so the test clears it by hand before asking for video only.
    EXPECT_TRUE(ffmpeg.Fvideo_disable);
    ffmpeg.Fvideo_disable = false;
    ffmpeg.Faudio_disable = true;
    // The result is 2 because this is the second output of the same object, not because it has two
    // streams.
    ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("4.avi"), false), 2) << ffmpeg.LastErrMsg();
    EXPECT_EQ(kinds(ffmpeg), "v");
  }
  {
    TOpenerFFmpeg ffmpeg;  // copy of a kind the input lacks: no stream, the copy stays pending
    ASSERT_TRUE(ffmpeg.OpenInputFile(audioOnly));
    ffmpeg.Fvideo_stream_copy = 1;
    ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("5.avi"), false), 1) << ffmpeg.LastErrMsg();
    EXPECT_EQ(kinds(ffmpeg), "a");
    EXPECT_EQ(ffmpeg.Fvideo_stream_copy, 1);
  }
}

// A subtitle stream without a codec name takes the format's own subtitle codec, as video and audio do,
// so that an input with subtitles can be converted without naming one.
TEST_F(OutputFiles, SubtitleStreamTakesTheFormatsSubtitleCodec) {
  std::string input = Clip("in.mkv", testing_support::SubtitleClip());
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(input));
  // The language is a pending option like the codec name, and the new subtitle stream picks it up.
  ffmpeg.Fsubtitle_language = "chi";
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mkv"), false), 1) << ffmpeg.LastErrMsg();
  // Streams are created as video, audio, subtitle, which puts the subtitle at index 2.
  ASSERT_EQ(ffmpeg.Foutput_setups[0]->streams.size(), 3u);
  const TOutputStreamSetup& subtitle = ffmpeg.OutStream(0, 2);
  EXPECT_EQ(subtitle.enc_ctx->codec_type, AVMEDIA_TYPE_SUBTITLE);
  EXPECT_EQ(subtitle.enc_ctx->codec_id, ffmpeg.Foutput_files[0]->oformat->subtitle_codec);
  EXPECT_NE(subtitle.encoder, nullptr);
  EXPECT_EQ(Metadata(subtitle.st->metadata, "language"), "chi");

  // a named one is used, "copy" copies
  ffmpeg.Fsubtitle_codec_name = "subrip";
  // Streams added by hand are appended, so this one is index 3 and the copy below is index 4. The
  // checks fetch them by index instead of using the reference taken before the streams were added.
  ffmpeg.NewSubtitleStream(ffmpeg.Foutput_files[0]);
  EXPECT_EQ(ffmpeg.OutCodec(0, 3)->codec_id, AV_CODEC_ID_SUBRIP);
  ffmpeg.Fsubtitle_stream_copy = 1;
  ffmpeg.NewSubtitleStream(ffmpeg.Foutput_files[0]);
  EXPECT_TRUE(ffmpeg.OutStream(0, 4).stream_copy);
}

// Mixes both modes in one output: video is copied and has no encoder, while audio is encoded by
// name. Neither choice may leak into the other stream.
TEST_F(OutputFiles, CopyAndEncodeStreams) {
  ClipSpec spec = testing_support::AviPcmClip();
  // 0/1 is the library's way of saying that the sample aspect is unknown, so the 1:1 expected
  // below has to be worked out during setup and cannot simply be taken over.
  spec.Video.SampleAspect = AVRational{0, 1};
  std::string input = Clip("in.avi", spec);
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(input));
  ffmpeg.Fvideo_stream_copy = 1;
  ffmpeg.Faudio_codec_name = "libmp3lame";
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mkv"), false), 1) << ffmpeg.LastErrMsg();
  const TOutputStreamSetup& video = ffmpeg.OutStream(0, 0);
  const TOutputStreamSetup& audio = ffmpeg.OutStream(0, 1);
  EXPECT_TRUE(video.stream_copy);
  EXPECT_EQ(video.encoder, nullptr);
  EXPECT_EQ(video.enc_ctx->codec_type, AVMEDIA_TYPE_VIDEO);
  // the sample aspect that keeps the input's 4:3 display aspect at its size
  EXPECT_EQ(video.enc_ctx->sample_aspect_ratio.num, 1);
  EXPECT_EQ(video.enc_ctx->sample_aspect_ratio.den, 1);
  EXPECT_FALSE(audio.stream_copy);
  ASSERT_NE(audio.encoder, nullptr);
  EXPECT_EQ(audio.enc_ctx->codec_id, AV_CODEC_ID_MP3);
  // matroska wants global headers
  EXPECT_NE(audio.enc_ctx->flags & AV_CODEC_FLAG_GLOBAL_HEADER, 0);
  // The copy request is used up by the stream that took it; otherwise the next video stream would
  // be copied too.
  EXPECT_EQ(ffmpeg.Fvideo_stream_copy, 0);
  EXPECT_EQ(ffmpeg.Fnb_ocodecs, 2);  // stream copy takes its entry too
  EXPECT_EQ(ffmpeg.Foutput_codecs[0], nullptr);
}

// Runs without an input, so the picture size has to come from the options. Each remaining option
// must end up in the codec context or in the stream's setup.
TEST_F(OutputFiles, EncodingSettingsFromTheVideoOptions) {
  TOpenerFFmpeg ffmpeg;
  ffmpeg.Fvideo_codec_name = "mpeg4";
  ffmpeg.Fframe_width = 64;
  ffmpeg.Fframe_height = 48;
  ffmpeg.Fframe_pix_fmt = AV_PIX_FMT_RGB24;  // not an mpeg4 format: the encoder's first is taken
  ffmpeg.Fvideo_qscale = 4.0f;
  ffmpeg.Fintra_only = true;
  ffmpeg.Fdo_pass = 1;
  // The matrix is 8x8, hence 64 values. The check below looks at index 63, the last one, so a copy
  // that stopped early would show.
  ffmpeg.Fintra_matrix.assign(64, 16);
  // Entries are separated by a slash and hold first frame, last frame and a quality number. A
  // positive number is a fixed quantiser, so "0,10,2" gives qscale 2. A negative one is a
  // percentage, so "20,30,-30" gives qscale 0 and a factor of 30/100 = 0.3.
  ffmpeg.Fvideo_rc_override_string = "0,10,2/20,30,-30";
  ffmpeg.Fvideo_bitstream_filters = {"dump_extra"};
  ffmpeg.Fstreamid_map[0] = 0x1e0;
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.avi"), false), 1) << ffmpeg.LastErrMsg();
  const TOutputStreamSetup& video = ffmpeg.OutStream(0, 0);
  AVCodecContext* v = video.enc_ctx;
  EXPECT_EQ(v->pix_fmt, AV_PIX_FMT_YUV420P);
  EXPECT_NE(v->flags & AV_CODEC_FLAG_QSCALE, 0);
  // The library counts quality in lambda units, 118 to one quantiser step, so a scale of 4 becomes
  // 4 * 118 = 472. The setup keeps it as a float and the codec context as an integer.
  EXPECT_FLOAT_EQ(video.quality, 4.0f * 118);
  EXPECT_EQ(v->global_quality, 472);
  // Intra-only is expressed as a group size of 0: no predicted frames between key frames.
  EXPECT_EQ(v->gop_size, 0);
  EXPECT_NE(v->flags & AV_CODEC_FLAG_PASS1, 0);
  ASSERT_NE(v->intra_matrix, nullptr);
  EXPECT_EQ(v->intra_matrix[63], 16);
  ASSERT_EQ(v->rc_override_count, 2);
  EXPECT_EQ(v->rc_override[0].qscale, 2);
  EXPECT_EQ(v->rc_override[1].start_frame, 20);
  EXPECT_EQ(v->rc_override[1].qscale, 0);
  EXPECT_FLOAT_EQ(v->rc_override[1].quality_factor, 0.3f);
  // The filter names move from the pending list into the stream's setup, leaving the list empty
  // for the next video stream.
  EXPECT_EQ(video.bitstream_filters, std::vector<std::string>{"dump_extra"});
  EXPECT_TRUE(ffmpeg.Fvideo_bitstream_filters.empty());
  EXPECT_EQ(video.st->id, 0x1e0);
  EXPECT_EQ(ffmpeg.Fstreamid_map[0], 0);  // cleared for the next output
}

// The loop opens copies of the prepared contexts (an encoder re-opened in join mode needs a fresh one):
// a copy carries every setting, the encoder's private ones included, and opens.
TEST_F(OutputFiles, CopiesOfTheEncoderContextsCarryTheSettingsAndOpen) {
  TOpenerFFmpeg ffmpeg;
  ffmpeg.Fvideo_codec_name = "libx264";
  ffmpeg.Fframe_width = 64;
  ffmpeg.Fframe_height = 48;
  ffmpeg.Fframe_pix_fmt = AV_PIX_FMT_YUV420P;
  ffmpeg.Fvideo_rc_override_string = "0,5,20";
  ffmpeg.Finter_matrix.assign(64, 17);
  ffmpeg.Faudio_codec_name = "mp2";
  ffmpeg.Faudio_sample_rate = 48000;
  ASSERT_TRUE(ffmpeg.Generic("preset", "ultrafast"));
  ASSERT_TRUE(ffmpeg.Generic("g", "7"));
  ASSERT_TRUE(ffmpeg.Generic("ab", "128000"));
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mkv"), false), 1) << ffmpeg.LastErrMsg();
  // Stream 0 is the video and stream 1 the audio; both go through the same comparison before the
  // checks specific to their kind.
  for (int s = 0; s < 2; ++s) {
    const TOutputStreamSetup& stream = ffmpeg.OutStream(0, s);
    AVCodecContext* copy = TCustomFFmpeg::NewEncoderContext(stream);
    ASSERT_NE(copy, nullptr);
    AVCodecContext* t = stream.enc_ctx;
    EXPECT_EQ(copy->codec_id, t->codec_id);
    EXPECT_EQ(copy->width, t->width);
    EXPECT_EQ(copy->pix_fmt, t->pix_fmt);
    EXPECT_EQ(copy->time_base.den, t->time_base.den);
    EXPECT_EQ(copy->sample_rate, t->sample_rate);
    EXPECT_EQ(copy->ch_layout.nb_channels, t->ch_layout.nb_channels);
    EXPECT_EQ(copy->flags, t->flags);
    EXPECT_EQ(copy->gop_size, t->gop_size);
    EXPECT_EQ(copy->bit_rate, t->bit_rate);
    EXPECT_EQ(copy->rc_override_count, t->rc_override_count);
    if (s == 0) {
      EXPECT_EQ(copy->gop_size, 7);
      ASSERT_NE(copy->inter_matrix, nullptr);
      // The copy needs its own matrix. Freeing a codec context frees its matrices, so a shared
      // pointer would be released twice, once with the copy and once with the template.
      EXPECT_NE(copy->inter_matrix, t->inter_matrix);
      EXPECT_EQ(copy->inter_matrix[10], 17);
      // The preset belongs to the encoder's private options, which the public fields compared
      // above do not cover. av_opt_get allocates the string it returns, so it has to be given back
      // with av_free.
      std::uint8_t* preset = nullptr;
      ASSERT_GE(ff::av_opt_get(copy->priv_data, "preset", 0, &preset), 0);
      EXPECT_STREQ(reinterpret_cast<char*>(preset), "ultrafast");
      ff::av_free(preset);
    } else {
      EXPECT_EQ(copy->bit_rate, 128000);
    }
    int ret;
    {
      // The codec is opened while holding the codec lock. The inner block ends the lock before the
      // result is checked, so a failing check never runs while it is held.
      platform::CriticalSectionGuard lock(AVCodecLock());
      ret = ff::avcodec_open2(copy, stream.encoder, nullptr);
    }
    EXPECT_GE(ret, 0) << ff::ErrorText(ret);
    EXPECT_FALSE(ff::avcodec_is_open(t));  // the prepared context stays a template
    // Only the copy is freed here; the template still belongs to the ffmpeg object.
    ff::avcodec_free_context(&copy);
  }
}

// MPEG-1 video allows a fixed list of frame rates and 26 is not on it. The nearest is 25, one
// away, while 29.97 is almost four away. With Fforce_fps the 26 is kept as given.
TEST_F(OutputFiles, FrameRateIsMovedToOneTheEncoderTakesUnlessForced) {
  for (bool force : {false, true}) {
    TOpenerFFmpeg ffmpeg;
    ffmpeg.Fvideo_codec_name = "mpeg1video";
    ffmpeg.Fframe_width = 64;
    ffmpeg.Fframe_height = 48;
    ffmpeg.Fframe_rate = AVRational{26, 1};
    ffmpeg.Fforce_fps = force;
    ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mpg"), false), 1) << ffmpeg.LastErrMsg();
    AVCodecContext* v = ffmpeg.OutCodec(0, 0);
    EXPECT_EQ(v->time_base.den, force ? 26 : 25) << force;
  }
}

TEST_F(OutputFiles, AudioChannelLayoutAndQuality) {
  TOpenerFFmpeg ffmpeg;
  ffmpeg.Faudio_codec_name = "aac";
  ffmpeg.Faudio_channels = 2;
  // The 5.1 mask describes six channels and contradicts the two requested. The channel count wins,
  // and the layout becomes the usual one for two channels, stereo.
  ffmpeg.Fchannel_layout = static_cast<std::int64_t>(AV_CH_LAYOUT_5POINT1);  // not 2 channels
  // 44000 lies 100 from 44100 and 4000 from 48000, so 44100 is chosen.
  ffmpeg.Faudio_sample_rate = 44000;  // not an aac rate: the nearest is taken
  ffmpeg.Faudio_qscale = 2.0f;
  ffmpeg.Faudio_language = "deu";
  ffmpeg.Fvideo_disable = true;
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.m4a"), false), 1) << ffmpeg.LastErrMsg();
  const TOutputStreamSetup& audio = ffmpeg.OutStream(0, 0);
  AVCodecContext* a = audio.enc_ctx;
  EXPECT_EQ(a->ch_layout.nb_channels, 2);
  EXPECT_EQ(a->ch_layout.order, AV_CHANNEL_ORDER_NATIVE);
  EXPECT_EQ(a->ch_layout.u.mask, AV_CH_LAYOUT_STEREO);
  EXPECT_EQ(a->sample_rate, 44100);
  EXPECT_NE(a->flags & AV_CODEC_FLAG_QSCALE, 0);
  // The same scaling as for video: 2 * 118 = 236.
  EXPECT_EQ(a->global_quality, 236);
  EXPECT_EQ(Metadata(audio.st->metadata, "language"), "deu");
  EXPECT_TRUE(ffmpeg.Faudio_language.empty());
}

// Callers may still ask for "libfaac"; the lookup must lead to the encoder that the library now
// calls "aac".
TEST_F(OutputFiles, RenamedEncodersAreFoundByTheirOlderNames) {
  TOpenerFFmpeg ffmpeg;
  ffmpeg.Faudio_codec_name = "libfaac";
  ffmpeg.Fvideo_disable = true;
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mp4"), false), 1) << ffmpeg.LastErrMsg();
  ASSERT_NE(ffmpeg.OutStream(0, 0).encoder, nullptr);
  EXPECT_STREQ(ffmpeg.OutStream(0, 0).encoder->name, "aac");
  EXPECT_EQ(ffmpeg.OutCodec(0, 0)->codec_id, AV_CODEC_ID_AAC);
}

TEST_F(OutputFiles, NewStreamsGoIntoTheLastOutputWithTheirOwnOptions) {
  std::string input = Clip("in.mkv", testing_support::TwoAudioClip());
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(input));
  ffmpeg.Faudio_codec_name = "libmp3lame";
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mkv"), false), 1) << ffmpeg.LastErrMsg();
  ffmpeg.Faudio_codec_name = "aac";
  ffmpeg.Faudio_language = "fra";
  // The output already has a video and an audio stream, so this one becomes index 2. It uses the
  // options set since then, and the stream made before keeps its mp3 codec.
  ffmpeg.NewAudioStream(ffmpeg.Foutput_files[0]);
  ASSERT_EQ(ffmpeg.Foutput_setups[0]->streams.size(), 3u);
  EXPECT_EQ(ffmpeg.OutCodec(0, 1)->codec_id, AV_CODEC_ID_MP3);
  EXPECT_EQ(ffmpeg.OutCodec(0, 2)->codec_id, AV_CODEC_ID_AAC);
  EXPECT_EQ(Metadata(ffmpeg.OutStream(0, 2).st->metadata, "language"), "fra");
  EXPECT_EQ(ffmpeg.Fnb_ocodecs, 3);
  EXPECT_STREQ(ffmpeg.Foutput_codecs[2]->name, "aac");
}

TEST_F(OutputFiles, AStreamBeyondTwentyIsRefused) {
  TOpenerFFmpeg ffmpeg;
  ffmpeg.Fvideo_disable = true;
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mkv"), false), 1) << ffmpeg.LastErrMsg();
  AVFormatContext* oc = ffmpeg.Foutput_files[0];
  while (oc->nb_streams < 20) ffmpeg.NewAudioStream(oc);
  // Set after the loop that fills the output, so that the refused stream has an option to consume.
  ffmpeg.Faudio_codec_name = "mp2";
  try {
    // With 20 streams present this would be the 21st. The call must throw, and reaching the next
    // line counts as a failure.
    ffmpeg.NewAudioStream(oc);
    ADD_FAILURE() << "accepted";
  } catch (const FFmpegException& e) {
    EXPECT_STREQ(e.what(), "Could not alloc stream");
  }
  EXPECT_EQ(oc->nb_streams, 20u);
  // The refused attempt still uses up its codec name, so the name cannot slip into a later stream.
  EXPECT_TRUE(ffmpeg.Faudio_codec_name.empty());
}

TEST_F(OutputFiles, MetadataAndRecordingDateGoIntoTheOutput) {
  TOpenerFFmpeg ffmpeg;
  ffmpeg.AddMetadata("title", "first");
  ffmpeg.AddMetadata("artist", "someone");
  // Repeats a key on purpose; the check below shows which of the two values survives.
  ffmpeg.AddMetadata("title", "second");
  ffmpeg.Frecording_timestamp = 1262304000;  // 2010-01-01 00:00:00 UTC
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mkv"), false), 1) << ffmpeg.LastErrMsg();
  AVDictionary* meta = ffmpeg.Foutput_files[0]->metadata;
  // the last pair goes in first, so of two pairs with one key the first given wins
  EXPECT_EQ(Metadata(meta, "title"), "first");
  EXPECT_EQ(Metadata(meta, "artist"), "someone");
  // The timestamp is given in seconds and written as UTC text with six decimals.
  EXPECT_EQ(Metadata(meta, "creation_time"), "2010-01-01T00:00:00.000000Z");
  EXPECT_TRUE(ffmpeg.Fmetadata.empty());
}

TEST_F(OutputFiles, MuxerSettings) {
  TOpenerFFmpeg ffmpeg;
  // Delays are given in seconds and stored in microseconds: 0.25 becomes 250000, and the preload
  // of 0.2 becomes 200000.
  ffmpeg.Fmux_max_delay = 0.25f;
  ffmpeg.Fmux_preload = 0.2f;
  ASSERT_TRUE(ffmpeg.Generic("packetsize", "2048"));
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.mpg"), false), 1) << ffmpeg.LastErrMsg();
  AVFormatContext* oc = ffmpeg.Foutput_files[0];
  EXPECT_EQ(oc->max_delay, 250000);
  EXPECT_EQ(oc->packet_size, 2048u);
  EXPECT_NE(oc->flags & AVFMT_FLAG_NONBLOCK, 0);
  std::int64_t preload = 0;
  std::uint8_t* text = nullptr;
  // The preload is an option of the muxer itself, not a field of the format context, so it is read
  // as text from the private data and converted to a number.
  ASSERT_GE(ff::av_opt_get(oc->priv_data, "preload", 0, &text), 0);
  preload = std::stoll(reinterpret_cast<char*>(text));
  ff::av_free(text);
  EXPECT_EQ(preload, 200000);

  // the animated picture format plays once, as the older library wrote it, unless a loop count is set
  TOpenerFFmpeg gif;
  ASSERT_EQ(gif.OpenOutputFile(Dir.File("out.gif"), false), 1) << gif.LastErrMsg();
  ASSERT_GE(ff::av_opt_get(gif.Foutput_files[0]->priv_data, "loop", 0, &text), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "-1");
  ff::av_free(text);
}

// With several inputs and the join flag, the one output is listed once for each input, so an input
// and its output share an index. The entries are the same pointers, not copies.
TEST_F(OutputFiles, JoinModeEntersTheOutputOncePerInput) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 3; ++i) inputs.push_back(Clip("in" + std::to_string(i) + ".avi", testing_support::AviPcmClip()));
  TOpenerFFmpeg ffmpeg(8);
  std::int64_t sum = 0;
  for (const std::string& input : inputs) {
    ASSERT_TRUE(ffmpeg.OpenInputFile(input)) << ffmpeg.LastErrMsg();
    // Adds up the durations as reported by the opened inputs; the joined output's total must equal
    // this sum.
    sum += ffmpeg.Finput_files[ffmpeg.nb_input_files() - 1]->duration;
  }
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("joined.avi"), true), 3) << ffmpeg.LastErrMsg();
  EXPECT_TRUE(ffmpeg.JoinMode());
  EXPECT_EQ(ffmpeg.Foutput_files[1], ffmpeg.Foutput_files[0]);
  EXPECT_EQ(ffmpeg.Foutput_files[2], ffmpeg.Foutput_files[0]);
  EXPECT_EQ(ffmpeg.Foutput_setups[2], ffmpeg.Foutput_setups[0]);
  EXPECT_EQ(ffmpeg.Foutput_files[0]->nb_streams, 2u);
  EXPECT_EQ(ffmpeg.FTotalOutputDuration, sum);

  // A joined output excludes any further one. The refusal comes back as -1 with a message, and the
  // three existing entries stay as they were.
  EXPECT_EQ(ffmpeg.OpenOutputFile(Dir.File("second.avi"), false), -1);
  EXPECT_EQ(ffmpeg.LastErrMsg(), "Cannot join more than one output file.");
  EXPECT_EQ(ffmpeg.nb_output_files(), 3);

  ffmpeg.Cleanup();  // the shared context is released once
  EXPECT_EQ(ffmpeg.nb_output_files(), 0);
}

// With a single input there is nothing to join, so the flag has no effect and a second output is
// still accepted.
TEST_F(OutputFiles, JoinModeWithOneInputIsAnOrdinaryOutput) {
  std::string input = Clip("in.avi", testing_support::AviPcmClip());
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(input));
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("out.avi"), true), 1) << ffmpeg.LastErrMsg();
  EXPECT_FALSE(ffmpeg.JoinMode());
  EXPECT_EQ(ffmpeg.OpenOutputFile(Dir.File("out2.avi"), false), 2) << ffmpeg.LastErrMsg();
}

// The order of inputs decides the streams: the audio-only file comes first, so the joined output
// gets no video although the second input has some.
TEST_F(OutputFiles, JoinModeLooksOnlyAtTheFirstInputsStreamKinds) {
  std::string audioOnly = Clip("a.wav", testing_support::WavClip());
  std::string both = Clip("av.avi", testing_support::AviPcmClip());
  TOpenerFFmpeg ffmpeg;
  ASSERT_TRUE(ffmpeg.OpenInputFile(audioOnly));
  ASSERT_TRUE(ffmpeg.OpenInputFile(both));
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("joined.avi"), true), 2) << ffmpeg.LastErrMsg();
  ASSERT_EQ(ffmpeg.Foutput_setups[0]->streams.size(), 1u);
  EXPECT_EQ(ffmpeg.OutCodec(0, 0)->codec_type, AVMEDIA_TYPE_AUDIO);
}

// An output is set up when the task is made, long before the run: an existing file of that name must
// survive until the run really writes the output, and must not be deleted when the task never runs.
TEST_F(OutputFiles, TheFileIsCreatedOnlyWhenTheRunOpensIt) {
  std::string output = Dir.File("existing.avi");
  WriteText(output, "keep me");
  {
    TOpenerFFmpeg ffmpeg;
    ASSERT_EQ(ffmpeg.OpenOutputFile(output, false), 1) << ffmpeg.LastErrMsg();
    EXPECT_EQ(ReadText(output), "keep me");
  }  // destroyed without a run
  EXPECT_EQ(ReadText(output), "keep me");

  std::string empty = Dir.File("empty.avi");
  WriteText(empty, "");
  {
    TOpenerFFmpeg ffmpeg;  // a file of size 0 that was never opened is not touched either
    ASSERT_EQ(ffmpeg.OpenOutputFile(empty, false), 1) << ffmpeg.LastErrMsg();
  }
  EXPECT_TRUE(std::filesystem::exists(empty));

  {
    TOpenerFFmpeg ffmpeg;  // the run creates (truncates) it; left empty, the clean-up deletes it
    ASSERT_EQ(ffmpeg.OpenOutputFile(output, false), 1) << ffmpeg.LastErrMsg();
    // From here on the file belongs to the run: it is truncated to 0 bytes and IOOpened is set.
    // Cleanup deletes an empty file only in this state, which is why the untouched empty.avi above
    // survived.
    ffmpeg.OpenOutputIO();
    EXPECT_TRUE(ffmpeg.Foutput_setups[0]->IOOpened);
    ASSERT_NE(ffmpeg.Foutput_files[0]->pb, nullptr);
    EXPECT_EQ(std::filesystem::file_size(output), 0u);
    ffmpeg.OpenOutputIO();  // a second call does nothing
    ffmpeg.Cleanup();
    EXPECT_FALSE(std::filesystem::exists(output));
  }
  {
    TOpenerFFmpeg ffmpeg;  // what the run wrote stays
    ASSERT_EQ(ffmpeg.OpenOutputFile(output, false), 1) << ffmpeg.LastErrMsg();
    ffmpeg.OpenOutputIO();
    // avio_write goes through a buffer, so the file is read back only after Cleanup has closed the
    // output and written the bytes out.
    ff::avio_write(ffmpeg.Foutput_files[0]->pb, reinterpret_cast<const unsigned char*>("data"), 4);
    ffmpeg.Cleanup();
    EXPECT_EQ(ReadText(output), "data");
  }
}

TEST_F(OutputFiles, FolderRemovedBeforeTheRunFailsWhenTheRunOpensTheFile) {
  std::filesystem::create_directory(Dir.Path() / "gone");
  std::string output = Dir.File("gone/out.avi");
  TOpenerFFmpeg ffmpeg;
  ASSERT_EQ(ffmpeg.OpenOutputFile(output, false), 1) << ffmpeg.LastErrMsg();
  // std::filesystem::remove throws on a folder that is not empty, so this line also shows that
  // OpenOutputFile put nothing into it.
  std::filesystem::remove(Dir.Path() / "gone");
  try {
    ffmpeg.OpenOutputIO();
    ADD_FAILURE() << "opened";
  } catch (const FFmpegException& e) {
    EXPECT_EQ(std::string(e.what()), output + ": No such file or directory");
  }
}

TEST_F(OutputFiles, NameOutsideTheLocaleCharacterSetIsCreatedThroughTheUnicodeForm) {
  std::string output = Dir.File("输出视频.avi");
  TOpenerFFmpeg ffmpeg;
  ASSERT_EQ(ffmpeg.OpenOutputFile(output, false), 1) << ffmpeg.LastErrMsg();
  ffmpeg.OpenOutputIO();
  ff::avio_write(ffmpeg.Foutput_files[0]->pb, reinterpret_cast<const unsigned char*>("x"), 1);
  ffmpeg.Cleanup();
  // ReadText gives an empty string for a missing file, so this fails if the output was created
  // under a garbled name.
  EXPECT_EQ(ReadText(output), "x");
}

TEST_F(OutputFiles, ImageSequenceWithANumberPatternIsAccepted) {
  TOpenerFFmpeg ffmpeg;
  ASSERT_EQ(ffmpeg.OpenOutputFile(Dir.File("frame%03d.png"), false), 1) << ffmpeg.LastErrMsg();
  EXPECT_STREQ(ffmpeg.Foutput_files[0]->oformat->name, "image2");
  // The pattern stands for many files, frame001.png and so on, which the image2 muxer opens
  // itself. No single output file has to be created for it.
  EXPECT_FALSE(ffmpeg.Foutput_setups[0]->NeedsFile);
}
