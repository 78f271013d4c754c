// The audio output path: one decoded audio frame of an input stream into encoded packets of an output
// stream. The samples go through one resampler (sample format, rate and channel layout at once) into a
// FIFO in the encoder's format, from which whole encoder frames are encoded. Audio sync works in
// samples, whatever the sample formats are.
//
// Runs on the conversion thread only; the state lives in the output stream record and in the
// transcoder's work buffer Faudio_buf.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Src/MyUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

// Most samples of silence converted at once when a gap is filled.
constexpr int kSilenceChunk = 16384;

// A hole in the sound: its samples come this much (seconds) or more after the end of the samples before
// them, or after the output's start for its first samples; later samples must also lie more than two of
// their frames further (a decoder's frames carry time stamps that are not exact to the sample).
constexpr double kLeastHole = 0.1;

// Seconds the time stamps of the sound may lie apart from where its samples go, and seconds of input they
// must stay further apart than that, all to one side, before the sound follows its stamps again. The
// short drop-outs of weak reception (a packet left out here and there) stay and add up; a stream whose
// stamps keep another pace within a PES (its sample rate changed, and the demuxer counts the frames of
// a PES on from the PES's stamp at the old rate) comes back to its stamps at the next PES, at most
// 0.35 s of sound later in an MPEG-TS.
constexpr double kSoundApart = 0.01;
constexpr double kSoundApartFor = 0.5;

// Where the samples of a decoded audio frame go, when no audio sync method is set: in seconds.
struct TSoundPlace {
  bool AtStamp = false;   // at the frame's time stamp (the output's position moves there)
  double Silence = 0;     // after this much silence
  double Skip = 0;        // after the output's position moved on by this much (the muxer keeps the gap)
  double Drop = 0;        // the frame's first samples left out, this much of them
};

// The sound moved by AApart seconds (> 0: on, < 0: back), to follow its stamps again.
TSoundPlace Following(double AApart, bool AKeepsGaps) {
  TSoundPlace place;
  if (AApart < 0) place.Drop = -AApart;
  else if (AKeepsGaps) place.Skip = AApart;
  else place.Silence = AApart;
  return place;
}

// The rule of the sound's place, for a frame stamped AStamp lasting AFrameSeconds whose stamp lies AApart
// seconds later than where its samples go (< 0: earlier), in an output whose muxer keeps a gap in the
// sound (AKeepsGaps); AFits: that far apart fits the input (a stamp further off is not believed). The
// sound goes on sample by sample, whatever pace its stamps keep over a few frames, and is placed at its
// stamp at its start and after a hole: where the stamp steps on from the end of the frame before by a
// hole's length or more. A hole is filled with silence where the muxer keeps no gap. Where the samples
// and the stamps step apart at once, or stay apart (kSoundApart, kSoundApartFor), the sound follows its
// stamps again (by the least they lay apart): silence or a gap where samples are missing, samples left
// out where there are more than the stamps hold. Keeps the state in AState.
TSoundPlace PlaceSound(TOutputStreamState& AState, double AStamp, double AFrameSeconds, double AApart, bool AKeepsGaps,
                       bool AFits) {
  TSoundPlace place;
  const double leastSeconds = AState.sound_started ? std::max(kLeastHole, 2 * AFrameSeconds) : kLeastHole;
  const double step = AState.sound_started ? AStamp - AState.sound_input_end : AApart;
  const bool holeBefore = step >= leastSeconds && AApart >= leastSeconds && AFits;
  const bool apart = std::fabs(AApart) > kSoundApart && AFits;
  // At once: the stamps lay with the samples, and this one stepped away from them (a drop-out, a join
  // whose recordings overlap); where the samples to leave out were more than a frame held, the next
  // frames go on leaving them out.
  const bool steppedApart = apart && ((std::fabs(step) > kSoundApart && std::fabs(AApart - step) <= kSoundApart) ||
                                      (AState.sound_dropping && AApart < 0));
  if (holeBefore || !AState.sound_started || !apart || steppedApart) {
    AState.sound_apart_since = std::numeric_limits<double>::quiet_NaN();
    if (holeBefore && !AKeepsGaps)
      place.Silence = AApart;
    else if (holeBefore || (!AState.sound_started && AFits))
      place.AtStamp = true;
    else if (steppedApart)
      place = Following(AApart, AKeepsGaps);
  } else {
    if (std::isnan(AState.sound_apart_since) || (AApart > 0) != (AState.sound_apart_least > 0)) {
      AState.sound_apart_since = AStamp;
      AState.sound_apart_least = AApart;
    } else if (std::fabs(AApart) < std::fabs(AState.sound_apart_least)) {
      AState.sound_apart_least = AApart;
    }
    if (AStamp - AState.sound_apart_since >= kSoundApartFor) {
      place = Following(AState.sound_apart_least, AKeepsGaps);
      AState.sound_apart_since = std::numeric_limits<double>::quiet_NaN();
    }
  }
  AState.sound_dropping = place.Drop > AFrameSeconds;
  AState.sound_input_end = AStamp + AFrameSeconds;
  AState.sound_started = true;
  return place;
}

