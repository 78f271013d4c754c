// The picture queue: two slots with an SDL overlay each, filled by the video thread (QueuePicture) and
// shown by the play thread (RefreshVideo), which also drops late pictures and reports the position.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

namespace {

constexpr double kSyncThreshold = 0.01;
constexpr double kFarAhead = 0.5;

// Frame skipping: the video thread queues one in skip_frames of the decoded pictures while playing
// (VideoThread.cpp), so that fewer pictures cost their conversion, frame hook and copy until the screen
// is back on its clock. It follows the need, judged as each picture reaches the queue while playing:
// - a picture that comes after its time raises it by 5 %;
// - a picture in time lowers it by 5 % (not below 0.95), as does a full queue; one that comes more than
//   the spacing of the queued pictures before its time (the video thread is well ahead: whatever made
//   the pictures late has gone) lowers it by 10 %;
// - after a flush (a seek, the start) the pictures decoded from the key frame before the new place
//   come late and catch up on the clock: they leave skipping as it is for as long as they catch up
//   (come no more than kCatchUpSlack later than the least late of them);
// - a late head that the refresh drops for a newer picture raises it too, when it reached the queue in
//   time (the screen, not the pictures, fell behind).
// Pictures that last kLongPicture (0.2 s) or more, and the still picture, are never skipped: each of
// them is too long a share of the file to leave out (VideoThread.cpp).
// Skipping sheds only what comes after decoding: where getting the decoded pictures alone takes longer
// than the pictures last (decoding or reading too slow), no skipping makes them come in time, so it is
// not raised then (raised, it would grow without end and leave hardly a picture): the pictures show as
// they come, falling ever further behind the sound (or the wall clock), which goes on.
constexpr double kCatchUpSlack = 0.25;

void RaiseSkipFrames(TVideoState* is) {
  if (is->decoding_keeps_up) is->skip_frames = is->skip_frames * 1.05;
}

void LowerSkipFrames(TVideoState* is, double AFactor = 0.95) {
  is->skip_frames = std::max(0.95, is->skip_frames * AFactor);
}

// A picture reached the queue ALateness seconds after its time (negative: before it) on the clock the
// pictures follow, ASpacing seconds after the picture queued before it.
void FollowTheNeed(TVideoState* is, double ALateness, double ASpacing) {
  if (!PlaysOn(is)) return;
  double& catchUpFrom = is->frame_catch_up_from;
  if (!std::isnan(catchUpFrom)) {
    if (ALateness > 0 && ALateness < catchUpFrom + kCatchUpSlack) {
      catchUpFrom = std::min(catchUpFrom, ALateness);
      return;
    }
    // In time, or falling behind again: the catching up is over.
    catchUpFrom = std::numeric_limits<double>::quiet_NaN();
  }
  if (ALateness <= -ASpacing)
    LowerSkipFrames(is, 0.9);
  else if (ALateness <= 0)
    LowerSkipFrames(is);
  else
    RaiseSkipFrames(is);
}

// A file opened paused reports its pause here, on the play thread, once it holds on its first picture
// (or on none: a file without pictures at once, pictures that cannot be shown when they end), after the
// play state and a position: reported by another thread it could come before the play state, or be
// merged with it in the event ring.
void ReportOpenPause(TVideoState* is) {
  const int state = is->open_paused;
  if (state == 2 || (state == 1 && is->video_st == nullptr))
    if (is->open_paused.exchange(0) != 0) is->Owner->SetPlayState(psPause);
}

void ReleaseHead(TVideoState* is) {
  sdl::SDL_mutexP(is->pictq_mutex);
  is->pictq_rindex = (is->pictq_rindex + 1) % VIDEO_PICTURE_QUEUE_SIZE;
  is->pictq_size--;
  sdl::SDL_CondSignal(is->pictq_cond);
  sdl::SDL_mutexV(is->pictq_mutex);
}

// Whether the slot's overlay can take a w x h picture of AFrame (YUV 4:2:0).
bool OverlayHolds(const TQueuedPicture& AVp, const AVFrame* AFrame, int AWidth, int AHeight) {
  const SDL_Overlay* overlay = AVp.Overlay;
  return overlay != nullptr && AWidth > 0 && AHeight > 0 && AFrame->format == AV_PIX_FMT_YUV420P &&
         AVp.Width == AWidth && AVp.Height == AHeight && overlay->w >= AWidth && overlay->h >= AHeight &&
         overlay->planes >= 3 && overlay->pitches[0] >= AWidth && overlay->pitches[1] >= AWidth / 2 &&
         overlay->pitches[2] >= AWidth / 2;
}

}  // namespace

