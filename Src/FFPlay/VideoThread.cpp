// The video decoding thread: decodes the packets of the video queue, passes the pictures through the
// filter graph (buffer source -> the upright turn of a display matrix -> the user's VideoFilters ->
// buffersink giving YUV420P) and hands them to the picture queue.
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "Src/FFPlay/LastPictureFetch.h"
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFUtils.h"
#include "Src/FFmpegLoader/SdlApi.h"

namespace {

// The graph is built for the decoder's first picture and built again when size or format change.
struct GraphInput {
  int Width = 0, Height = 0, Format = -1;
};

void FreeGraph(TVideoState* is) {
  ff::avfilter_graph_free(&is->graph);
  is->in_video_filter = nullptr;
  is->out_video_filter = nullptr;
}

bool ConfigureGraph(TVideoState* is, const AVFrame* AFrame) {
  TCustomPlayer* player = is->Owner;
  FreeGraph(is);
  is->graph = ff::avfilter_graph_alloc();
  if (is->graph == nullptr) return false;
  char flags[128];
  std::snprintf(flags, sizeof flags, "flags=%d", player->Fsws_flags);
  is->graph->scale_sws_opts = ff::av_strdup(flags);
  AVStream* st = is->video_st;
  AVRational sar = AFrame->sample_aspect_ratio;
  if (sar.num <= 0 || sar.den <= 0) sar = AVRational{0, 1};
  char args[256];
  std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", AFrame->width,
                AFrame->height, AFrame->format, st->time_base.num, st->time_base.den, sar.num, sar.den);
  AVFilterContext *src = nullptr, *sink = nullptr;
  if (ff::avfilter_graph_create_filter(&src, ff::avfilter_get_by_name("buffer"), "ffplay_input", args, nullptr,
                                       is->graph) < 0)
    return false;
  if (ff::avfilter_graph_create_filter(&sink, ff::avfilter_get_by_name("buffersink"), "ffplay_output", nullptr,
                                       nullptr, is->graph) < 0)
    return false;
  const int formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
  if (ff::av_opt_set_bin(sink, "pix_fmts", reinterpret_cast<const std::uint8_t*>(formats), sizeof(int),
                         AV_OPT_SEARCH_CHILDREN) < 0)
    return false;
  // Pictures stored turned (a display matrix) are shown upright: the turn comes before the user's filters.
  AVFilterContext* last = src;
  if (AppendUprightTurn(is->graph, UprightTurnOf(st), last) < 0) return false;
  const int ret = LinkThroughFilters(is->graph, last, sink, player->VideoFilters);
  if (ret < 0 || ff::avfilter_graph_config(is->graph, nullptr) < 0) return false;
  is->in_video_filter = src;
  is->out_video_filter = sink;
  is->out_width = ff::av_buffersink_get_w(sink);
  is->out_height = ff::av_buffersink_get_h(sink);
  is->out_format = ff::av_buffersink_get_format(sink);
  return true;
}

// How long the pictures last on screen, in seconds. A picture's own duration, where the demuxer gave
// one, comes first; else one picture at the stream's frame rate as the demuxer guessed it from the
// stream's times (never the codec's tick rate, which for MPEG-4 Part 2 is a thousand times the picture
// rate), with a repeated field adding half a picture; else the spacing of the last two pictures' times;
// else 1/25 s. A duration of kLongestPicture or more is taken as that: no picture holds the schedule or
// the end longer (and the end no longer than the file's length, PicturesShownToTheEnd). Video thread.
class TPictureDurations {
public:
  // The duration of AFrame (a filtered picture, times in the video stream's time base) at APts seconds
  // (NaN: no time of its own).
  double Of(TVideoState* is, const AVFrame* AFrame, double APts) {
    const double spacing = APts - FLastPts;
    if (!std::isnan(APts)) FLastPts = APts;
    double duration;
    if (AFrame->pkt_duration > 0)
      duration = static_cast<double>(AFrame->pkt_duration) * av_q2d(is->video_st.load()->time_base);
    else if (const double rate = RateDuration(is); rate > 0)
      duration = rate + AFrame->repeat_pict * rate * 0.5;
    else if (spacing > 0)
      duration = spacing;
    else
      duration = 1.0 / 25;
    FTypical = std::min(duration, kLongestPicture);
    return FTypical;
  }
  // The duration of the last picture, or before the first one that of a picture at the stream's rate.
  double Typical(TVideoState* is) {
    if (FTypical > 0) return FTypical;
    const double rate = RateDuration(is);
    return rate > 0 ? std::min(rate, kLongestPicture) : 1.0 / 25;
  }
  // A flush: the next picture's time does not follow the last one's.
  void Restart() { FLastPts = std::numeric_limits<double>::quiet_NaN(); }

private:
  // One picture at the stream's guessed frame rate; 0 when there is none.
  double RateDuration(TVideoState* is) {
    if (FRateDuration < 0) {
      const AVRational rate = ff::av_guess_frame_rate(is->ic, is->video_st.load(), nullptr);
      FRateDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0;
    }
    return FRateDuration;
  }
  double FRateDuration = -1;
  double FTypical = 0;
  double FLastPts = std::numeric_limits<double>::quiet_NaN();
};

