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

// Sound that begins this much or more after the place the playback starts from is preceded by silence
// on a running clock (see audio_clock_anchored); a smaller gap is no more than the usual offset of a
// stream's first packet, and the clock takes the sound's time as it comes.
constexpr double kLeadingGapFill = 0.1;
constexpr int kSilencePiece = 1024;  // bytes of silence handed out at a time, at most

// Sound left out before a seek's place (decoded from where the seek landed the pictures, which may be
// minutes back) is dropped a bounded share at a time: packets that end more than kSkipPrime seconds
// before the place are dropped without being decoded (the decoder starts again on the last stretch
// before the place, which primes it), and one callback drops at most kSkipPerCallback seconds of sound,
// then plays silence (the sound's clock stands at the place meanwhile), so that no callback holds the
// audio lock, which a stop waits for, for long.
constexpr double kSkipPrime = 1.0;
constexpr double kSkipPerCallback = 10.0;

// Whether the sound at AStart seconds, AGap seconds after the sound before it ends (or, with AFirst,
// after the place the playback starts from), is preceded by silence on the running clock, so that the
// pictures and the position go on at the sound's pace meanwhile: a gap larger than the usual offset of a
// stream's first packet (AFirst: a file whose sound starts after its pictures, a seek to before the
// sound's start) or than a packet or two of ALength seconds (a hole in the sound, a recording's
// drop-out), at a place of the file's (AheadWithinTheFile; further off is a jump of the time stamps).
bool SilenceBefore(const TVideoState* is, double AStart, double AGap, bool AFirst, double ALength) {
  const double least = AFirst ? kLeadingGapFill : std::max(kLeadingGapFill, 2 * ALength);
  return AGap >= least && AheadWithinTheFile(is, AStart, AGap);
}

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

// Whether the packet (its time known) lies wholly in the sound left out before a seek's place, far
// enough before the place to be dropped without being decoded (see kSkipPrime); ASeconds: its length.
// A packet of no told length counts as ending where it starts (a parser's first piece after a seek,
// the stream's bytes before the first frame it found, is such a packet: decoded, it is an error).
bool LeftOutUnread(TVideoState* is, const AVPacket* APkt, double& ASeconds) {
  ASeconds = APkt->duration > 0 ? static_cast<double>(APkt->duration) * av_q2d(is->audio_st.load()->time_base) : 0.0;
  const double end = PacketSeconds(is, APkt->pts) + ASeconds;
  return end <= is->audio_skip_until - kSkipPrime && LeftOutBeforeSeekPlace(is, end);
}

// Counts ASeconds of sound left out against the present callback's share; true while some is left.
bool SpendSkipBudget(TVideoState* is, double ASeconds) {
  is->audio_skip_budget -= ASeconds;
  return is->audio_skip_budget > 0;
}