bool PlaysOn(const TVideoState* is) { return !is->paused && !is->Owner->Fstep; }

double ComputeTargetTime(TVideoState* is, double APTS, bool& ALate, bool& ADueOnClock) {
  ADueOnClock = false;
  const bool firstSinceFlush = is->frame_last_pts == static_cast<double>(AV_NOPTS_VALUE);
  double delay = APTS - is->frame_last_pts;
  if (!(delay > 0 && delay < kLongestPicture))
    delay = is->frame_last_delay;
  else
    is->frame_last_delay = delay;
  const double spacing = delay;
  is->frame_last_pts = APTS;
  const bool followsOtherClock = PicturesFollowOtherClock(is);
  const double master = followsOtherClock ? GetMasterClock(is) : 0;
  if (followsOtherClock) {
    double diff = GetVideoClock(is) - master;
    double thr = delay > kSyncThreshold ? delay : kSyncThreshold;
    if (std::fabs(diff) < kNoSyncThreshold) {
      if (diff <= -thr)
        delay = 0;
      else if (diff >= thr)
        delay = 2 * delay;
    }
  }
  double timer = is->frame_timer + delay;
  const double now = WallClock();
  // A picture far ahead of the clock it follows (pictures that start after the sound, the sound's
  // clock at a place before them) waits for its time on that clock, rather than coming at twice its
  // spacing until the clocks meet. "Far": more than two spacings (the queue's own lead) and
  // kFarAhead; at a place of the file's (AheadWithinTheFile: pictures that start long after the sound
  // played at once, that far ahead of it). Not the first picture after a flush: it is shown as it
  // comes, and waits on the screen for the next one's time.
  if (followsOtherClock && !firstSinceFlush) {
    const double lead = APTS - master;
    const bool waits = AheadWithinTheFile(is, APTS, lead);
    if (lead > 2 * spacing + kFarAhead && waits) {
      timer = std::max(timer, now + lead);
      ADueOnClock = true;
    }
    // While no picture of the new place has been shown, the video clock is the old place's; and a
    // picture after a long one (a slide) would be synchronised only seconds off the clock (the sync's
    // threshold is a picture's time: the slide after a seek into the middle of a slide came that much
    // late, and the end with it). Such a picture is timed on the clock it follows alone, due when that
    // clock reaches it.
    if ((!is->shown_since_flush || spacing >= kLongPicture) && waits) {
      timer = now + std::max(0.0, lead);
      ADueOnClock = lead > 0;
    }
  }
  // How late the picture comes: where the pictures follow another clock (the sound's), by that clock;
  // else by their own schedule on the wall clock, the frame timer.
  const double lateness = followsOtherClock ? master - APTS : now - timer;
  const bool playing = PlaysOn(is);
  FollowTheNeed(is, lateness, spacing);
  ALate = lateness > 0;
  if (timer < now) {
    // Where the pictures follow another clock, the delay above keeps them with it, and a late picture
    // is due as it comes. Without one the frame timer is the pictures' own schedule: while playing it
    // keeps a picture's lateness (a stall, pictures that cost more than their time), and the refresh
    // drops and the video thread skips pictures until the screen is back on it. The first picture
    // after a flush starts the schedule, and so does a picture that comes the no-sync threshold or
    // more behind it (a long stall of the input, a machine that slept): that much is not made up. A
    // picture queued while the player holds (a paused open, a paused seek, a step) has no schedule to
    // keep, so that a pause never carries its lateness into the play that follows.
    if (followsOtherClock || firstSinceFlush || !playing || now - timer >= kNoSyncThreshold) timer = now;
  }
  is->frame_timer = timer;
  return timer;
}