// How long the pictures take to come out of the decoder, against their duration: the time the video
// thread spends getting each decoded picture (waiting for its packets and decoding them, skipped
// pictures included; not converting or queueing the pictures it shows), averaged over the last twenty
// pictures or so and published as decoding_keeps_up. The average starts at 0 (keeping up until shown
// otherwise), and the first picture after a flush is not counted: its time holds the opening or the
// seek. Video thread.
class TDecodePace {
public:
  void Enter() { FMark = Now(); }
  void Leave() { FPending += Now() - FMark; }
  // A picture came out of the decoder; pictures last ATypical seconds.
  void Picture(TVideoState* is, double ATypical) {
    const double now = Now();
    const double taken = FPending + (now - FMark);
    FPending = 0;
    FMark = now;
    if (FSkipNext) {
      FSkipNext = false;
      return;
    }
    FAverage = 0.9 * FAverage + 0.1 * taken;
    is->decoding_keeps_up = FAverage < ATypical;
  }
  void Restart() {
    FPending = 0;
    FSkipNext = true;
  }

private:
  static double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
  double FMark = 0;
  double FPending = 0;    // time taken since the last picture
  double FAverage = 0;    // seconds per picture
  bool FSkipNext = true;
};

// With AEnded no picture is to come: nor does the sound wait for one, and a seek or a paused open still
// waiting for its first picture is over without one (the place lies past the pictures' end). Of the
// place the video thread decodes: a newer seek whose flush it has still to meet is left alone.
void SetPicturesEnded(TVideoState* is, bool AEnded) {
  TCustomPlayer* player = is->Owner;
  sdl::SDL_mutexP(is->pictq_mutex);
  is->video_pictures_ended = AEnded;
  const bool current = AEnded && is->seek_flushed;
  if (current) {
    EndSoundWait(is);
    if (is->seek_done) {
      is->seek_done = 0;
      is->seek_paused = 0;
      if (is->seek_req == 0) player->FSeeking = false;
    }
  }
  sdl::SDL_mutexV(is->pictq_mutex);
  if (current) {
    player->FPictEvent.Set();
    int waiting = 1;
    is->open_paused.compare_exchange_strong(waiting, 2);
  }
}

void HandleFlush(TVideoState* is) {
  ff::avcodec_flush_buffers(is->video_ctx);
  sdl::SDL_mutexP(is->pictq_mutex);
  for (TQueuedPicture& vp : is->pictq) vp.TargetTime = 0;
  while (is->pictq_size != 0 && !is->videoq.Aborted()) sdl::SDL_CondWait(is->pictq_cond, is->pictq_mutex);
  is->video_current_pos = -1;
  is->seek_flushed = 1;  // every picture queued from now on is one of the new position
  is->pictq_last_pts = std::numeric_limits<double>::quiet_NaN();
  is->video_pictures_ended = false;
  // The pictures' schedule starts again (a play after a pause moves it on, under pictq_mutex, by the
  // time paused since then), and a step asked for before is over with the old place.
  is->frame_last_pts = static_cast<double>(AV_NOPTS_VALUE);
  is->frame_last_delay = 0;
  is->frame_timer = WallClock();
  is->frame_timer_started = is->frame_timer.load();
  is->shown_since_flush = false;
  is->step_req = 0;
  sdl::SDL_mutexV(is->pictq_mutex);
  is->last_dts_for_fault_detection = AV_NOPTS_VALUE;
  is->last_pts_for_fault_detection = AV_NOPTS_VALUE;
  is->skip_frames = 1.0;
  is->skip_frames_index = 0;
  is->frame_catch_up_from = std::numeric_limits<double>::infinity();
}

