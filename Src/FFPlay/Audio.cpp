// Audio decoding and output: SDL's audio thread calls SDLAudioCallback, which decodes the audio queue's
// packets (never blocking), converts them with libswresample into interleaved signed 16-bit samples of
// the device's channel count and rate, and mixes them into the device buffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

namespace {

// Copies the newest samples into the ring the audio display draws from.
void UpdateSampleArray(TVideoState* is, const std::int16_t* ASamples, int ASize) {
  std::lock_guard<std::mutex> guard(is->sample_lock);
  int count = ASize / 2;
  int index = is->sample_array_index;
  while (count > 0) {
    int len = std::min(SAMPLE_ARRAY_SIZE - index, count);
    std::memcpy(is->sample_array + index, ASamples, len * sizeof(std::int16_t));
    ASamples += len;
    index += len;
    if (index >= SAMPLE_ARRAY_SIZE) index = 0;
    count -= len;
  }
  is->sample_array_index = index;
}

// The order in which an SDL 1.2 device plays its channels: 4 are front left, right, rear left, right
// (quad, not FFmpeg's default 4.0 with a centre), 6 are front left, right, centre, LFE, rear left,
// right (5.1 with back channels); other counts (mono, stereo) in FFmpeg's default order. Needs no
// av_channel_layout_uninit.
AVChannelLayout DeviceLayout(int AChannels) {
  switch (AChannels) {
    case 4: return AV_CHANNEL_LAYOUT_QUAD;
    case 6: return AV_CHANNEL_LAYOUT_5POINT1_BACK;
    default: {
      AVChannelLayout layout{};
      ff::av_channel_layout_default(&layout, AChannels);
      return layout;
    }
  }
}

// Makes the converter fit the frame; false (with the reason logged) when it cannot be made.
bool PrepareResampler(TVideoState* is, const AVFrame* AFrame) {
  int channels = AFrame->ch_layout.nb_channels;
  if (is->swr_ctx != nullptr && is->swr_src_fmt == AFrame->format && is->swr_src_rate == AFrame->sample_rate &&
      is->swr_src_channels == channels)
    return true;
  ff::swr_free(&is->swr_ctx);
  AVChannelLayout outLayout = DeviceLayout(is->audio_channels);
  // Channels of no known order go to the device's channels as they come when there are as many.
  AVChannelLayout* inLayout = AFrame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && channels == outLayout.nb_channels
                                  ? &outLayout
                                  : const_cast<AVChannelLayout*>(&AFrame->ch_layout);
  int ret = ff::swr_alloc_set_opts2(&is->swr_ctx, &outLayout, AV_SAMPLE_FMT_S16, is->audio_freq, inLayout,
                                    static_cast<AVSampleFormat>(AFrame->format), AFrame->sample_rate, 0, nullptr);
  if (ret < 0 || ff::swr_init(is->swr_ctx) < 0) {
    ff::swr_free(&is->swr_ctx);
    const char* name = ff::av_get_sample_fmt_name(static_cast<AVSampleFormat>(AFrame->format));
    char text[256];
    std::snprintf(text, sizeof text, "Cannot convert %s sample format to %s sample format", name ? name : "?",
                  ff::av_get_sample_fmt_name(AV_SAMPLE_FMT_S16));
    is->Owner->LogError(text, false);
    return false;
  }
  is->swr_src_fmt = AFrame->format;
  is->swr_src_rate = AFrame->sample_rate;
  is->swr_src_channels = channels;
  return true;
}

// Whether the sound waits for the first picture of its place (see sound_waits_until).
bool SoundWaitsForPicture(TVideoState* is) {
  const double until = is->sound_waits_until;
  return until > 0 && WallClock() < until;
}

// Sound that begins this much or more after the place the playback starts from is preceded by silence
// on a running clock (see audio_clock_anchored); a smaller gap is no more than the usual offset of a
// stream's first packet, and the clock takes the sound's time as it comes.
constexpr double kLeadingGapFill = 0.1;
constexpr int kSilencePiece = 1024;  // bytes of silence handed out at a time, at most

// Silence during which the sound's clock runs on, up to AUntil (seconds; +infinity: a piece): the
// bytes now at audio_buf.
int RunningSilence(TVideoState* is, double AUntil) {
  const int frameBytes = 2 * is->audio_channels;
  const double bytesPerSecond = static_cast<double>(frameBytes) * is->audio_freq;
  int bytes = kSilencePiece - kSilencePiece % frameBytes;
  const double left = (AUntil - is->audio_clock) * bytesPerSecond;
  if (left < bytes) bytes = std::max(frameBytes, static_cast<int>(left) / frameBytes * frameBytes);
  std::memset(is->audio_buf1, 0, bytes);
  is->audio_buf = is->audio_buf1;
  is->audio_clock = is->audio_clock + bytes / bytesPerSecond;
  return bytes;
}

// Whether pictures are still to be shown on the sound's clock after the sound itself is over: moving
// pictures whose last one has not been shown for its time yet.
bool PicturesOutlastTheSound(TVideoState* is) {
  return is->video_st != nullptr && !is->video_is_still && !is->video_decoding_stopped &&
         is->av_sync_type == AV_SYNC_AUDIO_MASTER && !PicturesShownToTheEnd(is);
}

// The time of an audio packet in seconds.
double PacketSeconds(TVideoState* is, std::int64_t APts) {
  return static_cast<double>(APts) * av_q2d(is->audio_st.load()->time_base);
}

// Bytes of decoded sound (or of silence on the sound's running clock) now at audio_buf, or -1 when
// nothing can be had without waiting.
int DecodeAudioFrame(TVideoState* is) {
  TCustomPlayer* player = is->Owner;
  AVCodecContext* ctx = is->audio_ctx;
  if (SoundWaitsForPicture(is)) return -1;
  if (!std::isnan(is->audio_silence_until)) {
    if (is->paused) return -1;
    if (is->audio_clock < is->audio_silence_until) return RunningSilence(is, is->audio_silence_until);
    is->audio_silence_until = std::numeric_limits<double>::quiet_NaN();
  }
  for (;;) {
    int ret = ff::avcodec_receive_frame(ctx, is->audio_frame);
    if (ret >= 0) {
      AVFrame* frame = is->audio_frame;
      if (!PrepareResampler(is, frame)) {
        ff::av_frame_unref(frame);
        continue;
      }
      std::uint8_t* out[1] = {is->audio_buf2};
      int capacity = AUDIO_BUF_SIZE / (2 * is->audio_channels);
      int samples = ff::swr_convert(is->swr_ctx, out, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
      ff::av_frame_unref(frame);
      if (samples < 0) {
        player->LogError("av_audio_convert() failed", false);
        continue;
      }
      if (samples == 0) continue;
      int dataSize = samples * 2 * is->audio_channels;
      is->audio_clock = is->audio_clock + static_cast<double>(dataSize) / (2.0 * is->audio_channels * is->audio_freq.load());
      // Sound that ends before the position of the last seek is left out.
      if (is->audio_clock <= is->audio_skip_until && LeftOutBeforeSeekPlace(is, is->audio_clock)) continue;
      is->audio_buf = is->audio_buf2;
      return dataSize;
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
      DefaultLogger()->Log(player, llInfo, "avcodec_decode_audio2() failed");
    if (is->paused || is->audioq.Aborted()) return -1;
    ff::av_packet_unref(is->audio_pkt);
    if (PacketQueueGet(is->audioq, is->audio_pkt, false) <= 0) {
      // The sound is over (the input ended, its queue is empty) while pictures go on: its clock runs on
      // through silence for them, so that they keep their pace and the end comes after the last one.
      if (is->input_ended && PicturesOutlastTheSound(is)) return RunningSilence(is, std::numeric_limits<double>::infinity());
      return -1;
    }
    if (is->audio_pkt->data == player->Fflush_pkt.data) {
      *is->audio_pkt = AVPacket{};  // the flush packet owns nothing
      is->audio_pkt->pts = is->audio_pkt->dts = AV_NOPTS_VALUE;
      ff::avcodec_flush_buffers(ctx);
      is->audio_clock_known = false;
      continue;
    }
    if (is->audio_pkt->pts != AV_NOPTS_VALUE) {
      const double start = PacketSeconds(is, is->audio_pkt->pts);
      const double gap = is->audio_clock_anchored ? start - is->audio_clock : 0;
      is->audio_clock_anchored = false;
      // The first sound of the place begins later than the place: silence first, on the running clock.
      if (gap >= kLeadingGapFill && gap < kNoSyncThreshold)
        is->audio_silence_until = start;
      else
        is->audio_clock = start;
      is->audio_clock_known = true;
    }
    int sent = ff::avcodec_send_packet(ctx, is->audio_pkt);
    if (sent < 0 && sent != AVERROR(EAGAIN)) DefaultLogger()->Log(player, llInfo, "avcodec_decode_audio2() failed");
    if (!std::isnan(is->audio_silence_until)) return RunningSilence(is, is->audio_silence_until);
  }
}

}  // namespace

void MakeSoundWaitForPicture(TVideoState* is, double APlace) {
  is->sound_waits_until = 0;
  if (is->video_stream < 0 || is->audio_stream < 0 || is->video_is_still || is->video_decoding_stopped) return;
  // A place before the pictures' start (by more than the usual offset of a stream's first packet) or
  // at or after their end has no picture of its own to wait for.
  constexpr double kStartSlack = 0.5;
  if (!std::isnan(APlace) && (APlace < is->video_span_start - kStartSlack || APlace >= is->video_span_end)) return;
  is->sound_waits_until = WallClock() + kNoSyncThreshold;
}

void AnchorAudioClock(TVideoState* is, double APlace) {
  if (is->audio_stream < 0) return;
  sdl::SDL_LockAudio();
  is->audio_clock = APlace;
  is->audio_clock_anchored = true;
  is->audio_silence_until = std::numeric_limits<double>::quiet_NaN();
  is->audio_buf_size = 0;
  is->audio_buf_index = 0;
  PublishAudioClock(is);
  sdl::SDL_UnlockAudio();
}

void SDLCALL SDLAudioCallback(void* AOpaque, Uint8* AStream, int ALen) {
  auto* is = static_cast<TVideoState*>(AOpaque);
  TCustomPlayer* player = is->Owner;
  player->Faudio_callback_time = ff::av_gettime();
  while (ALen > 0) {
    if (is->audio_buf_index >= static_cast<int>(is->audio_buf_size)) {
      int size = DecodeAudioFrame(is);
      if (is->audioq.Aborted()) return;
      is->audio_buf_silent = size < 0;
      if (size < 0) {
        is->audio_buf = is->audio_buf1;
        std::memset(is->audio_buf1, 0, 1024);
        is->audio_buf_size = 1024;
      } else {
        auto* samples = reinterpret_cast<std::int16_t*>(is->audio_buf);
        if (is->show_audio) UpdateSampleArray(is, samples, size);
        is->audio_buf_size = static_cast<unsigned>(SyncAudioSamples(is, samples, size));
      }
      is->audio_buf_index = 0;
    }
    int n = std::min(static_cast<int>(is->audio_buf_size) - is->audio_buf_index, ALen);
    if (player->Mute())
      std::memset(AStream, 0, n);
    else
      sdl::SDL_MixAudio(AStream, is->audio_buf + is->audio_buf_index, n, player->AudioVolume());
    ALen -= n;
    AStream += n;
    is->audio_buf_index = is->audio_buf_index + n;
    PublishAudioClock(is);
  }
}