// Whether the muxer keeps each packet's time, so that a gap in the sound stays a gap when the output is
// played: a muxer that takes pictures at a variable rate or negative time stamps stores the time of
// every packet (MP4, MOV, 3GP, Matroska, WebM, FLV, MPEG-TS). The others place the sound by its samples
// alone (AVI, WAV, AIFF, the raw formats of sound, which store no time stamps at all) or say nothing of
// how they keep a gap (MPEG-PS, ASF), and Ogg times a page, not a packet: its last packet's end, from
// which a reader counts the page's packets back, so that a gap inside a page is lost. Silence keeps the
// time of the sound after a hole there.
bool MuxerKeepsGaps(const AVOutputFormat* AFormat) {
  if (AFormat == nullptr || (AFormat->flags & AVFMT_NOTIMESTAMPS) != 0) return false;
  if (AFormat->mime_type != nullptr && std::strstr(AFormat->mime_type, "ogg") != nullptr) return false;
  return (AFormat->flags & (AVFMT_VARIABLE_FPS | AVFMT_TS_NEGATIVE)) != 0;
}

// The layout to convert from or to: ALayout itself when its channels are named, else the usual layout
// of its channel count (a resampler cannot remix channels it does not know).
void ConversionLayout(const AVChannelLayout& ALayout, AVChannelLayout& AResult) {
  if (ALayout.order == AV_CHANNEL_ORDER_NATIVE && ALayout.nb_channels > 0 &&
      ff::av_channel_layout_copy(&AResult, &ALayout) == 0)
    return;
  ff::av_channel_layout_default(&AResult, ALayout.nb_channels);
}

std::uint64_t LayoutMask(const AVChannelLayout& ALayout) {
  return ALayout.order == AV_CHANNEL_ORDER_NATIVE ? ALayout.u.mask : 0;
}

// The FIFO of encoder input, made on first need.
void EnsureFifo(TAVOutputStream* ost) {
  if (ost->fifo) return;
  ost->fifo.reset(ff::av_audio_fifo_alloc(ost->enc_ctx->sample_fmt, ost->enc_ctx->ch_layout.nb_channels, 1024));
  if (!ost->fifo) throw FFmpegException("av_fifo_alloc fail");
}

const char* SampleFormatName(int AFormat) {
  const char* name = ff::av_get_sample_fmt_name(static_cast<AVSampleFormat>(AFormat));
  return name != nullptr ? name : "none";
}

// Plane pointers of ASamples samples of a buffer in AFormat with AChannels channels, advanced by
// AOffset samples.
std::vector<const std::uint8_t*> AdvancedPlanes(const std::uint8_t* const* AData, int AChannels,
                                                 AVSampleFormat AFormat, int AOffset) {
  const bool planar = ff::av_sample_fmt_is_planar(AFormat) != 0;
  const int planes = planar ? AChannels : 1;
  const int step = ff::av_get_bytes_per_sample(AFormat) * (planar ? 1 : AChannels);
  std::vector<const std::uint8_t*> result(static_cast<std::size_t>(std::max(planes, 1)), nullptr);
  for (int i = 0; i < planes; ++i) result[i] = AData[i] + static_cast<std::ptrdiff_t>(AOffset) * step;
  return result;
}

}  // namespace