// Whether a step waits for a picture while none is queued: the video thread decodes the next one
// while paused. Takes pictq_mutex.
bool StepWantsPicture(TVideoState* is) {
  sdl::SDL_mutexP(is->pictq_mutex);
  const bool wants = is->step_req > 0 && is->pictq_size == 0;
  sdl::SDL_mutexV(is->pictq_mutex);
  return wants;
}

// Whether the video thread waits out a pause: not while a paused seek or a paused open waits for its
// first picture, nor while a step waits for one.
bool HoldsForPause(TVideoState* is) {
  return is->paused && !is->videoq.Aborted() && !is->seek_paused && is->open_paused != 1 && !StepWantsPicture(is);
}

// Whether a decoded picture (at APts in the stream's time base, lasting ADuration seconds) lies wholly
// before the place the playback has reached while playing right after a seek (its first picture not
// queued yet): one of the pictures decoded from the key frame before the seek's place. The place is
// the sound's where the pictures follow it (it runs on from the seek's place, or stands there while the
// sound waits for the seek's picture), else the seek's place itself. Such a picture is left out before
// it is converted, so that the pictures catch up at the decoder's pace and the first picture shown is
// the one at that place: they could never be shown in time. Only where the place runs on with the
// sound and no longer waits for a picture, and decoding does not keep up, are the pictures shown as
// they come (else none might ever be shown). Within the no-sync threshold (a sound that far off is not
// followed); never the still picture.
bool LeftBehindBySeek(TVideoState* is, std::int64_t APts, double ADuration) {
  if (is->video_is_still) return false;
  sdl::SDL_mutexP(is->pictq_mutex);
  const bool seekPending = is->seek_done && is->seek_flushed;
  sdl::SDL_mutexV(is->pictq_mutex);
  if (!seekPending) return false;
  // Once the sound's wait is over (its time ran out), the sound plays on from the place whatever the
  // pictures do.
  const bool soundWaits = SoundWaitsForPicture(is);
  // A seek's place at or past the pictures' end: every picture lies behind it, playing or paused, with
  // a time or without (the last ones a decoder gives at the end may have none), and the last one stands
  // for it (THeldPicture).
  // audio_skip_until: the seek's place (NaN for a seek by bytes, which has none).
  const double seekPlace = is->audio_skip_until;
  if (is->seek_past_pictures || seekPlace >= is->video_span_end) return true;
  if (APts == AV_NOPTS_VALUE) return false;
  const double end = static_cast<double>(APts) * av_q2d(is->video_st.load()->time_base) + ADuration;
  // While paused (a paused seek) the picture shown is the key frame before the place, as the pictures
  // land, unless pictures last long (a slide show): a key frame slides back is another place.
  if (!PlaysOn(is)) return ADuration >= kLongPicture && end <= seekPlace && FromSeekLanding(is, end);
  const bool followsSound = PicturesFollowOtherClock(is);
  if (followsSound && !soundWaits && !is->decoding_keeps_up) return false;
  const double behind = (followsSound ? GetMasterClock(is) : seekPlace) - end;
  // Further back than the no-sync threshold: only pictures from where the seek landed them on (their
  // key frame may lie long before the place), as for the sound (LeftOutBeforeSeekPlace).
  return behind > 0 && (behind < kNoSyncThreshold || FromSeekLanding(is, end));
}