int QueuePicture(TVideoState* is, AVFrame* AFrame, double APTS, std::int64_t APos) {
  TCustomPlayer* player = is->Owner;
  sdl::SDL_mutexP(is->pictq_mutex);
  const bool firstSinceFlush = std::isnan(is->pictq_last_pts);
  is->pictq_last_pts = APTS;
  if (is->pictq_size >= VIDEO_PICTURE_QUEUE_SIZE && is->refresh != 1) LowerSkipFrames(is);
  while (is->pictq_size >= VIDEO_PICTURE_QUEUE_SIZE && !is->videoq.Aborted())
    sdl::SDL_CondWait(is->pictq_cond, is->pictq_mutex);
  bool aborted = is->videoq.Aborted();
  TQueuedPicture& vp = is->pictq[is->pictq_windex];
  sdl::SDL_mutexV(is->pictq_mutex);
  if (aborted) return -1;

  int w = AFrame->width & ~1, h = AFrame->height & ~1;
  if (vp.Overlay == nullptr || vp.Width != w || vp.Height != h) {
    sdl::SDL_mutexP(is->pictq_mutex);
    vp.Allocated = 0;
    vp.WantedWidth = w;
    vp.WantedHeight = h;
    sdl::SDL_mutexV(is->pictq_mutex);
    SDL_Event event{};
    event.type = FF_ALLOC_EVENT;
    event.user.data1 = is;
    sdl::SDL_PushEvent(&event);
    sdl::SDL_mutexP(is->pictq_mutex);
    while (!vp.Allocated && !is->videoq.Aborted()) sdl::SDL_CondWait(is->pictq_cond, is->pictq_mutex);
    aborted = is->videoq.Aborted();
    sdl::SDL_mutexV(is->pictq_mutex);
    if (aborted) return -1;
  }
  // A picture the overlay cannot hold (none was made, or not of its size) is dropped, never copied.
  if (!OverlayHolds(vp, AFrame, w, h)) return 0;
  vp.SampleAspect = AFrame->sample_aspect_ratio;

  // Not queued yet, the slot is read by nobody else (see TQueuedPicture): it is counted in pictq_size
  // only once the picture and its time are complete.
  sdl::SDL_LockYUVOverlay(vp.Overlay);
  std::uint8_t* data[4] = {vp.Overlay->pixels[0], vp.Overlay->pixels[2], vp.Overlay->pixels[1], nullptr};
  int linesize[4] = {vp.Overlay->pitches[0], vp.Overlay->pitches[2], vp.Overlay->pitches[1], 0};
  const std::uint8_t* src[4] = {AFrame->data[0], AFrame->data[1], AFrame->data[2], nullptr};
  int srcLinesize[4] = {AFrame->linesize[0], AFrame->linesize[1], AFrame->linesize[2], 0};
  if (player->VerticalFlip) {
    src[0] += static_cast<std::ptrdiff_t>(srcLinesize[0]) * (h - 1);
    srcLinesize[0] = -srcLinesize[0];
    for (int p = 1; p < 3; ++p) {
      src[p] += static_cast<std::ptrdiff_t>(srcLinesize[p]) * (h / 2 - 1);
      srcLinesize[p] = -srcLinesize[p];
    }
  }
  ff::av_image_copy(data, linesize, src, srcLinesize, AV_PIX_FMT_YUV420P, w, h);
  player->DoHook(AFrame, data, linesize, w, h, APTS);
  sdl::SDL_UnlockYUVOverlay(vp.Overlay);

  vp.PTS = APTS;
  vp.BytePos = APos;
  // Timed under pictq_mutex: a play after a pause moves the frame timer and the queued pictures' times
  // on together (StreamTogglePause).
  sdl::SDL_mutexP(is->pictq_mutex);
  // Where the pictures follow no other clock, the first picture of a seek whose place lies within it (a
  // slide, the place in its middle; video_clock: the picture's end) is put up for the place: the
  // playback stands there, not at the picture's own time seconds before, and the pictures after it are
  // timed from there. (Where they follow the sound, its clock stands at the place.)
  const double seekPlace = is->audio_skip_until;  // NaN after a seek by bytes
  const bool forThePlace = is->seek_done && is->seek_flushed && !PicturesFollowOtherClock(is) && APTS < seekPlace &&
                           seekPlace < is->video_clock;
  // Likewise the first picture of a playback from the input's start, where it comes a little after the
  // start (the input's sound, not played, starts first: an encoder's priming): the playback stands at
  // the start, as it does where the sound plays, and the pictures are timed from there.
  const double start = static_cast<double>(is->StartTime) / 1000000.0;
  const bool forTheStart = firstSinceFlush && is->plays_from_the_start && !PicturesFollowOtherClock(is) &&
                           APTS > start && APTS < start + kStreamStartSlack;
  vp.Place = forThePlace ? seekPlace : forTheStart ? start : APTS;
  is->pictq_last_pts = vp.Place;
  bool late = false, dueOnClock = false;
  vp.TargetTime = ComputeTargetTime(is, vp.Place, late, dueOnClock);
  vp.QueuedLate = late;
  vp.DueOnClock = dueOnClock;
  vp.ForPause = !PlaysOn(is) && (is->open_paused == 1 || (is->seek_done && is->seek_flushed));
  is->pictq_windex = (is->pictq_windex + 1) % VIDEO_PICTURE_QUEUE_SIZE;
  is->pictq_size++;
  sdl::SDL_mutexV(is->pictq_mutex);
  return 0;
}

