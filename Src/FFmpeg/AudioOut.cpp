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

// Seconds the time stamps of the sound may lie apart from where its samples go before the sound follows
// its stamps again, and seconds of sound after a frame whose stamps judge whether its own stamp lies apart
// for real: only where the stamps of every frame over that span bear it out, all to one side (a
// drop-out: samples missing; a join whose recordings overlap: more samples than the stamps hold). A
// stamp that jitters about where its samples go (captures that stamp by the wall clock, muxers that
// round), a late one here and there, and a stream whose stamps keep another pace within a PES (its
// sample rate changed, and the demuxer counts the frames of a PES on from the PES's stamp at the old
// rate, for at most 0.35 s of sound in an MPEG-TS) come back within the span: the sound goes on sample
// by sample.
constexpr double kSoundApart = 0.01;
constexpr double kSoundAhead = 0.5;

// The least pace of the stamps after a frame, against their samples', at which samples are left out to
// follow stamps that lie behind them: a recording that overlaps the one before steps back once and runs
// on at its samples' pace, while a clock that stands or creeps (a sound stream header whose rate field is
// broken stamps seconds of sound within a microsecond) tells nothing of where the samples go, and
// following it would leave out nearly all of them.
constexpr double kLeastPaceFollowedBack = 0.5;

// A clock that drifts slowly from the samples: where the stamps around a frame lie more than
// kDriftTolerance seconds from its samples (the middle of their offsets over kSoundAhead, so that
// jitter and a late stamp weigh nothing), the resampler stretches or squeezes the sound toward them, at
// most kMostStretch of its length (5 ms a second, some 9 cents of pitch), until they lie within
// kDriftInStep; an offset left over a second is made up within the next one.
constexpr double kDriftTolerance = 0.004;
constexpr double kDriftInStep = 0.0005;
constexpr double kMostStretch = 0.005;

// Where the samples of a decoded audio frame go, when no audio sync method is set: in seconds.
struct TSoundPlace {
  bool AtStamp = false;   // at the frame's time stamp (the output's position moves there)
  double Silence = 0;     // after this much silence
  double Skip = 0;        // after the output's position moved on by this much (the muxer keeps the gap)
  double Drop = 0;        // the frame's first samples left out, this much of them
  bool Moved() const { return AtStamp || Silence > 0 || Skip > 0 || Drop > 0; }
};

// The sound moved by AApart seconds (> 0: on, < 0: back), to follow its stamps again.
TSoundPlace Following(double AApart, bool AKeepsGaps) {
  TSoundPlace place;
  if (AApart < 0) place.Drop = -AApart;
  else if (AKeepsGaps) place.Skip = AApart;
  else place.Silence = AApart;
  return place;
}

// What the stamps of the frames held after a frame tell of it: their offsets from where their samples go
// when the sound goes on sample by sample from the frame, whose own offset is AApart and whose samples
// end at AEnd (output seconds).
struct TSoundAheadView {
  // The least offset (seconds, signed) when every frame after it lies more than kSoundApart from its
  // samples, all to one side; 0 when one does not, or no frame follows.
  double BorneOut = 0;
  // The middle of the offsets of the frame and the frames after it that lie within a hole's length of
  // their samples (a hole or a join is no drift).
  double Level = 0;
  // How far the stamps of the frames after it move on against their samples' length (1: at their pace;
  // 0: they stand); 1 with fewer than two frames after it.
  double Pace = 1;
};