// Bytes of decoded sound (or of silence on the sound's running clock) now at audio_buf, or -1 when
// nothing can be had without waiting (or the present callback has dropped its share of left-out sound).
int DecodeAudioFrame(TVideoState* is) {
  TCustomPlayer* player = is->Owner;
  AVCodecContext* ctx = is->audio_ctx;
  if (SoundWaitsForPicture(is) || is->audio_skip_budget <= 0) return -1;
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
      const double seconds = static_cast<double>(dataSize) / (2.0 * is->audio_channels * is->audio_freq.load());
      is->audio_clock = is->audio_clock + seconds;
      // Sound that ends before the position of the last seek is left out.
      if (is->audio_clock <= is->audio_skip_until && LeftOutBeforeSeekPlace(is, is->audio_clock)) {
        if (!SpendSkipBudget(is, seconds)) return -1;
        continue;
      }
      is->audio_buf = is->audio_buf2;
      return dataSize;
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
      DefaultLogger()->Log(player, llInfo, "avcodec_decode_audio2() failed");
    if (is->paused || is->audioq.Aborted()) return -1;
    ff::av_packet_unref(is->audio_pkt);
    if (PacketQueueGet(is->audioq, is->audio_pkt, false) <= 0) {
      // The sound is over at this place (its queue is empty and the input ended, or the reading has
      // passed the sound's end: the read-ahead may be full of pictures, far from the input's end) while
      // pictures go on: its clock runs on through silence for them, so that they keep their pace and the
      // end comes after the last one. The clock is anchored meanwhile: sound that comes again after all
      // (a gap longer than the streams interleave) comes at its time, after silence up to it.
      if ((is->input_ended || is->read_past_sound_end) && PicturesOutlastTheSound(is)) {
        is->audio_clock_anchored = true;
        // After a seek past the sound's end the silence runs from the seek's place, not from the end of
        // the sound left out before it (the demuxer landed the sound on its last packets before the
        // place), as silence before a seek's place is left out with the sound there.
        if (is->audio_clock < is->audio_skip_until && LeftOutBeforeSeekPlace(is, is->audio_clock))
          is->audio_clock = is->audio_skip_until.load();
        return RunningSilence(is, std::numeric_limits<double>::infinity());
      }
      // The same before the sound of the place, while no sound can be read before the pictures: the
      // clock stays anchored, so that the sound, once read, comes at its time.
      if (is->audio_clock_anchored && is->sound_held_up) return RunningSilence(is, std::numeric_limits<double>::infinity());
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
      const bool first = is->audio_clock_anchored;
      const double gap = first || is->audio_clock_known ? start - is->audio_clock : 0;
      const double length = is->audio_pkt->duration > 0 ? static_cast<double>(is->audio_pkt->duration) * av_q2d(is->audio_st.load()->time_base) : 0;
      is->audio_clock_anchored = false;
      // The sound begins later than the place, or goes on after a hole: silence first, on the running
      // clock. Silence before a seek's place is left out as the sound there is: it runs from the place.
      if (SilenceBefore(is, start, gap, first, length)) {
        if (is->audio_clock < is->audio_skip_until && LeftOutBeforeSeekPlace(is, is->audio_clock))
          is->audio_clock = is->audio_skip_until.load();
        is->audio_silence_until = start;
      } else {
        is->audio_clock = start;
      }
      is->audio_clock_known = true;
      double seconds = 0;
      if (std::isnan(is->audio_silence_until) && LeftOutUnread(is, is->audio_pkt, seconds)) {
        is->audio_clock = start + seconds;
        is->audio_skipped_unread = true;
        if (!SpendSkipBudget(is, seconds)) return -1;
        continue;
      }
    }
    // The decoder goes on after a stretch it was not given: it starts afresh.
    if (is->audio_skipped_unread) {
      ff::avcodec_flush_buffers(ctx);
      is->audio_skipped_unread = false;
    }
    int sent = ff::avcodec_send_packet(ctx, is->audio_pkt);
    if (sent < 0 && sent != AVERROR(EAGAIN)) DefaultLogger()->Log(player, llInfo, "avcodec_decode_audio2() failed");
    if (!std::isnan(is->audio_silence_until)) return RunningSilence(is, is->audio_silence_until);
  }
}

}  // namespace

void MakeSoundWaitForPicture(TVideoState* is, double APlace) {
  EndSoundWait(is);
  if (is->video_stream < 0 || is->audio_stream < 0 || is->video_is_still || is->video_decoding_stopped) return;
  // A place before the pictures' start (by more than the usual offset of a stream's first packet) or
  // at or after their end has no picture of its own to wait for.
  if (!std::isnan(APlace) && (APlace < is->video_span_start - kStreamStartSlack || APlace >= is->video_span_end))
    return;
  is->sound_waits_until = WallClock() + kNoSyncThreshold;
}

bool SoundWaitsForPicture(TVideoState* is) {
  double until = is->sound_waits_until;
  while (until > 0) {
    if (WallClock() < until) return true;
    // Its time ran out: over for everyone (a newer wait begun meanwhile stays, and is read again).
    if (is->sound_waits_until.compare_exchange_weak(until, 0.0)) return false;
  }
  return false;
}

void EndSoundWait(TVideoState* is) { is->sound_waits_until = 0; }

namespace {

// Under the audio lock: the sound's clock stands at APlace, with nothing decoded.
void AnchorLocked(TVideoState* is, double APlace) {
  is->audio_clock = APlace;
  is->audio_clock_anchored = true;
  is->audio_silence_until = std::numeric_limits<double>::quiet_NaN();
  is->audio_buf_size = 0;
  is->audio_buf_index = 0;
  PublishAudioClock(is);
}

// Runs AChange under the audio lock while the sound device is open (never while it is being closed).
template <class F>
void WithOpenSoundDevice(TVideoState* is, F AChange) {
  std::lock_guard<std::mutex> device(is->audio_device_lock);
  if (is->audio_stream < 0) return;
  sdl::SDL_LockAudio();
  AChange();
  sdl::SDL_UnlockAudio();
}

}  // namespace

void AnchorAudioClock(TVideoState* is, double APlace) {
  WithOpenSoundDevice(is, [&] { AnchorLocked(is, APlace); });
}

void PutSoundAtPlace(TVideoState* is, double APlace, unsigned ASeek) {
  // The read thread counts a seek before it anchors the clock at its place, under the audio lock too:
  // either this comes first and is overwritten, or it sees the newer seek.
  WithOpenSoundDevice(is, [&] {
    if (is->seek_serial != ASeek) return;
    is->audio_skip_until = APlace;
    AnchorLocked(is, APlace);
  });
}

void SDLCALL SDLAudioCallback(void* AOpaque, Uint8* AStream, int ALen) {
  auto* is = static_cast<TVideoState*>(AOpaque);
  TCustomPlayer* player = is->Owner;
  player->Faudio_callback_time = ff::av_gettime();
  is->audio_skip_budget = kSkipPerCallback;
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