double NextPictureTime(TVideoState* is) {
  sdl::SDL_mutexP(is->pictq_mutex);
  double next = std::numeric_limits<double>::infinity();
  if (is->pictq_size > 0)
    next = is->pictq[is->pictq_rindex].Place;
  else if (!is->video_pictures_ended && !std::isnan(is->pictq_last_pts))
    next = is->pictq_last_pts;
  sdl::SDL_mutexV(is->pictq_mutex);
  return next;
}

bool PicturesShownToTheEnd(TVideoState* is) {
  sdl::SDL_mutexP(is->pictq_mutex);
  const bool queueDone = is->video_pictures_ended && is->pictq_size == 0;
  const double lastPts = is->pictq_last_pts;
  sdl::SDL_mutexV(is->pictq_mutex);
  if (!queueDone) return false;
  // With no picture queued since the flush, or none ever shown, there is nothing to wait for; nor for a
  // still picture shown with sound that leads (it stands as long as the sound plays).
  if (std::isnan(lastPts) || is->video_current_pts_drift == 0) return true;
  if (is->video_is_still && PicturesFollowOtherClock(is)) return true;
  // video_clock: the end of the last picture queued (the video thread has given its last one), its time
  // and duration; where the file's length is known, no later than that length (or the picture's own
  // time), so that a wrong, long duration does not hold the end.
  double end = is->video_clock;
  if (PlayLength(is) > 0)
    end = std::min(end, std::max(static_cast<double>(is->StartTime + PlayLength(is)) / 1000000.0, lastPts));
  // On the clock the pictures follow: the sound's, where they follow it (a picture shown late for a
  // seek's place, far into its time, has lasted its time once the sound is at its end).
  return (PicturesFollowOtherClock(is) ? GetMasterClock(is) : GetVideoClock(is)) >= end;
}

void AllocPicture(TVideoState* is) {
  TCustomPlayer* player = is->Owner;
  sdl::SDL_mutexP(is->pictq_mutex);
  TQueuedPicture& vp = is->pictq[is->pictq_windex];
  SDL_Overlay* old = vp.Overlay;
  vp.Overlay = nullptr;
  // Sized for the picture that waits for it: the filters' output of that very picture.
  vp.Width = vp.WantedWidth;
  vp.Height = vp.WantedHeight;
  vp.PixFmt = is->out_format;
  const int width = vp.Width, height = vp.Height;
  sdl::SDL_mutexV(is->pictq_mutex);
  // The overlays are freed and made outside pictq_mutex (display calls; see PlayerState.h). The slot
  // is not queued: nobody else reads it, and the video thread waits for Allocated meanwhile.
  if (old != nullptr) sdl::SDL_FreeYUVOverlay(old);
  SDL_Overlay* made = nullptr;
  if (player->Fscreen != nullptr && width > 0 && height > 0)
    made = sdl::SDL_CreateYUVOverlay(width, height, SDL_YV12_OVERLAY, player->Fscreen);
  sdl::SDL_mutexP(is->pictq_mutex);
  vp.Overlay = made;
  vp.Allocated = 1;
  sdl::SDL_CondSignal(is->pictq_cond);
  sdl::SDL_mutexV(is->pictq_mutex);
}