// The latest picture left out after a seek (LeftBehindBySeek): where the seek's place lies past the
// pictures' end, no picture of the place comes, and this one, the last of the pictures, is shown for
// it when the decoder has given everything. Video thread.
class THeldPicture {
public:
  explicit THeldPicture(AVFrame* AFrame) : FFrame(AFrame), FSpare(ff::av_frame_alloc()) {}
  ~THeldPicture() { ff::av_frame_free(&FSpare); }
  THeldPicture(const THeldPicture&) = delete;
  THeldPicture& operator=(const THeldPicture&) = delete;
  // APts: the picture's time (stream time base), AV_NOPTS_VALUE none: it then follows the picture held
  // before it by ATicks (a decoder gives its last pictures at the end without a time), not the pictures
  // of before the seek.
  void Hold(AVFrame* AFrom, std::int64_t APts, std::int64_t ATicks) {
    if (APts == AV_NOPTS_VALUE && FPts != AV_NOPTS_VALUE) APts = FPts + std::max<std::int64_t>(ATicks, 0);
    ff::av_frame_unref(FFrame);
    ff::av_frame_move_ref(FFrame, AFrom);
    FPts = APts;
  }
  void Drop() { ff::av_frame_unref(FFrame); }
  // Drops the held picture and its time (a flush).
  void Restart() {
    Drop();
    FPts = AV_NOPTS_VALUE;
    FNextToShow = false;
  }
  bool Holds() const { return FFrame != nullptr && FSpare != nullptr && FFrame->data[0] != nullptr; }
  std::int64_t Pts() const { return FPts; }
  // The held picture goes to ATo (APts its time), and the picture in ATo (at ANextPts) is held in its
  // place, to be shown next (NextToShow).
  void Exchange(AVFrame* ATo, std::int64_t& APts, std::int64_t ANextPts) {
    ff::av_frame_move_ref(FSpare, ATo);
    ff::av_frame_move_ref(ATo, FFrame);
    ff::av_frame_move_ref(FFrame, FSpare);
    APts = FPts;
    FPts = ANextPts;
    FNextToShow = true;
  }
  // The picture held by Exchange, to be shown before anything more is decoded.
  bool NextToShow() const { return FNextToShow && Holds(); }
  bool TakeNext(AVFrame* ATo, std::int64_t& APts) {
    FNextToShow = false;
    return Release(ATo, APts);
  }
  // Moves the held picture into ATo; false when none is held.
  bool Release(AVFrame* ATo, std::int64_t& APts) {
    if (FFrame == nullptr || FFrame->data[0] == nullptr) return false;
    ff::av_frame_move_ref(ATo, FFrame);
    APts = FPts;
    return true;
  }

private:
  AVFrame* FFrame;  // owned by the caller
  AVFrame* FSpare;  // owned: empty between exchanges
  std::int64_t FPts = AV_NOPTS_VALUE;
  bool FNextToShow = false;
};

// Where the playback stands while a seek waits for its first picture: the sound's clock where the
// pictures follow it and play goes on, else the seek's place (NaN for a seek by bytes).
double PlaceOfTheSeek(TVideoState* is) {
  return PlaysOn(is) && PicturesFollowOtherClock(is) ? GetMasterClock(is) : is->audio_skip_until.load();
}

// The time of a decoded picture that comes without one (an MPEG program stream stamps only the
// pictures that begin its PES packets, and FFmpeg's parser gives H.264 with B-frames no time in
// between): the end of the picture decoded before it, whether that one was shown or left behind by a
// seek, so that the pictures after a seek's key frame are told by their own place (none from the place
// before the seek). Video thread.
class TUnstampedPictures {
public:
  // APts: the picture's own time or AV_NOPTS_VALUE, ALength its length (both stream time base); returns
  // the time it takes (AV_NOPTS_VALUE: none known since the last flush).
  std::int64_t TimeOf(std::int64_t APts, std::int64_t ALength) {
    if (APts == AV_NOPTS_VALUE) APts = FNext;
    FNext = APts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : APts + std::max<std::int64_t>(ALength, 0);
    return APts;
  }
  // A flush: the next picture does not follow the last one.
  void Restart() { FNext = AV_NOPTS_VALUE; }

private:
  std::int64_t FNext = AV_NOPTS_VALUE;
};