void TCustomFFmpeg::PrepareAudioConverter(TAVOutputStream* ost, const AVFrame* AFrame) {
  AVCodecContext* enc = ost->enc_ctx;
  const auto inFormat = static_cast<AVSampleFormat>(AFrame->format);
  const int inRate = AFrame->sample_rate;
  const int inChannels = AFrame->ch_layout.nb_channels;
  const std::uint64_t inMask = LayoutMask(AFrame->ch_layout);
  if (ost->swr && ost->swr_in_format == inFormat && ost->swr_in_rate == inRate &&
      ost->swr_in_channels == inChannels && ost->swr_in_mask == inMask)
    return;
  // The input changed (another input of a join, a decoder that switched format): what the old
  // resampler still holds goes into the FIFO first.
  if (ost->swr) ConvertAudioIntoFifo(ost, nullptr, 0);
  ost->swr.reset();

  const int encChannels = enc->ch_layout.nb_channels;
  if (encChannels != inChannels || enc->sample_rate != inRate) ost->audio_resample = 1;  // stays set

  AVChannelLayout inLayout{}, outLayout{};
  ConversionLayout(AFrame->ch_layout, inLayout);
  ConversionLayout(enc->ch_layout, outLayout);
  SwrContext* swr = nullptr;
  int ret = inRate > 0 && enc->sample_rate > 0 && inChannels > 0 && encChannels > 0
                ? ff::swr_alloc_set_opts2(&swr, &outLayout, enc->sample_fmt, enc->sample_rate, &inLayout, inFormat,
                                          inRate, 0, nullptr)
                : AVERROR(EINVAL);
  if (ret >= 0 && ost->audio_resample != 0) {
    // The resampling filter: 16 taps, 2^10 phases, no linear interpolation between them, cutoff 0.8.
    ff::av_opt_set_int(swr, "filter_size", 16, 0);
    ff::av_opt_set_int(swr, "phase_shift", 10, 0);
    ff::av_opt_set_int(swr, "linear_interp", 0, 0);
    ff::av_opt_set_double(swr, "cutoff", 0.8, 0);
  }
  if (ret >= 0) ret = ff::swr_init(swr);
  ff::av_channel_layout_uninit(&inLayout);
  ff::av_channel_layout_uninit(&outLayout);
  if (ret < 0) {
    ff::swr_free(&swr);
    if (ost->audio_resample != 0)
      throw FFmpegException(FormatText("Can not resample %d channels @ %d Hz to %d channels @ %d Hz", inChannels, inRate,
                                       encChannels, enc->sample_rate));
    throw FFmpegException(FormatText("Cannot convert %s sample format to %s sample format", SampleFormatName(inFormat),
                                     SampleFormatName(enc->sample_fmt)));
  }
  ost->swr.reset(swr);
  ost->swr_in_format = inFormat;
  ost->swr_in_rate = inRate;
  ost->swr_in_channels = inChannels;
  ost->swr_in_mask = inMask;
}

void TCustomFFmpeg::ConvertAudioIntoFifo(TAVOutputStream* ost, const std::uint8_t* const* AData, int ASamples) {
  AVCodecContext* enc = ost->enc_ctx;
  const int channels = enc->ch_layout.nb_channels;
  EnsureFifo(ost);
  const int capacity = ff::swr_get_out_samples(ost->swr.get(), ASamples);
  if (capacity < 0) throw FFmpegException("Buffer sizes too large in do_audio_out");
  if (capacity == 0) return;
  const int bytes = ff::av_samples_get_buffer_size(nullptr, channels, capacity, enc->sample_fmt, 1);
  if (bytes < 0) throw FFmpegException("Buffer sizes too large in do_audio_out");
  if (Faudio_buf == nullptr || static_cast<unsigned>(bytes) > Fallocated_audio_buf_size) {
    ff::av_freep(&Faudio_buf);
    Fallocated_audio_buf_size = 0;
    Faudio_buf = static_cast<std::uint8_t*>(ff::av_malloc(static_cast<std::size_t>(bytes)));
    if (Faudio_buf == nullptr) throw FFmpegException("Out of memory in do_audio_out");
    Fallocated_audio_buf_size = static_cast<unsigned>(bytes);
  }
  std::vector<std::uint8_t*> planes(static_cast<std::size_t>(std::max(channels, 1)), nullptr);
  if (ff::av_samples_fill_arrays(planes.data(), nullptr, Faudio_buf, channels, capacity, enc->sample_fmt, 1) < 0)
    throw FFmpegException("Buffer sizes too large in do_audio_out");
  const int got = ff::swr_convert(ost->swr.get(), planes.data(), capacity, const_cast<const std::uint8_t**>(AData),
                                  ASamples);
  if (got < 0) {
    if (Fexit_on_error) throw FFmpegException("av_audio_convert() failed");
    DefaultLogger()->Log(this, llError, "av_audio_convert() failed");
    return;
  }
  if (got > 0 && ff::av_audio_fifo_write(ost->fifo.get(), reinterpret_cast<void**>(planes.data()), got) < got)
    throw FFmpegException("av_fifo_realloc2() failed");
}