namespace {

// Seconds the clock the pictures follow has not moved for, to be taken for standing (the sound has
// ended or stopped): a sound device takes sound many times a second, on a busy machine too.
constexpr double kClockStands = 1.0;

// Whether the head of the queue AVp is due at ANow (wall clock). A picture timed ahead on the clock the
// pictures follow is due when that clock reaches it, however much slower or faster than the wall clock
// that runs (the dummy device on a busy machine runs a few per cent slow: a picture 12 s ahead came
// 0.2 s early by the estimate). Only should that clock stand is it due at the wall clock's estimate
// (TargetTime), once the clock has stood for kClockStands. Play thread.
bool HeadIsDue(TVideoState* is, const TQueuedPicture& AVp, double ANow) {
  if (!AVp.DueOnClock || !PicturesFollowOtherClock(is)) return ANow >= AVp.TargetTime;
  const double clock = GetMasterClock(is);
  if (clock >= AVp.PTS) return true;
  if (clock != is->followed_clock_seen) {
    is->followed_clock_seen = clock;
    is->followed_clock_moved_at = ANow;
  }
  return ANow >= AVp.TargetTime && ANow - is->followed_clock_moved_at >= kClockStands;
}

// The head of the queue (shown now) becomes the picture the video clock stands at, from its place.
void MakeHeadCurrent(TVideoState* is, const TQueuedPicture& AVp, double ANow) {
  is->video_current_pts = AVp.Place.load();
  is->video_current_pts_drift = AVp.Place - ANow;
  is->shown_since_flush = true;
  is->video_current_pos = AVp.BytePos;
}

// Subtitles: drops what the stream change or the picture's time (video_current_pts) has expired.
void ExpireSubtitles(TVideoState* is) {
  if (is->subtitle_st == nullptr) return;
  sdl::SDL_mutexP(is->subpq_mutex);
  if (is->subtitle_stream_changed) {
    while (is->subpq_size > 0) {
      FreeSubtitleEntry(is->subpq[is->subpq_rindex]);
      is->subpq_rindex = (is->subpq_rindex + 1) % SUBPICTURE_QUEUE_SIZE;
      is->subpq_size--;
    }
    is->subtitle_stream_changed = 0;
    sdl::SDL_CondSignal(is->subpq_cond);
  } else if (is->subpq_size > 0) {
    TSubPicture& sp = is->subpq[is->subpq_rindex];
    bool expired = is->video_current_pts > sp.pts + sp.sub.end_display_time / 1000.0;
    if (!expired && is->subpq_size > 1) {
      TSubPicture& sp2 = is->subpq[(is->subpq_rindex + 1) % SUBPICTURE_QUEUE_SIZE];
      expired = is->video_current_pts > sp2.pts + sp2.sub.start_display_time / 1000.0;
    }
    if (expired) {
      FreeSubtitleEntry(sp);
      is->subpq_rindex = (is->subpq_rindex + 1) % SUBPICTURE_QUEUE_SIZE;
      is->subpq_size--;
      sdl::SDL_CondSignal(is->subpq_cond);
    }
  }
  sdl::SDL_mutexV(is->subpq_mutex);
}

// A step (see step_req): the head of the queue is shown at once, whenever it is due, and the playback
// stays paused. The sound and the position stand at it, and the pictures queued behind it are timed from
// it (a play goes on from the step's picture) and held while paused.
void ShowStep(TVideoState* is, TQueuedPicture& AVp, double ANow) {
  const double pts = AVp.PTS;
  MakeHeadCurrent(is, AVp, ANow);
  ExpireSubtitles(is);
  ShowQueuedPicture(is);
  DisplayVideo(is);
  sdl::SDL_mutexP(is->pictq_mutex);
  for (int i = 1; i < is->pictq_size; ++i) {
    TQueuedPicture& behind = is->pictq[(is->pictq_rindex + i) % VIDEO_PICTURE_QUEUE_SIZE];
    behind.TargetTime = ANow + std::max(0.0, behind.PTS - pts);
  }
  is->frame_timer = ANow + (is->frame_last_pts >= pts ? is->frame_last_pts - pts : 0.0);
  is->pause_drain_until = ANow;
  if (is->step_req > 0) is->step_req--;  // a pause or a play may have ended the steps meanwhile
  const unsigned seek = is->seek_serial;
  sdl::SDL_mutexV(is->pictq_mutex);
  ReleaseHead(is);
  if (is->audio_stream >= 0 && PicturesFollowOtherClock(is)) PutSoundAtPlace(is, pts, seek);
}

}  // namespace

