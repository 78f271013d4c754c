/*
 * Builds the records that the output paths work on and carries them through a file's life without
 * the transcoding loop. A test creates an input record and an output, adds streams, configures
 * their encoder contexts, prepares video with SetupVideo, and then calls Open, which must come
 * before any frame is sent. Synthetic sound and pictures feed the paths, and Finish drains the
 * encoders and closes the file. The input and output objects own their FFmpeg contexts and free
 * them on destruction. LogCapture stands apart and gathers log lines from another thread under a
 * mutex.
 */
#include "tests/engine/OutputPathTestSupport.h"

#include <cmath>
#include <mutex>

#include "Src/FFUtils.h"
#include "tests/support/MediaDrawing.h"

namespace path_tests {

bool TPathFFmpeg::SetupVideo(TAVOutputStream& AOst, TAVInputStream& AIst, int AWidth, int AHeight,
                             AVPixelFormat AFormat) {
  AVCodecContext* enc = AOst.enc_ctx;
  const int top = Fframe_topBand, bottom = Fframe_bottomBand, left = Fframe_leftBand, right = Fframe_rightBand;
  AOst.video_crop = top + bottom + left + right != 0 ? 1 : 0;
  // Compares the cropped picture with the encoder's, so the encoder's size and pixel format must
  // be set beforehand. A 640x480 source with bands of 8 at top and bottom needs no scaling for a
  // 640x464 encoder, since 480 - 16 = 464.
  AOst.video_resample =
      (AWidth - left - right != enc->width || AHeight - top - bottom != enc->height || AFormat != enc->pix_fmt) ? 1 : 0;
  if (AOst.video_crop != 0) {
    AOst.topBand = AOst.original_topBand = top;
    AOst.bottomBand = AOst.original_bottomBand = bottom;
    AOst.leftBand = AOst.original_leftBand = left;
    AOst.rightBand = AOst.original_rightBand = right;
  }
  // With filters enabled neither the scaled picture nor the scaler is made; ConfigureFilters is
  // called at the end instead.
  if (AOst.video_resample != 0 && !FEnableFilter) {
    AOst.pict_tmp.reset(ff::av_frame_alloc());
    AOst.pict_tmp->format = enc->pix_fmt;
    AOst.pict_tmp->width = enc->width;
    AOst.pict_tmp->height = enc->height;
    EXPECT_GE(ff::av_frame_get_buffer(AOst.pict_tmp.get(), 0), 0);
    AOst.img_resample_ctx.reset(ff::sws_getContext(AWidth - left - right, AHeight - top - bottom, AFormat, enc->width,
                                                   enc->height, enc->pix_fmt, FFOptionsSwsFlags(FOptions), nullptr,
                                                   nullptr, nullptr));
  }
  AOst.original_height = AHeight;
  AOst.original_width = AWidth;
  // The original_ fields hold the size before cropping and the resample_ fields the size after it,
  // for example 480 and 464.
  AOst.resample_height = AHeight - top - bottom;
  AOst.resample_width = AWidth - left - right;
  AOst.resample_pix_fmt = AFormat;
  if (FEnableFilter) return ConfigureFilters(&AIst, &AOst) == 0;
  return true;
}

// ---- input ------------------------------------------------------------------------------------------

TTestInput::TTestInput(AVMediaType AType, AVRational ATimeBase) {
  // The stream belongs to this context and is freed with it; the record only borrows the pointer.
  FContext = ff::avformat_alloc_context();
  AVStream* st = ff::avformat_new_stream(FContext, nullptr);
  st->time_base = ATimeBase;
  st->codecpar->codec_type = AType;
  // Allocated without a codec, as the context only has to describe the format and is not opened.
  dec = ff::avcodec_alloc_context3(nullptr);
  dec->codec_type = AType;
  ist.st = st;
  ist.dec_ctx = dec;
  ist.is_start = 1;
  ist.decoding_needed = 1;
  ist.discard = 0;
}

TTestInput::~TTestInput() {
  ff::avcodec_free_context(&dec);
  ff::avformat_free_context(FContext);
}

// ---- output -----------------------------------------------------------------------------------------

TTestOutput::TTestOutput(const std::string& APath, const std::string& AFormat) : FPath(APath) {
  // A null format name makes FFmpeg guess the muxer from the path's extension. If that fails
  // FContext stays null, which the destructor allows for.
  int ret = ff::avformat_alloc_output_context2(&FContext, nullptr, AFormat.empty() ? nullptr : AFormat.c_str(),
                                               APath.c_str());
  EXPECT_GE(ret, 0) << "no muxer for " << APath;
}

TTestOutput::~TTestOutput() {
  for (auto& ost : FStreams) ff::avcodec_free_context(&ost->enc_ctx);
  FStreams.clear();
  if (FContext != nullptr) {
    // Finish may have closed the file already; avio_closep then left pb null, so it is not closed
    // twice. Muxers flagged AVFMT_NOFILE do their own I/O and had no file opened here.
    if (FContext->pb != nullptr && (FContext->oformat->flags & AVFMT_NOFILE) == 0) ff::avio_closep(&FContext->pb);
    ff::avformat_free_context(FContext);
  }
}

TAVOutputStream& TTestOutput::AddStream(const char* AEncoder, TAVInputStream* ASource) {
  const AVCodec* codec = ff::avcodec_find_encoder_by_name(AEncoder);
  EXPECT_NE(codec, nullptr) << "no encoder " << AEncoder;
  AVStream* st = ff::avformat_new_stream(FContext, nullptr);
  auto ost = std::make_unique<TAVOutputStream>();
  ost->st = st;
  ost->index = st->index;
  ost->enc_ctx = ff::avcodec_alloc_context3(codec);
  ost->encoder = codec;
  ost->encoding_needed = 1;
  ost->sync_ist = ASource;
  // Has to be set before the encoder is opened. Formats such as MP4 keep codec headers in the file
  // header, and this flag makes the encoder put them in extradata, which Open then copies to the
  // stream.
  if ((FContext->oformat->flags & AVFMT_GLOBALHEADER) != 0) ost->enc_ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  FStreams.push_back(std::move(ost));
  // The records sit behind unique_ptr, so a reference returned here stays valid when later streams
  // make the vector grow.
  return *FStreams.back();
}

bool TTestOutput::Open() {
  for (auto& ost : FStreams) {
    int ret = ff::avcodec_open2(ost->enc_ctx, ost->encoder, nullptr);
    if (ret < 0) {
      ADD_FAILURE() << FormatAVError(std::string("opening ") + ost->encoder->name, ret);
      return false;
    }
    // Must follow avcodec_open2, because opening fills in values such as extradata that the muxer
    // needs.
    ff::avcodec_parameters_from_context(ost->st->codecpar, ost->enc_ctx);
    ost->st->time_base = ost->enc_ctx->time_base;
    // avformat_write_header may replace the stream's time base with one the muxer prefers, so the
    // encoder's own unit is kept here.
    ost->mux_timebase = ost->enc_ctx->time_base;
  }
  if ((FContext->oformat->flags & AVFMT_NOFILE) == 0) {
    int ret = ff::avio_open(&FContext->pb, FPath.c_str(), AVIO_FLAG_WRITE);
    if (ret < 0) {
      ADD_FAILURE() << FormatAVError(FPath, ret);
      return false;
    }
  }
  int ret = ff::avformat_write_header(FContext, nullptr);
  if (ret < 0) {
    ADD_FAILURE() << FormatAVError("avformat_write_header", ret);
    return false;
  }
  FHeaderWritten = true;
  return true;
}

void TTestOutput::Finish(TPathFFmpeg& AFFmpeg) {
  // Encoders can hold back frames, so their last packets have to reach the muxer before the
  // trailer is written.
  for (auto& ost : FStreams) AFFmpeg.FlushEncoder(FContext, ost.get());
  if (FHeaderWritten) EXPECT_GE(ff::av_write_trailer(FContext), 0);
  // A trailer is valid only after a successful header; clearing the flag keeps a second call from
  // writing another one.
  FHeaderWritten = false;
  if (FContext->pb != nullptr && (FContext->oformat->flags & AVFMT_NOFILE) == 0) ff::avio_closep(&FContext->pb);
}

// ---- frames -----------------------------------------------------------------------------------------

TAVFramePtr MakeAudioFrame(AVSampleFormat AFormat, int ARate, int AChannels, int ANumSamples,
                           std::int64_t AFirstSample) {
  TAVFramePtr frame(ff::av_frame_alloc());
  frame->format = AFormat;
  frame->sample_rate = ARate;
  frame->nb_samples = ANumSamples;
  ff::av_channel_layout_default(&frame->ch_layout, AChannels);
  EXPECT_GE(ff::av_frame_get_buffer(frame.get(), 0), 0);
  const bool planar = ff::av_sample_fmt_is_planar(AFormat) != 0;
  // Reduces planar formats to their packed counterparts, so one case per sample type serves both
  // layouts.
  const AVSampleFormat packed = ff::av_get_packed_sample_fmt(AFormat);
  for (int i = 0; i < ANumSamples; ++i)
    for (int c = 0; c < AChannels; ++c) {
      // The phase depends on the absolute sample number, so a frame starting at 1024 continues the
      // wave of one that covered 0 to 1023 without a click.
      const double v = 0.5 * std::sin(2 * M_PI * 440.0 * (c + 1) * static_cast<double>(AFirstSample + i) / ARate);
      std::uint8_t* base = frame->extended_data[planar ? c : 0];
      // Planar sound has one buffer per channel; packed sound interleaves them, so in stereo
      // sample 3 of channel 1 is at 3 * 2 + 1 = 7.
      const int index = planar ? i : i * AChannels + c;
      switch (packed) {
        // Unsigned 8-bit sound is centred on 128, so the half-amplitude wave stays within about 64
        // to 192.
        case AV_SAMPLE_FMT_U8: base[index] = static_cast<std::uint8_t>(128 + std::lrint(v * 127)); break;
        case AV_SAMPLE_FMT_S16: reinterpret_cast<std::int16_t*>(base)[index] = static_cast<std::int16_t>(std::lrint(v * 32767)); break;
        case AV_SAMPLE_FMT_S32: reinterpret_cast<std::int32_t*>(base)[index] = static_cast<std::int32_t>(std::lrint(v * 2147483647.0)); break;
        case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(base)[index] = static_cast<float>(v); break;
        case AV_SAMPLE_FMT_DBL: reinterpret_cast<double*>(base)[index] = v; break;
        default: break;
      }
    }
  frame->pts = AFirstSample;
  return frame;
}

TAVFramePtr MakePicture(const testing_support::VideoTrackSpec& ATrack, std::int64_t AIndex, AVPixelFormat AFormat) {
  std::vector<std::uint8_t> rgb;
  testing_support::detail::DrawPicture(ATrack, AIndex, rgb);
  TAVFramePtr frame(ff::av_frame_alloc());
  frame->format = AFormat;
  frame->width = ATrack.Width;
  frame->height = ATrack.Height;
  EXPECT_GE(ff::av_frame_get_buffer(frame.get(), 0), 0);
  // Source and target sizes are equal, so the scaler only converts the pixel format.
  SwsContext* sws = ff::sws_getContext(ATrack.Width, ATrack.Height, AV_PIX_FMT_RGB24, ATrack.Width, ATrack.Height,
                                       AFormat, SWS_POINT, nullptr, nullptr, nullptr);
  const std::uint8_t* src[4] = {rgb.data(), nullptr, nullptr, nullptr};
  // Rows of the RGB picture follow one another without padding: 320 pixels take 960 bytes.
  const int stride[4] = {ATrack.Width * 3, 0, 0, 0};
  ff::sws_scale(sws, src, stride, 0, ATrack.Height, frame->data, frame->linesize);
  ff::sws_freeContext(sws);
  // Timestamps count pictures, so they fit a time base of one frame duration.
  frame->pts = AIndex;
  frame->sample_aspect_ratio = AVRational{1, 1};
  return frame;
}

// ---- log --------------------------------------------------------------------------------------------

struct LogCapture::Shared {
  std::mutex Mutex;
  std::vector<std::pair<TLogLevel, std::string>> Lines;
};

LogCapture::LogCapture() : FShared(std::make_shared<Shared>()) {
  DefaultLogger()->SetTriggerEventInMainThread(false);
  // The callback captures this shared pointer by value instead of the object itself, so the state
  // outlives a LogCapture destroyed while a call is still running.
  std::shared_ptr<Shared> shared = FShared;
  DefaultLogger()->SetOnLog([shared](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
    std::lock_guard<std::mutex> lock(shared->Mutex);
    shared->Lines.emplace_back(ALevel, AText);
  });
}

// Sets fixed values rather than restoring earlier ones, so captures must not overlap: the end of
// one removes the handler for the other.
LogCapture::~LogCapture() {
  DefaultLogger()->SetOnLog(nullptr);
  DefaultLogger()->SetTriggerEventInMainThread(true);
}

// Returns a copy made under the lock, so callers can walk through it while new lines arrive.
std::vector<std::pair<TLogLevel, std::string>> LogCapture::Lines() {
  std::lock_guard<std::mutex> lock(FShared->Mutex);
  return FShared->Lines;
}

bool LogCapture::Contains(const std::string& AText) {
  // Searches a snapshot, so a line still on its way from the logging thread is not found.
  for (const auto& line : Lines())
    if (line.second.find(AText) != std::string::npos) return true;
  return false;
}

}  // namespace path_tests