TSoundAheadView LookAhead(const std::deque<TAVOutputStream::THeldSound>& AHeld, double AApart, double AEnd) {
  TSoundAheadView view;
  std::vector<double> near;
  if (std::fabs(AApart) < kLeastHole) near.push_back(AApart);
  double at = AEnd, least = 0;
  bool allApart = !AHeld.empty(), positive = false;
  for (const TAVOutputStream::THeldSound& held : AHeld) {
    const double apart = held.Stamp - at;
    at += static_cast<double>(held.Frame->nb_samples) / held.Frame->sample_rate;
    if (std::fabs(apart) < kLeastHole) near.push_back(apart);
    if (!allApart) continue;
    if (&held == &AHeld.front()) positive = apart > 0;
    if (std::fabs(apart) <= kSoundApart || (apart > 0) != positive) allApart = false;
    else if (&held == &AHeld.front() || std::fabs(apart) < std::fabs(least)) least = apart;
  }
  if (allApart) view.BorneOut = least;
  if (AHeld.size() >= 2) {
    const double samples = at - AEnd - static_cast<double>(AHeld.back().Frame->nb_samples) / AHeld.back().Frame->sample_rate;
    if (samples > 0) view.Pace = (AHeld.back().Stamp - AHeld.front().Stamp) / samples;
  }
  if (!near.empty()) {
    const auto middle = near.begin() + static_cast<std::ptrdiff_t>(near.size() / 2);
    std::nth_element(near.begin(), middle, near.end());
    view.Level = *middle;
  }
  return view;
}

// The rule of the sound's place, for a frame stamped AStamp lasting AFrameSeconds whose stamp lies AApart
// seconds later than where its samples go (< 0: earlier), the frames after it telling AAhead
// (TSoundAheadView), in an output whose muxer keeps a gap in the sound (AKeepsGaps); AFits: that far
// apart fits the input (a stamp further off is not believed). The sound goes on sample by sample,
// whatever its stamps do about it over a few frames, and is placed at its stamp at its start and after a
// hole: where the stamp steps on from the end of the frame before by a hole's length or more. A hole is
// filled with silence where the muxer keeps no gap. Where the stamps part from the samples for real (the
// stamps after the frame bear it out, kSoundApart), the sound follows its stamps again by the least
// they lie apart: silence or a gap where samples are missing, samples left out where there are more
// than the stamps hold and the stamps after the frame run on at about their samples' pace
// (kLeastPaceFollowedBack). Keeps the state in AState.
TSoundPlace PlaceSound(TOutputStreamState& AState, double AStamp, double AFrameSeconds, double AApart,
                       const TSoundAheadView& AAhead, bool AKeepsGaps, bool AFits) {
  const double borneOutBy = AAhead.BorneOut;
  TSoundPlace place;
  const double leastSeconds = AState.sound_started ? std::max(kLeastHole, 2 * AFrameSeconds) : kLeastHole;
  const double step = AState.sound_started ? AStamp - AState.sound_input_end : AApart;
  const bool holeBefore = step >= leastSeconds && AApart >= leastSeconds && AFits;
  const bool borneOut = std::fabs(AApart) > kSoundApart && AFits && borneOutBy != 0 &&
                        (borneOutBy > 0) == (AApart > 0) && (AApart > 0 || AAhead.Pace >= kLeastPaceFollowedBack);
  if (holeBefore && !AKeepsGaps)
    place.Silence = AApart;
  else if (holeBefore || (!AState.sound_started && AFits))
    place.AtStamp = true;
  else if (borneOut)
    place = Following(std::fabs(borneOutBy) < std::fabs(AApart) ? borneOutBy : AApart, AKeepsGaps);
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
  ost->sound_compensating = false;
  ost->sound_compensation_refused = false;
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
  // With nothing held before it, the frame's resampler is made now: samples it cannot convert are refused
  // at once (as are samples at no rate, whatever is held).
  if (ost->held_sound.empty() || decoded->sample_rate <= 0) PrepareAudioConverter(ost, decoded);
  const TAVInputStream* syncIst = ost->sync_ist != nullptr ? ost->sync_ist : ist;
  const double ipts = static_cast<double>(syncIst->pts - Fstart_time) / 1000000.0;
  if (Faudio_sync_method != 0) {
    SyncSoundByMethod(os, ost, ist, decoded, ipts);
    return;
  }
  // The packets take the time of their samples, placed once the stamps after them are known.
  TAVOutputStream::THeldSound held;
  held.Frame.reset(ff::av_frame_alloc());
  if (!held.Frame || ff::av_frame_ref(held.Frame.get(), decoded) < 0) throw FFmpegException("Out of memory in do_audio_out");
  held.Stamp = ipts;
  held.Ist = ist;
  ost->held_sound_seconds += static_cast<double>(decoded->nb_samples) / decoded->sample_rate;
  ost->held_sound.push_back(std::move(held));
  PlaceHeldSound(os, ost, false);
}