// How the video thread feeds its decoder.
struct TDecoderFeed {
  bool Draining = false;  // the end of the pictures was sent: the decoder gives what it holds
  // Pictures came after their end was taken (a muxer that wrote them late, a growing file): decoding
  // starts again at their next key frame, as the pictures before it would come out broken.
  bool AwaitKey = false;
};

// 1 a picture to show is in AFrame (APts in stream time base units; AWasHeld: it is the held picture,
// shown for a place past the pictures' end), 0 none yet, -1 aborted.
int DecodeVideoPacket(TVideoState* is, AVFrame* AFrame, std::int64_t& APts, AVPacket* APkt, TDecoderFeed& AFeed,
                      TDecodePace& APace, TPictureDurations& ADurations, TUnstampedPictures& AUnstamped,
                      THeldPicture& AHeld, bool& AWasHeld) {
  AWasHeld = false;
  TCustomPlayer* player = is->Owner;
  if (AHeld.NextToShow()) return AHeld.TakeNext(AFrame, APts) ? 1 : 0;
  for (;;) {
    int ret = ff::avcodec_receive_frame(is->video_ctx, AFrame);
    if (ret >= 0) {
      APace.Picture(is, ADurations.Typical(is));
      std::int64_t dts = AFrame->pkt_dts;
      std::int64_t pts = AFrame->pts;
      if (dts != AV_NOPTS_VALUE) {
        if (dts <= is->last_dts_for_fault_detection) is->faulty_dts++;
        is->last_dts_for_fault_detection = dts;
      }
      if (pts != AV_NOPTS_VALUE) {
        if (pts <= is->last_pts_for_fault_detection) is->faulty_pts++;
        is->last_pts_for_fault_detection = pts;
      }
      // The picture's own time (its packet's presentation time, carried through the decoder) unless it
      // proved less sound than the decoding times: the decoding time a picture comes with is that of
      // the packet last sent, which a decoder that gives pictures out late (B-frames, its last pictures
      // at a join of recordings) sent long after the picture's own.
      if (pts != AV_NOPTS_VALUE &&
          (player->decoder_reorder_pts == 1 ||
           (player->decoder_reorder_pts != 0 && is->faulty_pts <= is->faulty_dts) || dts == AV_NOPTS_VALUE))
        APts = pts;
      else if (dts != AV_NOPTS_VALUE)
        APts = dts;
      else
        APts = AV_NOPTS_VALUE;
      const double tb = av_q2d(is->video_st.load()->time_base);
      const double lasts = ADurations.Typical(is);
      const std::int64_t ticks = std::llround(lasts / tb);
      APts = AUnstamped.TimeOf(APts, AFrame->pkt_duration > 0 ? AFrame->pkt_duration : ticks);
      // A picture left behind by a seek is held (the last may stand for the place), not shown.
      if (LeftBehindBySeek(is, APts, lasts)) {
        AHeld.Hold(AFrame, APts, ticks);
        continue;
      }
      // Pictures far apart (a slide show, a song with a few pictures): the picture held is the one on
      // the screen at the seek's place, when this one comes after it. It is shown for the place first
      // (the sound stays at the place), and this one when it falls due.
      if (AHeld.Holds() && APts != AV_NOPTS_VALUE && AHeld.Pts() != AV_NOPTS_VALUE &&
          static_cast<double>(APts - AHeld.Pts()) * tb >= kLongPicture &&
          static_cast<double>(APts) * tb > PlaceOfTheSeek(is)) {
        AHeld.Exchange(AFrame, APts, APts);
        AWasHeld = true;
        is->skip_frames_index = 0;
        return 1;
      }
      AHeld.Drop();
      // Frame skipping applies while playing: a paused open, a paused seek and a step take the very
      // next picture; the still picture and pictures of kLongPicture or more are never skipped.
      if (!PlaysOn(is) || is->video_is_still) {
        is->skip_frames_index = 0;
        return 1;
      }
      if (lasts >= kLongPicture) {
        is->skip_frames_index = 0;
        return 1;
      }
      is->skip_frames_index += 1;
      if (is->skip_frames_index >= is->skip_frames) {
        is->skip_frames_index -= std::max(is->skip_frames.load(), 1.0);
        return 1;
      }
      ff::av_frame_unref(AFrame);
      continue;
    }
    if (ret == AVERROR_EOF) {
      // The decoder gave its last picture. The pictures' last one stands for the place of a seek past
      // their end: the one fetched for it (LastPictureFetch.h), else the last one left out by the seek.
      if (TakeFetchedPicture(is, AFrame, APts) || AHeld.Release(AFrame, APts)) {
        AWasHeld = true;
        is->skip_frames_index = 0;
        return 1;
      }
      // No picture is to come that the position must wait for.
      SetPicturesEnded(is, true);
    } else if (ret != AVERROR(EAGAIN)) {
      // A broken picture: nothing to show from it; go on with the next packet.
    }
    ff::av_packet_unref(APkt);
    if (PacketQueueGet(is->videoq, APkt, true) < 0) return -1;
    if (APkt->data == player->Fflush_pkt.data) {
      *APkt = AVPacket{};  // the flush packet owns nothing
      HandleFlush(is);
      AHeld.Restart();
      AUnstamped.Restart();
      APace.Restart();
      ADurations.Restart();
      AFeed = TDecoderFeed{};
      return 0;
    }
    if (APkt->data == nullptr && APkt->size == 0) {
      // End of the pictures: drain the decoder once, and report the position so the end can be seen.
      if (!AFeed.Draining) {
        ff::avcodec_send_packet(is->video_ctx, nullptr);
        AFeed.Draining = true;
      }
      if (is->EventEOF == 0) player->UpdatePosition();
      continue;
    }
    if (AFeed.Draining) {
      // Packets after the end without a seek: start decoding again.
      ff::avcodec_flush_buffers(is->video_ctx);
      AFeed.Draining = false;
      AFeed.AwaitKey = true;
      SetPicturesEnded(is, false);
    }
    if (AFeed.AwaitKey) {
      if ((APkt->flags & AV_PKT_FLAG_KEY) == 0) continue;
      AFeed.AwaitKey = false;
    }
    ff::avcodec_send_packet(is->video_ctx, APkt);
  }
}

