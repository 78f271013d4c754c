// Clocks, audio synchronisation and the refresh pacing thread.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

// Monotonic: the player's times on it are only compared with each other, never with the time of day,
// so a step of the system clock moves no picture.
double WallClock() { return static_cast<double>(ff::av_gettime_relative()) / 1000000.0; }

double AudioClockOfBuffer(TVideoState* is) {
  double bytesPerSecond = is->audio_st != nullptr ? 2.0 * is->audio_freq * is->audio_channels : 0;
  double pts = is->audio_clock;
  // Silence played while nothing is decoded (paused, or no packet yet) holds the clock where it is.
  if (bytesPerSecond > 0 && !is->audio_buf_silent) {
    int pending = static_cast<int>(is->audio_buf_size) - is->audio_buf_index;
    if (pending > 0) pts -= pending / bytesPerSecond;
  }
  // While the sound before the place of a seek is left out (decoded from where the demuxer landed, and
  // dropped), the sound stands at that place: not at the sound decoded and dropped so far.
  if (pts < is->audio_skip_until && LeftOutBeforeSeekPlace(is, pts)) pts = is->audio_skip_until;
  return pts;
}

bool FromSeekLanding(const TVideoState* is, double ATime) {
  constexpr double kLandingSlack = 1.0;  // streams interleave this far around the pictures' landing
  return ATime >= is->seek_video_landing - kLandingSlack;  // NaN: none known, compares false
}

bool LeftOutBeforeSeekPlace(TVideoState* is, double ATime) {
  const double skip = is->audio_skip_until;  // NaN compares false
  if (!is->audio_clock_known || !(ATime <= skip)) return false;
  // Further back than the no-sync threshold: only sound from where the seek landed the pictures on
  // (their key frame may lie long before the place); sound further off than that is no seek's doing
  // but time stamps that do not match, which the sync ignores too.
  return skip - ATime < kNoSyncThreshold || FromSeekLanding(is, ATime);
}

void PublishAudioClock(TVideoState* is) { is->audio_clock_published = AudioClockOfBuffer(is); }

double GetAudioClock(TVideoState* is) { return is->audio_clock_published; }

double GetVideoClock(TVideoState* is) {
  if (is->paused) return is->video_current_pts;
  double drift = is->video_current_pts_drift;
  if (drift != 0) return WallClock() + drift;
  return static_cast<double>(is->StartTime) / 1000000.0;
}

double GetVideoPosition(TVideoState* is) {
  // The next picture first: once it is shown (which releases it from the queue) the clock stands at its
  // time or later, so a clock read after it never lies below it.
  const double next = NextPictureTime(is);
  return std::min(GetVideoClock(is), next);
}

double GetExternalClock(TVideoState* is) {
  return is->external_clock + static_cast<double>(ff::av_gettime() - is->external_clock_time) * 0.000001;
}

bool AheadWithinTheFile(const TVideoState* is, double ATime, double ALead) {
  if (ALead < kNoSyncThreshold) return true;
  return PlayLength(is) > 0 && ATime <= static_cast<double>(is->StartTime + PlayLength(is)) / 1000000.0;
}

bool PicturesFollowOtherClock(const TVideoState* is) {
  return (is->av_sync_type == AV_SYNC_AUDIO_MASTER && is->audio_st != nullptr) ||
         is->av_sync_type == AV_SYNC_EXTERNAL_CLOCK;
}

double GetMasterClock(TVideoState* is) {
  switch (is->av_sync_type) {
    case AV_SYNC_VIDEO_MASTER:
      return is->video_st != nullptr ? GetVideoClock(is) : GetAudioClock(is);
    case AV_SYNC_AUDIO_MASTER:
      return is->audio_st != nullptr ? GetAudioClock(is) : GetVideoClock(is);
    default:
      return GetExternalClock(is);
  }
}

int SyncAudioSamples(TVideoState* is, std::int16_t* ASamples, int ASize) {
  const int n = 2 * is->audio_channels;
  if (n <= 0) return ASize;
  if (!((is->av_sync_type == AV_SYNC_VIDEO_MASTER && is->video_st != nullptr) ||
        is->av_sync_type == AV_SYNC_EXTERNAL_CLOCK))
    return ASize;
  double master = GetMasterClock(is);
  // On the audio thread, right after the frame was decoded: its end counts as reached.
  double diff = AudioClockOfBuffer(is) - master;
  if (diff >= 10.0) {
    is->audio_diff_avg_count = 0;
    is->audio_diff_cum = 0;
    return ASize;
  }
  is->audio_diff_cum = diff + is->audio_diff_avg_coef * is->audio_diff_cum;
  if (is->audio_diff_avg_count < 20) {
    is->audio_diff_avg_count++;
    return ASize;
  }
  double avg = is->audio_diff_cum * (1.0 - is->audio_diff_avg_coef);
  if (std::fabs(avg) < is->audio_diff_threshold) return ASize;
  int wanted = ASize + static_cast<int>(RoundEven(diff * is->audio_freq)) * n;
  int frames = ASize / n;
  int minSize = (frames * 90 / 100) * n;
  int maxSize = (frames * 110 / 100) * n;
  if (wanted < minSize)
    wanted = minSize;
  else if (wanted > maxSize)
    wanted = maxSize;
  // The buffer holds AUDIO_BUF_SIZE bytes: never write past it.
  if (wanted > AUDIO_BUF_SIZE) wanted = AUDIO_BUF_SIZE - AUDIO_BUF_SIZE % n;
  if (wanted < ASize) return wanted;
  if (wanted > ASize) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(ASamples);
    const std::uint8_t* last = bytes + ASize - n;
    for (int pos = ASize; pos + n <= wanted; pos += n) std::memcpy(bytes + pos, last, n);
    return wanted;
  }
  return ASize;
}

int RefreshThread(void* AArg) {
  auto* is = static_cast<TVideoState*>(AArg);
  while (is->abort_request != 1) {
    if (is->refresh != 1) {
      is->refresh = 1;
      SDL_Event event{};
      event.type = FF_REFRESH_EVENT;
      event.user.data1 = is;
      sdl::SDL_PushEvent(&event);
    }
    int ms = (is->audio_st != nullptr && is->show_audio != 0) ? is->Owner->rdftspeed : 5;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  return 0;
}