void TCustomFFmpeg::EncodeAudioSamples(AVFormatContext* os, TAVOutputStream* ost, int ATake, int AFrameSamples) {
  AVCodecContext* enc = ost->enc_ctx;
  if (!ost->audio_frame) {
    ost->audio_frame.reset(ff::av_frame_alloc());
    if (!ost->audio_frame) throw FFmpegException("Out of memory in do_audio_out");
  }
  AVFrame* frame = ost->audio_frame.get();
  if (frame->buf[0] == nullptr || frame->nb_samples != AFrameSamples) {
    ff::av_frame_unref(frame);
    frame->format = enc->sample_fmt;
    frame->sample_rate = enc->sample_rate;
    frame->nb_samples = AFrameSamples;
    if (ff::av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 || ff::av_frame_get_buffer(frame, 0) < 0)
      throw FFmpegException("Out of memory in do_audio_out");
  } else if (ff::av_frame_make_writable(frame) < 0) {  // the encoder may still hold the last one
    throw FFmpegException("Out of memory in do_audio_out");
  }
  const int read = ff::av_audio_fifo_read(ost->fifo.get(), reinterpret_cast<void**>(frame->extended_data), ATake);
  if (read < 0) throw FFmpegException("Audio encoding failed");
  if (read < AFrameSamples)
    ff::av_samples_set_silence(frame->extended_data, read, AFrameSamples - read, enc->ch_layout.nb_channels,
                               enc->sample_fmt);
  frame->pts = ff::av_rescale_q(ost->sync_opts, AVRational{1, enc->sample_rate}, enc->time_base);
  EncodeAndWrite(os, ost, frame);
  ost->sync_opts += AFrameSamples;
}