void TCustomFFmpeg::SyncSoundByMethod(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist,
                                      const AVFrame* decoded, double AStamp) {
  AVCodecContext* enc = ost->enc_ctx;
  PrepareAudioConverter(ost, decoded);
  EnsureFifo(ost);
  const int inRate = decoded->sample_rate;
  const int encRate = enc->sample_rate;
  // Samples taken in but not yet encoded, at the encoder's rate.
  const std::int64_t pending =
      ff::av_audio_fifo_size(ost->fifo.get()) + ff::swr_get_delay(ost->swr.get(), encRate);
  int drop = 0;
  std::int64_t silence = 0;
  const double delta = AStamp * encRate - static_cast<double>(ost->sync_opts) - static_cast<double>(pending);
  const double idelta = delta * inRate / encRate;  // in input samples
  const auto sampleDelta = static_cast<std::int64_t>(std::trunc(idelta));
  if (std::fabs(delta) > 50) {
    if (ist->is_start != 0 || std::fabs(delta) > encRate * static_cast<double>(Faudio_drift_threshold)) {
      if (sampleDelta < 0) {
        drop = static_cast<int>(std::min<std::int64_t>(-sampleDelta, decoded->nb_samples));
        if (Fverbose > 2)
          DefaultLogger()->LogF(this, llVerbose, "discarding %d audio samples", static_cast<int>(std::trunc(-delta)));
        if (drop == decoded->nb_samples) return;  // a block cut entirely: the next one is still a start
        ist->is_start = 0;
      } else {
        if (GapFitsTheInput(ist, delta / encRate)) silence = sampleDelta;
        ist->is_start = 0;
        if (Fverbose > 2)
          DefaultLogger()->LogF(this, llVerbose, "adding %d audio samples of silence", static_cast<int>(std::trunc(delta)));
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
  ost->sound_started = true;
  PutSound(os, ost, decoded, drop, silence);
}

void TCustomFFmpeg::PlaceHeldSound(AVFormatContext* os, TAVOutputStream* ost, bool AAll) {
  while (!ost->held_sound.empty()) {
    const AVFrame* first = ost->held_sound.front().Frame.get();
    const double length = static_cast<double>(first->nb_samples) / first->sample_rate;
    if (!AAll && ost->held_sound_seconds - length < kSoundAhead) return;
    TAVOutputStream::THeldSound head = std::move(ost->held_sound.front());
    ost->held_sound.pop_front();
    ost->held_sound_seconds = ost->held_sound.empty() ? 0 : ost->held_sound_seconds - length;
    PlaceSoundFrame(os, ost, head);
  }
}

void TCustomFFmpeg::PlaceSoundFrame(AVFormatContext* os, TAVOutputStream* ost, const TAVOutputStream::THeldSound& AHeld) {
  const AVFrame* frame = AHeld.Frame.get();
  PrepareAudioConverter(ost, frame);
  EnsureFifo(ost);
  const int inRate = frame->sample_rate;
  const int encRate = ost->enc_ctx->sample_rate;
  const double length = static_cast<double>(frame->nb_samples) / inRate;
  // Where the frame's samples go: after the samples taken in but not yet encoded (seconds).
  const std::int64_t pending = ff::av_audio_fifo_size(ost->fifo.get()) + ff::swr_get_delay(ost->swr.get(), encRate);
  const double reached = static_cast<double>(ost->sync_opts + pending) / encRate;
  const double apart = AHeld.Stamp - reached;
  const TSoundAheadView ahead = LookAhead(ost->held_sound, apart, reached + length);
  // A gap that does not fit the input (GapFitsTheInput) is no hole, nor a start, nor followed.
  const TSoundPlace place = PlaceSound(*ost, AHeld.Stamp, length, apart, ahead, MuxerKeepsGaps(os->oformat),
                                       GapFitsTheInput(AHeld.Ist, std::fabs(apart)));
  std::int64_t to = place.AtStamp ? std::llrint(AHeld.Stamp * encRate) - pending : ost->sync_opts;
  to += std::llrint(place.Skip * encRate);
  MoveSoundOn(os, ost, to);
  if (!place.Moved()) CompensateSoundDrift(ost, ahead.Level);
  const int drop = static_cast<int>(std::min<std::int64_t>(std::llrint(place.Drop * inRate), frame->nb_samples));
  PutSound(os, ost, frame, drop, std::llrint(place.Silence * inRate));
}

void TCustomFFmpeg::CompensateSoundDrift(TAVOutputStream* ost, double AApart) {
  if (ost->sound_compensation_refused) return;
  const double tolerance = ost->sound_compensating ? kDriftInStep : kDriftTolerance;
  const bool wanted = std::fabs(AApart) > tolerance;
  if (!wanted && !ost->sound_compensating) return;
  const int encRate = ost->enc_ctx->sample_rate;
  const auto most = static_cast<std::int64_t>(std::ceil(kMostStretch * encRate));
  const int delta = wanted ? static_cast<int>(std::clamp<std::int64_t>(std::llrint(AApart * encRate), -most, most)) : 0;
  // Over the next second of output samples: delta samples more (> 0, stretched) or fewer.
  const int ret = ff::swr_set_compensation(ost->swr.get(), delta, wanted ? encRate : 0);
  if (ret < 0) {
    DefaultLogger()->Log(this, llError, FormatAVError("swr_set_compensation()", ret));
    ost->sound_compensation_refused = true;
    ost->sound_compensating = false;
    return;
  }
  ost->sound_compensating = wanted;
}

void TCustomFFmpeg::PutSound(AVFormatContext* os, TAVOutputStream* ost, const AVFrame* AFrame, int ADrop,
                             std::int64_t ASilence) {
  const auto inFormat = static_cast<AVSampleFormat>(AFrame->format);
  const int inChannels = AFrame->ch_layout.nb_channels;
  const int samples = AFrame->nb_samples - ADrop;
  if (ASilence > 0) {
    // Silence in the input's own format, converted like the samples that follow it, in chunks.
    const int chunk = static_cast<int>(std::min<std::int64_t>(ASilence, kSilenceChunk));
    std::vector<std::uint8_t*> planes(static_cast<std::size_t>(std::max(inChannels, 1)), nullptr);
    if (ff::av_samples_alloc(planes.data(), nullptr, inChannels, chunk, inFormat, 1) < 0)
      throw FFmpegException("Out of memory in do_audio_out");
    struct Release {
      std::uint8_t** p;
      ~Release() { ff::av_freep(p); }
    } release{&planes[0]};
    ff::av_samples_set_silence(planes.data(), 0, chunk, inChannels, inFormat);
    while (ASilence > 0 && !FBroken) {  // a stop ends a long one
      const int n = static_cast<int>(std::min<std::int64_t>(ASilence, chunk));
      ConvertAudioIntoFifo(ost, planes.data(), n);
      EncodeAudioFifo(os, ost, false);
      ASilence -= n;
    }
  }
  if (samples <= 0) return;
  const std::vector<const std::uint8_t*> data = AdvancedPlanes(AFrame->extended_data, inChannels, inFormat, ADrop);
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
  // The frames held to be placed, what the resampler holds, then the FIFO's remainder, then what the
  // encoder holds back.
  PlaceHeldSound(os, ost, true);
  if (ost->swr) ConvertAudioIntoFifo(ost, nullptr, 0);
  EncodeAudioFifo(os, ost, true);
  EncodeAndWrite(os, ost, nullptr);
}