void MoveScheduleOnLocked(TVideoState* is, double ASeconds) {
  is->frame_timer = is->frame_timer + ASeconds;
  for (int i = 0; i < is->pictq_size; ++i) {
    TQueuedPicture& vp = is->pictq[(is->pictq_rindex + i) % VIDEO_PICTURE_QUEUE_SIZE];
    vp.TargetTime = vp.TargetTime + ASeconds;
  }
}

void RefreshVideo(TVideoState* is, bool AAdvance) {
  TCustomPlayer* player = is->Owner;
  if (is->video_st == nullptr) {
    if (is->audio_st != nullptr) {
      DisplayVideo(is);
      player->UpdatePosition();
    }
    ReportOpenPause(is);
    return;
  }
  bool dropped = false;
  // No picture shown since the last flush: the one shown now starts the video clock (MakeHeadCurrent).
  const bool clockStarts = !is->shown_since_flush;
  for (;;) {
    // Pictures from before a seek are dropped, and only those: the video thread sets seek_flushed (under
    // pictq_mutex) once it has flushed and the queue ran empty, so a picture queued while it is 0 is old.
    sdl::SDL_mutexP(is->pictq_mutex);
    int size = is->pictq_size;
    const bool dropForSeek = is->seek_done && !is->seek_flushed;
    const bool step = AAdvance && is->step_req > 0;
    sdl::SDL_mutexV(is->pictq_mutex);
    if (size == 0) {
      if (!AAdvance) DisplayVideo(is);
      break;
    }
    double now = WallClock();
    TQueuedPicture& vp = is->pictq[is->pictq_rindex];
    // Pictures from before a seek go at once, whenever they were due (pictures far apart may not be
    // due for seconds).
    if (dropForSeek) {
      ReleaseHead(is);
      dropped = true;
      continue;
    }
    if (step) {
      ShowStep(is, vp, now);
      break;
    }
    // Not due yet: the position goes on all the same (it may follow the sound).
    if (!HeadIsDue(is, vp, now)) break;
    // A pause lets the pictures queued before it come up as they fall due (the queue drains, a few
    // pictures), but holds one due well after it began (the next slide would come up during the pause,
    // seconds on): that one comes after the play, at its time moved on by the pause. The picture a
    // paused open or a paused seek decoded comes up.
    if (is->paused && !vp.ForPause && vp.TargetTime > is->pause_drain_until) break;
    MakeHeadCurrent(is, vp, now);
    double next;
    if (size > 1) {
      next = is->pictq[(is->pictq_rindex + 1) % VIDEO_PICTURE_QUEUE_SIZE].TargetTime;
      // Target times never decrease; a later flush may have zeroed the other slot's time.
      if (next < vp.TargetTime) next = vp.TargetTime;
    } else {
      next = vp.TargetTime + is->video_clock - vp.PTS;
    }
    // A late picture is dropped only for the newer one queued behind it; the picture the queue holds
    // last is shown however late it is (paused or playing), so that pictures that all come late still
    // show. A picture that reached the queue in time and is dropped while playing (the screen fell
    // behind the pictures) raises frame skipping. Pictures from before a seek are all dropped.
    const bool late = player->framedrop != 0 && now > next && is->IsDevice == 0;
    if (late && size > 1) {
      if (PlaysOn(is) && !vp.QueuedLate) RaiseSkipFrames(is);
      ReleaseHead(is);
      dropped = true;
      continue;
    }
    // Without another clock to follow, the pictures' schedule starts from the first picture since a
    // flush as it is put up, as the video clock does: where the refresh comes to it late (a busy
    // machine), the pictures after it move on by as much (the next slide came that much early, and the
    // position leapt on with it).
    if (clockStarts && PlaysOn(is) && !PicturesFollowOtherClock(is) && now > vp.TargetTime) {
      sdl::SDL_mutexP(is->pictq_mutex);
      MoveScheduleOnLocked(is, now - vp.TargetTime);
      sdl::SDL_mutexV(is->pictq_mutex);
    }
    ExpireSubtitles(is);
    ShowQueuedPicture(is);
    DisplayVideo(is);
    if (AAdvance) ReleaseHead(is);
    break;
  }
  if (!dropped) player->UpdatePosition();
  ReportOpenPause(is);
}