// APts: the picture's time in seconds, NaN when it has none (the predicted video clock is used then;
// a picture stamped 0 is a picture at 0).
int OutputVideoFrame(TVideoState* is, AVFrame* AFrame, double APts, std::int64_t APos,
                     TPictureDurations& ADurations) {
  double duration = ADurations.Of(is, AFrame, APts);
  // The still picture stands for the rest of the file from its place (its time): up to the file's end
  // where that is known.
  if (is->video_is_still && !std::isnan(APts) && PlayLength(is) > 0)
    duration = std::max(0.0, static_cast<double>(is->StartTime + PlayLength(is)) / 1000000.0 - APts);
  if (!std::isnan(APts))
    is->video_clock = APts;
  else
    APts = is->video_clock;
  is->video_clock = is->video_clock + duration;
  return QueuePicture(is, AFrame, APts, APos);
}

}  // namespace

int VideoThread(void* AArg) {
  auto* is = static_cast<TVideoState*>(AArg);
  TCustomPlayer* player = is->Owner;
  AVFrame* decoded = ff::av_frame_alloc();
  AVFrame* filtered = ff::av_frame_alloc();
  AVFrame* held = ff::av_frame_alloc();
  AVPacket* pkt = ff::av_packet_alloc();
  THeldPicture heldPicture(held);
  GraphInput graphInput;
  TDecodePace pace;
  TPictureDurations durations;
  TDecoderFeed feed;
  TUnstampedPictures unstamped;
  bool failed = decoded == nullptr || filtered == nullptr || held == nullptr || pkt == nullptr;
  while (!failed) {
    if (HoldsForPause(is)) {
      is->video_thread_paused = true;
      while (HoldsForPause(is)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      is->video_thread_paused = false;
    }
    std::int64_t ptsInt = AV_NOPTS_VALUE;
    pace.Enter();
    bool wasHeld = false;
    int r = DecodeVideoPacket(is, decoded, ptsInt, pkt, feed, pace, durations, unstamped, heldPicture, wasHeld);
    pace.Leave();
    if (r < 0) break;
    if (r == 0) continue;
    std::int64_t pos = decoded->pkt_pos;
    if (is->graph == nullptr || decoded->width != graphInput.Width || decoded->height != graphInput.Height ||
        decoded->format != graphInput.Format) {
      if (!ConfigureGraph(is, decoded)) {
        // A graph that cannot be built ends the pictures; sound and subtitles go on.
        failed = true;
        break;
      }
      graphInput = {decoded->width, decoded->height, decoded->format};
    }
    decoded->pts = ptsInt;
    if (ff::av_buffersrc_add_frame(is->in_video_filter, decoded) < 0) {
      ff::av_frame_unref(decoded);
      continue;
    }
    bool stop = false;
    while (ff::av_buffersink_get_frame(is->out_video_filter, filtered) >= 0) {
      AVRational tb = is->video_st.load()->time_base;
      double pts = filtered->pts == AV_NOPTS_VALUE ? std::nan("") : static_cast<double>(filtered->pts) * av_q2d(tb);
      // The first picture after the flush of a seek. The seek counts as pending until that picture is
      // queued: a pause meanwhile (StreamTogglePause) stops right after it. What is decided here for
      // the seek is written out only while no newer seek has come (seek_flushed, seek_serial).
      // The sound that waited for the first picture after the seek starts with it, when that lies
      // beyond the target; at the input's start it plays from there, as after the open, and the picture
      // comes when it is due. (A sound that waits for no picture, as before the pictures' start, or no
      // longer, its wait's time having run out, plays from the target.) A seek while paused shows the
      // key frame before the target: where that picture ends before the target, the playback stands
      // at the picture, sound and position, so that play goes on from what is on the screen (not the
      // held last picture, which stands for a place past the pictures).
      sdl::SDL_mutexP(is->pictq_mutex);
      const bool seekShown = is->seek_done && is->seek_flushed;
      const unsigned seek = is->seek_serial;
      const bool soundWaited = seekShown && !std::isnan(pts) && SoundWaitsForPicture(is);
      const double skip = is->audio_skip_until;
      if (soundWaited && pts > skip && !is->plays_from_the_start) is->audio_skip_until = pts;
      sdl::SDL_mutexV(is->pictq_mutex);
      if (soundWaited && pts <= skip && is->paused && !wasHeld && pts + durations.Typical(is) <= skip &&
          skip - pts < kNoSyncThreshold)
        PutSoundAtPlace(is, pts, seek);
      int ret = OutputVideoFrame(is, filtered, pts, pos, durations);
      ff::av_frame_unref(filtered);
      if (ret < 0) {
        stop = true;
        break;
      }
      is->EventEOF = 0;
      sdl::SDL_mutexP(is->pictq_mutex);
      // A picture of the place the pictures were flushed for, not of a newer seek still to be met.
      const bool current = is->seek_flushed;
      if (seekShown && current) {
        is->seek_done = 0;
        is->seek_paused = 0;
      }
      // A seek whose request the read thread has not ended yet is ended by the read thread (CarryOutSeek).
      if (player->FSeeking && is->seek_req == 0 && current) player->FSeeking = false;
      // A picture of the new place: the sound waits no longer.
      if (current) EndSoundWait(is);
      sdl::SDL_mutexV(is->pictq_mutex);
      if (current) player->FPictEvent.Set();
      // A file opened paused holds on its first picture: play starts from it (unless a play came first).
      int openWaiting = 1;
      is->open_paused.compare_exchange_strong(openWaiting, 2);
    }
    if (stop) break;
  }
  // No picture is to come any more: the end of the file need not wait for one, nor the sound.
  if (failed) SetPicturesEnded(is, true);
  sdl::SDL_mutexP(is->pictq_mutex);
  is->video_decoding_stopped = true;
  EndSoundWait(is);
  sdl::SDL_mutexV(is->pictq_mutex);
  FreeGraph(is);
  ff::av_frame_free(&decoded);
  ff::av_frame_free(&filtered);
  ff::av_frame_free(&held);
  ff::av_packet_free(&pkt);
  return 0;
}