void TCustomFFmpeg::EncodeAudioFifo(AVFormatContext* os, TAVOutputStream* ost, bool AFinal) {
  if (!ost->fifo) return;
  AVCodecContext* enc = ost->enc_ctx;
  AVAudioFifo* fifo = ost->fifo.get();
  const int frameSize = enc->frame_size;
  if (frameSize > 1) {
    while (ff::av_audio_fifo_size(fifo) >= frameSize) EncodeAudioSamples(os, ost, frameSize, frameSize);
    const int rest = ff::av_audio_fifo_size(fifo);
    if (AFinal && rest > 0) {
      const bool smallLast = enc->codec != nullptr &&
          (enc->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
      EncodeAudioSamples(os, ost, rest, smallLast ? rest : frameSize);
    }
  } else {
    // Encoders without a frame size (PCM and the like) take whatever there is.
    const int rest = ff::av_audio_fifo_size(fifo);
    if (rest > 0) EncodeAudioSamples(os, ost, rest, rest);
  }
}

void TCustomFFmpeg::DoAudioOut(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, const AVFrame* decoded) {
  if (decoded == nullptr || decoded->nb_samples <= 0) return;
  AVCodecContext* enc = ost->enc_ctx;
  PrepareAudioConverter(ost, decoded);
  EnsureFifo(ost);

  const auto inFormat = static_cast<AVSampleFormat>(decoded->format);
  const int inChannels = decoded->ch_layout.nb_channels;
  const int inRate = decoded->sample_rate;
  const int encRate = enc->sample_rate;
  const TAVInputStream* syncIst = ost->sync_ist != nullptr ? ost->sync_ist : ist;
  const double ipts = static_cast<double>(syncIst->pts - Fstart_time) / 1000000.0;
  // Samples taken in but not yet encoded, at the encoder's rate.
  const std::int64_t pending =
      ff::av_audio_fifo_size(ost->fifo.get()) + ff::swr_get_delay(ost->swr.get(), encRate);

  std::vector<const std::uint8_t*> data = AdvancedPlanes(decoded->extended_data, inChannels, inFormat, 0);
  int samples = decoded->nb_samples;
  std::int64_t silence = 0;

  if (Faudio_sync_method != 0) {
    const double delta = ipts * encRate - static_cast<double>(ost->sync_opts) - static_cast<double>(pending);
    const double idelta = delta * inRate / encRate;  // in input samples
    const auto sampleDelta = static_cast<std::int64_t>(std::trunc(idelta));
    if (std::fabs(delta) > 50) {
      if (ist->is_start != 0 || std::fabs(delta) > encRate * static_cast<double>(Faudio_drift_threshold)) {
        if (sampleDelta < 0) {
          const int drop = static_cast<int>(std::min<std::int64_t>(-sampleDelta, samples));
          if (Fverbose > 2)
            DefaultLogger()->LogF(this, llVerbose, "discarding %d audio samples", static_cast<int>(std::trunc(-delta)));
          samples -= drop;
          if (samples == 0) return;
          data = AdvancedPlanes(data.data(), inChannels, inFormat, drop);
          ist->is_start = 0;
        } else {
          if (GapFitsTheInput(ist, delta / encRate)) silence = sampleDelta;
          ist->is_start = 0;
          if (Fverbose > 2)
            DefaultLogger()->LogF(this, llVerbose, "adding %d audio samples of silence",
                                  static_cast<int>(std::trunc(delta)));
        }
      } else if (Faudio_sync_method > 1) {
        const int limit = Faudio_sync_method;
        const int comp = static_cast<int>(std::clamp<double>(std::trunc(delta), -limit, limit));
        if (Fverbose > 2)
          DefaultLogger()->LogF(this, llVerbose, "compensating audio timestamp drift:%f compensation:%d in:%d", delta,
                                comp, encRate);
        const int ret = ff::swr_set_compensation(ost->swr.get(), comp, encRate);
        if (ret < 0) DefaultLogger()->Log(this, llError, FormatAVError("swr_set_compensation()", ret));
      }
    }
  } else {
    // The packets take the time of their samples (PlaceSound); a gap that does not fit the input
    // (GapFitsTheInput) is no hole, nor a start, nor followed.
    const double gap = ipts * encRate - static_cast<double>(ost->sync_opts + pending);  // at the encoder's rate
    const TSoundPlace place = PlaceSound(*ost, ipts, static_cast<double>(decoded->nb_samples) / inRate, gap / encRate,
                                         MuxerKeepsGaps(os->oformat), GapFitsTheInput(ist, std::fabs(gap) / encRate));
    std::int64_t to = place.AtStamp ? std::llrint(ipts * encRate) - pending : ost->sync_opts;
    to += std::llrint(place.Skip * encRate);
    MoveSoundOn(os, ost, to);
    silence = std::llrint(place.Silence * inRate);
    if (place.Drop > 0) {
      const int drop = static_cast<int>(std::min<std::int64_t>(std::llrint(place.Drop * inRate), samples));
      samples -= drop;
      if (samples == 0) return;
      data = AdvancedPlanes(data.data(), inChannels, inFormat, drop);
    }
  }
  ost->sound_started = true;

  if (silence > 0) {
    // Silence in the input's own format, converted like the samples that follow it, in chunks.
    const int chunk = static_cast<int>(std::min<std::int64_t>(silence, kSilenceChunk));
    std::vector<std::uint8_t*> planes(static_cast<std::size_t>(std::max(inChannels, 1)), nullptr);
    if (ff::av_samples_alloc(planes.data(), nullptr, inChannels, chunk, inFormat, 1) < 0)
      throw FFmpegException("Out of memory in do_audio_out");
    struct Release {
      std::uint8_t** p;
      ~Release() { ff::av_freep(p); }
    } release{&planes[0]};
    ff::av_samples_set_silence(planes.data(), 0, chunk, inChannels, inFormat);
    while (silence > 0 && !FBroken) {  // a stop ends a long one
      const int n = static_cast<int>(std::min<std::int64_t>(silence, chunk));
      ConvertAudioIntoFifo(ost, planes.data(), n);
      EncodeAudioFifo(os, ost, false);
      silence -= n;
    }
  }
  ConvertAudioIntoFifo(ost, data.data(), samples);
  EncodeAudioFifo(os, ost, false);
}

void TCustomFFmpeg::MoveSoundOn(AVFormatContext* os, TAVOutputStream* ost, std::int64_t ATo) {
  const int frameSize = ost->enc_ctx->frame_size;
  const int waiting = ost->fifo ? ff::av_audio_fifo_size(ost->fifo.get()) : 0;
  // The waiting samples take a whole frame from sync_opts on; the new samples start at ATo + waiting.
  if (frameSize > 1 && waiting > 0 && waiting < frameSize && ATo + waiting >= ost->sync_opts + frameSize) {
    EncodeAudioSamples(os, ost, waiting, frameSize);
    ost->sync_opts = ATo + waiting;
    return;
  }
  ost->sync_opts = ATo;
}

void TCustomFFmpeg::FlushAudio(AVFormatContext* os, TAVOutputStream* ost) {
  // What the resampler holds, then the FIFO's remainder, then what the encoder holds back.
  if (ost->swr) ConvertAudioIntoFifo(ost, nullptr, 0);
  EncodeAudioFifo(os, ost, true);
  EncodeAndWrite(os, ost, nullptr);
}
