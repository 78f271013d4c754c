// The read thread: opens the input, chooses and opens the streams, reads packets into the queues,
// carries out pause changes and seek requests, and detects the end of the input.
#include <chrono>
#include <cinttypes>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFPlay/KeyFrameSearch.h"
#include "Src/FFPlay/LastPictureFetch.h"
#include "Src/FFPlay/ReadAhead.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "Src/InputOpening.h"
#include "Src/MyUtils.h"
#include "Src/SourceChoice.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"

std::atomic<TVideoState*> CurrentVideoState{nullptr};

namespace {

constexpr int kMaxQueueSize = kMaxReadAhead;
constexpr int kMinAudioQueueSize = 5 * 65536;
constexpr int kMinFrames = 5;

void SleepMs(int AMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds)); }

// Blocking input operations of a playback give up once it is being closed.
int DecodeInterruptCallback(void* AOpaque) {
  auto* is = static_cast<TVideoState*>(AOpaque);
  return is != nullptr && is->abort_request == 1 ? 1 : 0;
}

}  // namespace

AVDictionary* PlayerDemuxerOptions(const TCustomPlayer* APlayer) {
  AVDictionary* options = nullptr;
  if (APlayer->FrameWidth > 0 && APlayer->FrameHeight > 0)
    ff::av_dict_set(&options, "video_size",
                    (std::to_string(APlayer->FrameWidth) + "x" + std::to_string(APlayer->FrameHeight)).c_str(), 0);
  if (APlayer->Fframe_pix_fmt >= 0)
    ff::av_dict_set(&options, "pixel_format",
                    ff::av_get_pix_fmt_name(static_cast<AVPixelFormat>(APlayer->Fframe_pix_fmt)), 0);
  return options;
}

namespace {

bool OpenInput(TVideoState* is, TCustomPlayer* player) {
  AVDictionary* options = PlayerDemuxerOptions(player);
  TInputOpenSetup setup;
  setup.Format = is->iformat;
  setup.Options = options;
  setup.OnePictures = &is->one_pictures;  // each played as a cover is
  setup.Prepare = [is, player](AVFormatContext* AInput) {
    AInput->interrupt_callback.callback = DecodeInterruptCallback;
    AInput->interrupt_callback.opaque = is;
    if (player->genpts) AInput->flags |= AVFMT_FLAG_GENPTS;
  };
  // On this (the read) thread: closing the playback cuts the reading off through the interrupt
  // callback, the further probing's and the picture count's too.
  AVFormatContext* ic = nullptr;
  const TInputOpenResult opening = OpenInputWithStreamInfo(&ic, is->filename, setup);
  ff::av_dict_free(&options);
  is->ic = ic;  // closed by the read thread's end, also after a failure
  if (!opening.Ok()) {
    player->SetLastErrMsg(opening.FailedStep == TInputOpenStep::StreamInfo
                              ? FormatText("%s: could not find codec parameters", is->filename.c_str())
                              : FormatAVError(is->filename, opening.Error));
    return false;
  }
  if (ic->pb != nullptr) ic->pb->eof_reached = 0;
  if (player->seek_by_bytes < 0) player->seek_by_bytes = (ic->iformat->flags & AVFMT_TS_DISCONT) ? 1 : 0;
  // A gap in the time stamps of a container that cannot hold a jump is a hole, also in sound alone.
  is->time_line.Open(ic);
  is->IsImage2 = IsPictureInputFormat(ic->iformat);
  is->IsDevice = 0;
  if (ic->start_time != AV_NOPTS_VALUE) is->StartTime = ic->start_time;
  // The length the header tells; what the packets hold is the time line's to tell (Length).
  is->Duration = is->time_line.Length().ToldDuration();
  is->PositionByPlayTime = is->time_line.Length().StampsDamaged();

  if (player->start_time != AV_NOPTS_VALUE) {
    std::int64_t target = player->start_time;
    if (ic->start_time != AV_NOPTS_VALUE) target += ic->start_time;
    if (ff::avformat_seek_file(ic, -1, INT64_MIN, target, INT64_MAX, 0) < 0) {
      char text[2048];
      std::snprintf(text, sizeof text, "%s: could not seek to position %0.3f", is->filename.c_str(),
                    static_cast<double>(target) / 1000000.0);
      player->LogError(text, false);
    }
  }

  // Stream choice: per media type the wanted n-th stream, else for video and sound the stream the
  // conversions take (a movie's, not a cover's or an undecodable stream's beside them; of the sounds one
  // that can be played), and for the other types the first. Sound and pictures whose parameters no
  // probing found are left out of the automatic choice, each named in the log.
  std::string soundLeftOut;
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    AVStream* st = ic->streams[i];
    const bool sound = st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    if (!StreamParametersUnknown(st) || (sound ? player->DisableAudio : player->DisableVideo)) continue;
    const std::string why = FormatText("stream #%u holds %s", i, UnknownParametersText(st).c_str());
    player->LogError(why + ": it is not played.", false);
    if (sound && soundLeftOut.empty()) soundLeftOut = why;
    st->discard = AVDISCARD_ALL;
  }
  const int pictures = PictureSourceOf(ic);
  const int sounds = SourceOf(ic, AVMEDIA_TYPE_AUDIO);
  if (sounds < 0) is->audio_open_failure = soundLeftOut;
  int chosen[7], seen[7], best[7];
  for (int t = 0; t < 7; ++t) chosen[t] = -1, seen[t] = 0, best[t] = -1;
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    AVStream* st = ic->streams[i];
    st->discard = AVDISCARD_ALL;
    int t = st->codecpar->codec_type;
    if (t >= AVMEDIA_TYPE_NB || t < -1) continue;
    int slot = t + 1;
    int wanted = player->wanted_stream[slot];
    if (wanted >= 0 && wanted != seen[slot]) {
      seen[slot]++;
      continue;
    }
    seen[slot]++;
    if (t == AVMEDIA_TYPE_VIDEO && wanted < 0 && static_cast<int>(i) != pictures) continue;
    if (t == AVMEDIA_TYPE_AUDIO && wanted < 0 && static_cast<int>(i) != sounds) continue;
    // Probed frames are no longer exposed; every stream that reached here counts as probed once.
    int frames = 1;
    if (frames <= best[slot]) continue;
    best[slot] = frames;
    if (t == AVMEDIA_TYPE_AUDIO && !player->DisableAudio) chosen[slot] = static_cast<int>(i);
    if ((t == AVMEDIA_TYPE_VIDEO || t == AVMEDIA_TYPE_SUBTITLE) && !player->DisableVideo)
      chosen[slot] = static_cast<int>(i);
  }
  if (chosen[AVMEDIA_TYPE_AUDIO + 1] >= 0) StreamComponentOpen(is, chosen[AVMEDIA_TYPE_AUDIO + 1]);
  int r = -1;
  if (chosen[AVMEDIA_TYPE_VIDEO + 1] >= 0) r = StreamComponentOpen(is, chosen[AVMEDIA_TYPE_VIDEO + 1]);
  if (r < 0 && !player->DisableDisplay) is->show_audio = 2;
  if (chosen[AVMEDIA_TYPE_SUBTITLE + 1] >= 0) StreamComponentOpen(is, chosen[AVMEDIA_TYPE_SUBTITLE + 1]);
  if (is->video_stream < 0 && is->audio_stream < 0) {
    // Why the sound did not play, where that was all there was to play.
    const std::string why = is->audio_open_failure.empty() ? "" : " The sound: " + is->audio_open_failure + ".";
    player->SetLastErrMsg(FormatText("%s: could not open codecs, no stream to play.", is->filename.c_str()) + why);
    if (is->audio_device_failed) player->SetOpenFailure(ofSoundDevice);
    return false;
  }
  return true;
}

// Where the reading for a seek meets a join of recordings (the time stamps jump; TTimeLine tells it as
// the playback does) before any picture passed the place, the place lies past the end of the recording
// read so far. The place is then taken as it was counted (TSeekCount): by time stamp in the next
// recording, where a time stamp it holds stays (a seek into the second recording that the demuxer, or
// the search stepping back from it, landed in the first), and a time stamp that no recording covers
// (the stretch between the joined recordings' times) lands on the next recording's first key frame; in
// playing time past the reading, on across the join by what was left of it, unless the playback's
// reading had met that join already (AKnown: its stretches before the seek), whose jump the place
// then holds; in playing time before the reading, as far back before the join as it lay before the
// next recording's start. After the scan, the reading from there on leaves out what the demuxer still
// gives of the recording before the join (LeftBehind). Read thread, for one scan and the reading
// after it.
class TJoinsOnTheWay {
public:
  TJoinsOnTheWay(TVideoState* is, std::int64_t ATarget, TSeekCount ACount, std::vector<TTimeLine::TStretch> AKnown)
      : FLine(TTimeLine::JumpsPossibleIn(is->ic)), FTarget(ATarget), FCount(ACount), FKnown(std::move(AKnown)) {
    FSound = is->audio_stream;
    FPictures = is->video_stream >= 0 && !is->video_is_still ? is->video_stream.load() : -1;
    FLine.Watch(FSound, FPictures);
    FFirst = FLine.Restart();
  }
  // Notes APkt (of AStream). True when it begins the stretch after a join: the place may have moved
  // (Target), and, but for a place back before the join (Back), nothing read before it is of the place.
  bool Crossed(const AVStream* AStream, const AVPacket* APkt) {
    const TTimeLine::TPlace place = FLine.NotePacket(AStream, APkt);
    FSegment = place.Segment;
    if (place.Jumped == 0) return false;
    const std::int64_t jumped = static_cast<std::int64_t>(std::llround(place.Jumped * AV_TIME_BASE));
    if (FCount == TSeekCount::OnPastTheReading && !MetBefore()) {
      FTarget += jumped;
    } else if (FCount == TSeekCount::BackBeforeTheReading) {
      FTarget -= jumped;
      FBack = true;
    } else {
      // Where the next recording's first key frame lies after the place, the place is between the two.
      FTakeNextKey = true;
      FBeforeTheKey = jumped < 0;  // and so is every place past the end of a recording before a join back
    }
    return true;
  }
  // Whether the packet just noted belongs to a recording before the latest join read (a stream whose
  // last packets before the join come after the first ones of the next recording: AC-3 that its parser
  // gives out only once the next recording's sound begins).
  bool OfAnEarlierRecording() const { return FSegment != FLine.Latest(); }
  // A key frame at ATime (AV_TIME_BASE units): the first after a join lands a place between the
  // recordings.
  void KeyFrameAt(std::int64_t ATime) {
    if (!FTakeNextKey || ATime == AV_NOPTS_VALUE) return;
    if (FBeforeTheKey || ATime > FTarget) FTarget = ATime;
    FTakeNextKey = false;
  }
  std::int64_t Target() const { return FTarget; }
  // A join was met and the next recording's first key frame is still to tell whether the place lies
  // between the recordings.
  bool AwaitsKeyFrame() const { return FTakeNextKey; }
  // The place lies back in the recording before the join just met (at Target, by its time stamps).
  bool Back() const { return FBack; }
  // The scan met a join.
  bool Joined() const { return FLine.Latest() != FFirst; }
  // For a packet APkt (of AStream) the reading meets after the scan: whether it belongs to the
  // recording before the join the scan crossed (AC-3's last sound before the join comes after the
  // next recording's first pictures, which may be after the scan ended): it is left out, as in the
  // scan. Once each stream watched has given a packet of the recording landed in, or the reading is
  // past the landing by a jump's threshold, nothing more of the recording before can come: false.
  bool LeftBehind(const AVStream* AStream, const AVPacket* APkt) {
    if (FCaughtUp) return false;
    FSegment = FLine.NotePacket(AStream, APkt).Segment;
    if (OfAnEarlierRecording()) return true;
    if (APkt->stream_index == FSound) FSoundCaughtUp = true;
    if (APkt->stream_index == FPictures) FPicturesCaughtUp = true;
    const std::int64_t time = PacketTime(AStream, APkt, false);
    const bool farOn = time != AV_NOPTS_VALUE &&
                       time - FTarget > static_cast<std::int64_t>(TTimeLine::kJumpThreshold * AV_TIME_BASE);
    FCaughtUp = farOn || ((FSound < 0 || FSoundCaughtUp) && (FPictures < 0 || FPicturesCaughtUp));
    return false;
  }

private:
  // Whether the join just met is one the playback's reading met before the seek: about the same jump,
  // from about the same time stamp of the recording before it.
  bool MetBefore() const {
    constexpr double kSameJoin = 2.0;  // seconds: the streams of a recording end about this far apart
    const std::vector<TTimeLine::TStretch>& met = FLine.Stretches();
    if (met.size() < 2) return false;
    const double jump = met.back().Shift - met[met.size() - 2].Shift;
    const double from = met.back().From + met[met.size() - 2].Shift;
    for (std::size_t k = 1; k < FKnown.size(); ++k) {
      const double knownJump = FKnown[k].Shift - FKnown[k - 1].Shift;
      const double knownFrom = FKnown[k].From + FKnown[k - 1].Shift;
      if (std::fabs(jump - knownJump) <= kSameJoin && std::fabs(from - knownFrom) <= kSameJoin) return true;
    }
    return false;
  }

  TTimeLine FLine;
  std::int64_t FTarget;
  TSeekCount FCount;
  std::vector<TTimeLine::TStretch> FKnown;
  int FSound = -1, FPictures = -1;
  int FFirst = 0;
  bool FTakeNextKey = false;
  bool FBeforeTheKey = false;  // the place lies before the next key frame, whatever its time
  bool FBack = false;
  int FSegment = 0;
  bool FSoundCaughtUp = false, FPicturesCaughtUp = false, FCaughtUp = false;
};

// Reads on from where a seek landed until the video passes ATarget, keeping the packets from the last
// video key frame at or before ATarget on (earlier packets are dropped). APlace: the place then, ATarget
// or where a join of recordings moved it (TJoinsOnTheWay, ACount: how ATarget is counted); Moved: it
// lies back before a join, at APlace, before the key frame kept, which is to be searched for there.
// AInputEnded: the input ended first and no picture read is shown after the place
// (with B-frames the last pictures are decoded before it and shown after it: pictures far apart);
// APicturesEnd: then the end of the latest picture read (seconds; NaN none).
TKeyScan ScanForKeyFrame(TVideoState* is, std::int64_t ATarget, TSeekCount ACount, TReadAhead& AKept,
                         bool& AInputEnded, double& APicturesEnd, std::int64_t& APlace,
                         std::optional<TJoinsOnTheWay>& AJoins) {
  constexpr int kMaxPackets = 200000;  // about an hour of a usual stream: more is no sensible search
  AVFormatContext* ic = is->ic;
  const AVStream* video = ic->streams[is->video_stream];
  AVPacket* pkt = ff::av_packet_alloc();
  if (pkt == nullptr) return TKeyScan::Failed;
  AKept.Clear();
  AInputEnded = false;
  APicturesEnd = std::numeric_limits<double>::quiet_NaN();
  TJoinsOnTheWay& joins = AJoins.emplace(is, ATarget, ACount, is->time_line.Stretches());
  TPictureStamps stamps(ic, video);
  bool found = false;
  std::int64_t keyTime = AV_NOPTS_VALUE;  // the key frame kept from
  bool shownAfter = false;  // a picture read is shown after the place
  TKeyScan result = TKeyScan::NotFound;
  for (int n = 0; n < kMaxPackets && is->abort_request == 0; ++n) {
    is->Reading = 1;
    const int ret = ff::av_read_frame(ic, pkt);
    is->Reading = 0;
    if (ret < 0) {  // the end: what was found stands
      AInputEnded = ret == AVERROR_EOF && !shownAfter;
      break;
    }
    if (pkt->stream_index >= 0 && pkt->stream_index < static_cast<int>(ic->nb_streams) &&
        joins.Crossed(ic->streams[pkt->stream_index], pkt)) {
      if (joins.Back()) {
        // The recording before the join was read past the place: what was kept stands where its key
        // frame lies at or before the place.
        ff::av_packet_unref(pkt);
        if (!(found && keyTime <= joins.Target())) result = TKeyScan::Moved;
        break;
      }
      AKept.Clear();
      found = false;
      shownAfter = false;
      APicturesEnd = std::numeric_limits<double>::quiet_NaN();
    }
    if (joins.OfAnEarlierRecording()) {
      ff::av_packet_unref(pkt);
      continue;
    }
    if (pkt->stream_index == is->video_stream) {
      const std::int64_t time = stamps.Note(pkt);
      if ((pkt->flags & AV_PKT_FLAG_KEY) != 0) joins.KeyFrameAt(time);
      const std::int64_t place = joins.Target();
      if (time != AV_NOPTS_VALUE && time > place) shownAfter = true;
      if (time != AV_NOPTS_VALUE) {
        const double length = static_cast<double>(std::max<std::int64_t>(pkt->duration, 0)) * av_q2d(video->time_base);
        const double end = static_cast<double>(time) / 1000000.0 + length;
        if (!(end <= APicturesEnd)) APicturesEnd = end;
      }
      if ((pkt->flags & AV_PKT_FLAG_KEY) != 0 && time != AV_NOPTS_VALUE && time <= place) {
        AKept.Clear();  // a later key frame nearer the place
        found = true;
        keyTime = time;
        stamps.Stamp(pkt);
      } else {
        const std::int64_t decoded = PacketTime(video, pkt, false);
        if (decoded != AV_NOPTS_VALUE && decoded > place && !joins.AwaitsKeyFrame()) {
          if (found && !AKept.Take(pkt)) result = TKeyScan::Failed;
          ff::av_packet_unref(pkt);
          break;
        }
      }
    }
    if (found && !AKept.Take(pkt)) {
      result = TKeyScan::Failed;
      break;
    }
    ff::av_packet_unref(pkt);
  }
  ff::av_packet_free(&pkt);
  APlace = joins.Target();
  if (result == TKeyScan::Failed || is->abort_request != 0) return TKeyScan::Failed;
  if (result == TKeyScan::Moved) {
    AKept.Clear();
    return result;
  }
  return found ? TKeyScan::Found : TKeyScan::NotFound;
}

// Lands on the video's key frame at or before the place ATarget from where the seek landed
// (KeyFrameSearch.h), keeping the packets from it on in AKept: inputs searched by their time stamps land
// on any picture (also used where the input does not tell the pictures' span, to learn whether any
// picture passes the target). ATarget becomes the place where a join of recordings moved it (see
// TJoinsOnTheWay; ACount: how it is counted). False when none was found: ASeekAgain (the caller's own
// seek) puts the input back where it landed first, AKept is empty. APastThePictures: the pictures end
// before the place (the input ended before any picture passed it), at APicturesEnd (seconds).
// ALeftBehind: where the key frame was found past a join, the joins met, to leave out what the reading
// after AKept still meets of the recording before it (TJoinsOnTheWay::LeftBehind).
bool LandOnKeyFrame(TVideoState* is, std::int64_t& ATarget, TSeekCount ACount, TReadAhead& AKept,
                    const std::function<int()>& ASeekAgain, bool& APastThePictures, double& APicturesEnd,
                    std::optional<TJoinsOnTheWay>& ALeftBehind) {
  TKeyFrameSearch search;
  search.Input = is->ic;
  search.Sound = is->audio_stream;
  search.Target = ATarget;
  search.Landed = true;
  search.Aborted = [is] { return is->abort_request != 0; };
  std::int64_t place = ATarget;
  std::optional<TJoinsOnTheWay> joins;
  auto scan = [&] {
    return ScanForKeyFrame(is, search.Target, ACount, AKept, APastThePictures, APicturesEnd, place, joins);
  };
  TKeyScan found = SearchKeyFrameBefore(search, scan);
  if (found == TKeyScan::Moved) {
    // The place lies before the join, further back than the key frame the search met: it is searched
    // for there by its time stamp.
    search.Target = place;
    search.Landed = false;
    ACount = TSeekCount::TimeStamp;
    found = SearchKeyFrameBefore(search, scan);
  }
  if (found == TKeyScan::Found) {
    ATarget = place;
    if (joins && joins->Joined() && !APastThePictures) ALeftBehind = std::move(joins);
    return true;
  }
  AKept.Clear();
  APastThePictures = false;
  if (is->abort_request == 0) ASeekAgain();
  return false;
}

// Puts the end of the video's packets into its queue, once for each end (the input's, or the pictures'
// own; see video_end_queued): the decoder gives what it holds. Not while the pictures are fetched: the
// fetch queues their end itself.
void QueueVideoEnd(TVideoState* is, TCustomPlayer* player) {
  if (is->video_end_queued || is->pictures_fetched) return;
  is->video_end_queued = true;
  AVPacket empty{};
  empty.stream_index = is->video_stream;
  empty.pts = empty.dts = AV_NOPTS_VALUE;
  empty.pos = -1;
  PacketQueuePut(is->videoq, &empty, &player->Fflush_pkt);
}

// Notes how far the reading has come beside the sound, for the packet APkt read at ATime and lasting up
// to AEnd (seconds on the continuous time line; AStamp: ATime as the file stamps it): a sound packet
// moves sound_read_to on to its end, any other packet may lie past the sound's end
// (read_past_sound_end). True when APkt is sound that comes once the reading had passed the sound's end
// and whose time the sound's clock, running on through silence, has passed: it is left out, the clock
// goes on (a transport stream gives the last piece of a stream's sound only at the input's end).
bool NoteReadingBesideTheSound(TVideoState* is, const AVPacket* APkt, double ATime, double AEnd, double AStamp) {
  if (is->audio_stream < 0) return false;
  double& readTo = is->sound_read_to;
  if (APkt->stream_index == is->audio_stream) {
    if (std::isnan(ATime)) {
      is->read_past_sound_end = false;
      return false;
    }
    if (is->read_past_sound_end && AEnd <= GetAudioClock(is)) return true;
    if (AEnd <= is->sound_gone_before) return true;  // NaN compares false
    is->read_past_sound_end = false;
    if (!(AEnd <= readTo)) readTo = AEnd;  // NaN: none known yet
    return false;
  }
  if (std::isnan(ATime)) return false;
  const bool pastToldEnd = AStamp > is->audio_span_end && !(ATime <= readTo);
  if (pastToldEnd || ATime > readTo + kInterleaveSlack) is->read_past_sound_end = true;
  return false;
}

// Hands the time line's stretches to the other threads (see stretches).
void PublishStretches(TVideoState* is) {
  std::lock_guard<std::mutex> guard(is->stretches_lock);
  is->stretches = is->time_line.Stretches();
}

// Whether APkt was queued before already: the input is read again for a new sound track, and APkt, of
// another stream, lies at or before the last packet of its stream queued then (reread_marks). Once a
// stream's reading passes its mark, its packets are queued again.
bool QueuedBefore(TVideoState* is, const AVPacket* APkt) {
  auto found = is->reread_marks.find(APkt->stream_index);
  if (found == is->reread_marks.end()) return false;
  const TQueuedMark& mark = found->second;
  const std::int64_t time = APkt->dts != AV_NOPTS_VALUE ? APkt->dts : APkt->pts;
  const bool before = APkt->pos >= 0 && mark.Pos >= 0 ? APkt->pos <= mark.Pos
                                                      : time != AV_NOPTS_VALUE && mark.Time != AV_NOPTS_VALUE && time <= mark.Time;
  if (!before) is->reread_marks.erase(found);
  return before;
}

// Puts a read packet into the queue of its stream (the queue takes its data); other streams' packets,
// and video packets while the last seek's pictures are fetched (pictures_fetched: they all lie before
// its place), are left to the caller. Notes whether the reading has passed the pictures' end
// (read_past_pictures_end; see ReadLoop) and the sound's (NoteReadingBesideTheSound).
void QueuePacket(TVideoState* is, TCustomPlayer* player, AVPacket* APkt) {
  if (QueuedBefore(is, APkt)) return;
  if (APkt->stream_index == is->video_stream || APkt->stream_index == is->subtitle_stream)
    is->queued_marks[APkt->stream_index] = TQueuedMark{APkt->dts != AV_NOPTS_VALUE ? APkt->dts : APkt->pts, APkt->pos};
  const bool video = APkt->stream_index == is->video_stream && !is->video_is_still;
  const AVStream* st = is->ic->streams[APkt->stream_index];
  // As the file stamps it, then on the continuous time line.
  const double stamp = PacketSeconds(is, APkt);
  const double length = APkt->duration > 0 ? static_cast<double>(APkt->duration) * av_q2d(st->time_base) : 0.0;
  const TTimeLine::TPlace place = is->time_line.NotePacket(st, APkt);
  TTimeLine::LeaveOutStampsItCannotHold(APkt, place);
  if (place.Jumped != 0) PublishStretches(is);
  TTimeLine::MoveOntoTheLine(st, APkt, place.Shift);
  const double time = stamp - place.Shift;
  if (is->video_stream >= 0 && !is->video_is_still && !video && stamp > is->video_span_end + kInterleaveSlack)
    is->read_past_pictures_end = true;
  const bool soundGoneBy = NoteReadingBesideTheSound(is, APkt, time, time + length, stamp);
  if ((video || APkt->stream_index == is->audio_stream) && !std::isnan(time)) {
    if (!(time >= is->read_from)) is->read_from = time;
    if (!(time + length <= is->read_to)) is->read_to = time + length;
  }
  if (APkt->stream_index == is->audio_stream) {
    if (!soundGoneBy) PacketQueuePut(is->audioq, APkt, &player->Fflush_pkt);
  } else if (video) {
    if (is->pictures_fetched) return;
    if (std::isnan(is->seek_video_landing) && !std::isnan(time)) is->seek_video_landing = time;
    // More pictures after their end (a growing file, an encoder's last pictures at the file's end):
    // their end is to come again.
    is->video_end_queued = false;
    is->read_past_pictures_end = false;
    PacketQueuePut(is->videoq, APkt, &player->Fflush_pkt);
  }
  else if (APkt->stream_index == is->subtitle_stream)
    PacketQueuePut(is->subtitleq, APkt, &player->Fflush_pkt);
}

// Queues the still picture (a cover) stamped with APlace (seconds; NaN: no time), and the end of the
// video's packets behind it, so that a decoder working on several pictures at once gives it out at
// once.
void QueueStillPicture(TVideoState* is, TCustomPlayer* player, double APlace) {
  AVStream* st = is->video_st;
  const AVPacket* still = StillPicturePacket(is, is->video_stream);
  AVPacket* copy = still != nullptr ? ff::av_packet_clone(still) : nullptr;
  if (copy == nullptr) return;
  copy->stream_index = is->video_stream;
  copy->pts = copy->dts =
      std::isnan(APlace) ? AV_NOPTS_VALUE
                         : ff::av_rescale_q(static_cast<std::int64_t>(std::llround(APlace * 1000000.0)), AVRational{1, 1000000},
                                            st->time_base);
  PacketQueuePut(is->videoq, copy, &player->Fflush_pkt);
  ff::av_packet_free(&copy);
  QueueVideoEnd(is, player);
}

// The place the playback starts from at the open, in seconds: the input's start, or the start asked for.
double StartPlace(TVideoState* is, TCustomPlayer* player) {
  std::int64_t place = is->StartTime;
  if (player->start_time != AV_NOPTS_VALUE) place += player->start_time;
  return static_cast<double>(place) / 1000000.0;
}

// Whether a still picture (a cover) is all that plays: nothing else is read from the input.
bool StillPictureAlone(const TVideoState* is) {
  return is->video_stream >= 0 && is->video_is_still && is->audio_stream < 0 && is->subtitle_stream < 0;
}

// Ends the sound's wait for a picture (see sound_waits_until).
void EndSoundWaitLocked(TVideoState* is) {
  sdl::SDL_mutexP(is->pictq_mutex);
  EndSoundWait(is);
  sdl::SDL_mutexV(is->pictq_mutex);
}

// Lands the sound alone at ATarget (AV_TIME_BASE units), for a place past the pictures' end (at
// APicturesEnd, seconds; NaN unknown): the demuxer seeks the sound's own stream to a little before the
// place (kSoundLead, but not back into the pictures: Matroska takes a picture there, whose key frame
// lies further back, for a broken file), from where the sound is decoded and left out up to the place
// as it plays (which primes the decoder: the first pieces after a landing may be cut). Where the
// demuxer's search lands further back than that (its index is the pictures' key frames: ASF with one
// picture, say), the reading goes on to there, dropping what lies before. The first sound packet from
// there on is left in AKept. False when the seek failed.
bool LandSoundAlone(TVideoState* is, std::int64_t ATarget, double APicturesEnd, TReadAhead& AKept) {
  constexpr double kSoundLead = 2.0;
  const AVStream* st = is->ic->streams[is->audio_stream];
  const double place = static_cast<double>(ATarget) / 1000000.0;
  const double lead = std::isnan(APicturesEnd) ? 0.0 : std::clamp(place - APicturesEnd, 0.0, kSoundLead);
  const double from = place - lead;
  const std::int64_t ts = ff::av_rescale_q(ATarget - static_cast<std::int64_t>(lead * 1000000.0), AV_TIME_BASE_Q,
                                           st->time_base);
  // Any packet of the sound's will do, its frames depending on none before them: the demuxer then hands
  // out nothing before the time sought (Matroska would start at the cluster before it, pictures
  // included).
  if (ff::avformat_seek_file(is->ic, is->audio_stream, INT64_MIN, ts, INT64_MAX, AVSEEK_FLAG_ANY) < 0) return false;
  AKept.Clear();
  AVPacket* pkt = ff::av_packet_alloc();
  if (pkt == nullptr) return true;
  while (is->abort_request == 0) {
    is->Reading = 1;
    const int ret = ff::av_read_frame(is->ic, pkt);
    is->Reading = 0;
    if (ret < 0) break;
    const double time = PacketSeconds(is, pkt);
    const double length = pkt->duration > 0 ? static_cast<double>(pkt->duration) * av_q2d(st->time_base) : 0;
    if (pkt->stream_index == is->audio_stream && !(time + length < from)) {
      AKept.Take(pkt);
      break;
    }
    ff::av_packet_unref(pkt);
  }
  ff::av_packet_free(&pkt);
  return true;
}

// Whether the place ATarget (AV_TIME_BASE units) lies before the first key frame the input's index holds
// for the pictures, by more than the usual offset of a stream's first packet: pictures that start long
// after the sound. The demuxer lands a seek there at that key frame (Matroska takes no place before its
// first cue, MP4 lands every stream at the pictures' landing), leaving out the sound before it. Asked
// after the seek, which reads an index kept at the input's end (Matroska's cues).
bool BeforeTheIndexedPictures(TVideoState* is, std::int64_t ATarget) {
  AVStream* video = is->ic->streams[is->video_stream];
  const std::int64_t ts = ff::av_rescale_q(ATarget, AV_TIME_BASE_Q, video->time_base);
  if (ff::avformat_index_get_entry_from_timestamp(video, ts, AVSEEK_FLAG_BACKWARD) != nullptr) return false;
  const AVIndexEntry* first = ff::avformat_index_get_entry_from_timestamp(video, ts, 0);
  return first != nullptr && first->timestamp != AV_NOPTS_VALUE &&
         static_cast<double>(first->timestamp) * av_q2d(video->time_base) > static_cast<double>(ATarget) / 1000000.0 + kStreamStartSlack;
}

// A seek searches FFmpeg's default stream, which is the video where there is one. Where the video is a
// still picture from an ordinary track (a song's cover stored as a track of one picture in a transport
// or program stream, see one_pictures), a search by its one packet finds no place: the sound's stream
// is searched first. -1 where the default stream serves (a seek by bytes searches no stream).
int SoundSeekStream(const TVideoState* is) {
  const bool byBytes = (is->seek_flags & AVSEEK_FLAG_BYTE) != 0;
  if (byBytes || !is->video_is_still || is->audio_stream < 0 || IsAttachedPicture(is->video_st)) return -1;
  return is->audio_stream;
}

// ATime (AV_TIME_BASE units, or the open bounds INT64_MIN and INT64_MAX) in the time base of AInput's
// stream AStream; as it is for the default stream (-1).
std::int64_t TimeInStream(const AVFormatContext* AInput, int AStream, std::int64_t ATime) {
  if (AStream < 0 || ATime == INT64_MIN || ATime == INT64_MAX) return ATime;
  return ff::av_rescale_q(ATime, AV_TIME_BASE_Q, AInput->streams[AStream]->time_base);
}

// Carries out the seek asked for. True when it flushed the video; APlace: the seek's place in seconds
// (NaN for a seek by bytes or one that failed). AFetch: the fetch of the pictures' last picture, for a
// place at or past their end (see LastPictureFetch.h).
bool CarryOutSeek(TVideoState* is, TCustomPlayer* player, TLastPictureFetch& AFetch, double& APlace,
                  std::optional<TJoinsOnTheWay>& ALeftBehind) {
  AVFormatContext* ic = is->ic;
  ALeftBehind.reset();
  // The pictures of the last seek are over: nothing of an older fetch may reach the queue after the flush.
  AFetch.Stop();
  std::int64_t target = is->seek_pos;
  if (is->seek_from_read_pos && ic->pb != nullptr) target += ff::avio_seek(ic->pb, 0, SEEK_CUR);  // the logical position
  const bool timeSeek = (is->seek_flags & AVSEEK_FLAG_BYTE) == 0;
  // A seek to the start takes the first key frame wherever the input indexes it: an FLV with B-frames
  // indexes it at its decoding time, before the start (its earliest presentation time).
  const bool toTheInputsStart = timeSeek && target <= (ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0);
  std::int64_t min = is->seek_rel > 0 && !toTheInputsStart ? target - is->seek_rel + 2 : INT64_MIN;
  std::int64_t max = is->seek_rel < 0 ? target - is->seek_rel - 2 : INT64_MAX;
  auto seekOn = [&](int AStream) {
    auto at = [&](std::int64_t ATime) { return TimeInStream(ic, AStream, ATime); };
    int r = ff::avformat_seek_file(ic, AStream, at(min), at(target), at(max), is->seek_flags);
    if (r < 0) r = ff::av_seek_frame(ic, AStream, at(target), is->seek_flags);
    if (r < 0) r = ff::av_seek_frame(ic, AStream, at(target), is->seek_flags ^ AVSEEK_FLAG_BACKWARD);
    return r;
  };
  auto seek = [&] {
    int r = SoundSeekStream(is) >= 0 ? seekOn(SoundSeekStream(is)) : -1;
    if (r < 0) r = seekOn(-1);
    // A search by the pictures' time stamps finds no place where they lie far apart (a song's few
    // pictures in a transport stream): the sound's are searched.
    if (r < 0 && timeSeek && is->audio_stream >= 0 && SoundSeekStream(is) < 0) r = seekOn(is->audio_stream);
    return r;
  };
  // Inputs without an index of key frames (transport and program streams) are searched by time stamp,
  // which cannot land before the first packets of every stream: their start is byte 0.
  const bool searchedInput = (ic->iformat->flags & AVFMT_TS_DISCONT) != 0;
  const bool toTheStart = searchedInput && toTheInputsStart;
  const bool movingPictures = is->video_stream >= 0 && !is->video_is_still;
  // A place at or past the pictures' end, as the input tells it, in a file with sound: the sound is
  // sought alone to the place, and their last picture is fetched for it.
  bool pastThePictures = timeSeek && movingPictures && is->audio_stream >= 0 &&
                         static_cast<double>(target) / 1000000.0 >= is->video_span_end;
  TReadAhead readAhead;
  int ret = -1;
  if (StillPictureAlone(is))
    ret = 0;  // a playback of a still picture alone reads nothing of the input: the seek is the picture's new place
  else if (toTheStart)
    ret = ff::av_seek_frame(ic, -1, 0, AVSEEK_FLAG_BYTE);
  else if (pastThePictures && LandSoundAlone(is, target, is->video_span_end, readAhead))
    ret = 0;
  if (ret < 0) ret = seek();
  // A place before the pictures' first key frame, in a file with sound: the sound is sought alone to
  // the place, and the pictures come as the reading reaches them.
  bool beforeThePictures = false;
  if (ret >= 0 && timeSeek && movingPictures && is->audio_stream >= 0 && !pastThePictures && !searchedInput &&
      BeforeTheIndexedPictures(is, target)) {
    beforeThePictures = LandSoundAlone(is, target, std::numeric_limits<double>::quiet_NaN(), readAhead);
    if (!beforeThePictures) ret = seek();
  }
  if (ret < 0) {
    player->LogError(FormatText("%s: error while seeking", is->filename.c_str()), false);
    if (is->video_stream >= 0) player->FPictEvent.Set();
  }
  bool videoFlushed = false;
  // The reading for the seek met the input's end before any picture passed the place, the pictures
  // ending at picturesEnd (seconds).
  bool endedBeforeThePlace = false;
  double picturesEnd = std::numeric_limits<double>::quiet_NaN();
  // Inputs searched by time stamp land on any picture, also with sfAny asked for nothing else: the
  // decoder shows nothing before the next key frame, so the key frame at or before the target is looked
  // for. The same where the input does not tell the pictures' span (FLV): the reading from the landing
  // tells whether a picture passes the place.
  if (ret >= 0 && movingPictures && timeSeek && !toTheStart && !pastThePictures && !beforeThePictures &&
      (searchedInput || std::isnan(is->video_span_end)))
    LandOnKeyFrame(is, target, is->seek_count, readAhead, seek, endedBeforeThePlace, picturesEnd, ALeftBehind);
  // No picture passes the place: with sound, it is played from the place, and the last picture fetched.
  if (endedBeforeThePlace && is->audio_stream >= 0) {
    ALeftBehind.reset();
    readAhead.Clear();
    if (!LandSoundAlone(is, target, picturesEnd, readAhead)) {
      player->LogError(FormatText("%s: error while seeking the sound", is->filename.c_str()), false);
      ret = seek();
    }
    pastThePictures = ret >= 0;
  }
  const double place = ret >= 0 && timeSeek ? static_cast<double>(target) / 1000000.0 : std::numeric_limits<double>::quiet_NaN();
  if (ret >= 0) {
    is->seek_video_landing = std::numeric_limits<double>::quiet_NaN();
    is->input_ended = 0;
    is->video_end_queued = false;
    is->read_past_pictures_end = false;
    is->read_past_sound_end = false;
    is->sound_read_to = place;
    is->sound_gone_before = place >= is->audio_span_end ? place : std::numeric_limits<double>::quiet_NaN();
    // Counted, with its place, before anyone can act on it: what the video thread decided for an older
    // seek is not written out any more (see seek_serial). With video, marked before the video thread
    // can meet the flush: the first picture it decodes after the flush is then the one it takes as the
    // seek's (and a pause stops after), and the sound, flushed next, waits for that picture (not for
    // one fetched for a place past the pictures: the sound plays from the place at once).
    sdl::SDL_mutexP(is->pictq_mutex);
    const unsigned seek = ++is->seek_serial;
    // Everything from here on is of a new stretch of the time line.
    is->time_line.Restart();
    PublishStretches(is);
    is->read_from = is->read_to = std::numeric_limits<double>::quiet_NaN();
    is->reread_marks.clear();
    is->queued_marks.clear();
    is->audio_skip_until = place;
    is->seek_past_pictures = pastThePictures || endedBeforeThePlace;
    is->plays_from_the_start = toTheInputsStart;
    if (is->video_stream >= 0) {
      is->seek_flushed = 0;
      is->seek_done = 1;
      if (pastThePictures || beforeThePictures)
        EndSoundWait(is);
      else
        MakeSoundWaitForPicture(is, place);
    }
    sdl::SDL_mutexV(is->pictq_mutex);
    if (is->audio_stream >= 0) {
      PacketQueueFlush(is->audioq);
      // Nothing is decoded while paused, so the audio clock (the position) would keep the old place
      // until play goes on: it says the new place from now on, and the sound of the old place still
      // waiting for the device is dropped. After the flush, so that no packet of the old place moves
      // it again, and before the new place's packets.
      if (timeSeek) PutSoundAtPlace(is, place, seek);
      PacketQueuePut(is->audioq, &player->Fflush_pkt, &player->Fflush_pkt);
    }
    if (is->subtitle_stream >= 0) {
      PacketQueueFlush(is->subtitleq);
      PacketQueuePut(is->subtitleq, &player->Fflush_pkt, &player->Fflush_pkt);
    }
    is->pictures_fetched = pastThePictures;
    if (is->video_stream >= 0) {
      videoFlushed = true;
      PacketQueueFlush(is->videoq);
      PacketQueuePut(is->videoq, &player->Fflush_pkt, &player->Fflush_pkt);
      player->FPictEvent.Reset();
    }
    for (AVPacket* p : readAhead.Packets()) QueuePacket(is, player, p);
    if (pastThePictures) AFetch.Start(is, place, seek);
  }
  is->ErrorEOF = 0;
  is->ReachEOF = 0;
  // The video thread may have queued the seek's first picture already (it then cleared seek_done). A
  // seek that failed changed nothing: no picture of it is to come.
  sdl::SDL_mutexP(is->pictq_mutex);
  if (!videoFlushed) is->seek_done = ret >= 0 ? 1 : 0;
  is->seek_req = 0;  // after seek_done: a pause always sees one of the two (StreamTogglePause)
  // Seeking lasts until the first picture after the seek is queued, without video until here.
  if (is->video_stream < 0 || is->seek_done == 0) player->FSeeking = false;
  sdl::SDL_mutexV(is->pictq_mutex);
  player->FSeekEvent.Set();
  APlace = place;
  return videoFlushed;
}

// The streams whose reading tells holes in the others from jumps of the time stamps (TimeLine.h): the
// sound and the moving pictures played.
void WatchTheTimeLine(TVideoState* is) {
  is->time_line.Watch(is->audio_stream, is->video_stream >= 0 && !is->video_is_still ? is->video_stream.load() : -1);
}

// A new sound track plays from APlace (seconds on the continuous time line), the place the playback is
// at, not from where the read-ahead has read to (seconds on): the input is read again from a little
// before the place for it, while the packets of the other streams up to those already queued are passed
// over (see reread_marks), so that the pictures go on as they were. The new sound before the place is
// left out as a seek's is, and the sound's clock stands at the place meanwhile. False when the input
// cannot be sought there (the new sound then plays from where the reading is).
bool ReadTheNewSoundFromThePlace(TVideoState* is, double APlace) {
  AVFormatContext* ic = is->ic;
  if (std::isnan(APlace) || StillPictureAlone(is)) return false;
  const double stamp = StampOfTime(is, APlace);
  if (SeekAtOrBefore(ic, is->audio_stream, static_cast<std::int64_t>(std::llround(stamp * 1000000.0))) < 0) return false;
  is->reread_marks = is->queued_marks;
  is->reread_marks.erase(is->audio_stream);
  // The new sound takes the stretches of the time line the other streams have crossed already.
  is->time_line.Reread(is->audio_stream, APlace);
  is->input_ended = 0;
  is->read_past_sound_end = false;
  is->sound_read_to = APlace;
  is->sound_gone_before = std::numeric_limits<double>::quiet_NaN();
  sdl::SDL_mutexP(is->pictq_mutex);
  // Whatever of the new sound the reading meets before the place is left out, however far back it
  // landed (the pictures' key frame before the place).
  is->seek_video_landing = -std::numeric_limits<double>::infinity();
  EndSoundWait(is);
  const unsigned seek = is->seek_serial;
  sdl::SDL_mutexV(is->pictq_mutex);
  PutSoundAtPlace(is, APlace, seek);
  return true;
}

// Carries out a stream switch the host asked for. A fetch of the last picture ends with the pictures'
// stream it was for: the pictures are read again from where the reading stands. A new sound track is
// read from the place the playback is at (ReadTheNewSoundFromThePlace). True when the input is read
// again from an earlier place.
bool ServeSwitchRequest(TVideoState* is, TLastPictureFetch& AFetch) {
  if (is->switch_req != 1) return false;
  const bool sound = is->switch_type == AVMEDIA_TYPE_AUDIO;
  if (!sound) {
    AFetch.Stop();
    is->pictures_fetched = false;
  }
  auto played = [is] { return is->switch_type == AVMEDIA_TYPE_AUDIO ? is->audio_stream.load() : is->video_stream.load(); };
  const int before = played();
  const double place = sound && before >= 0 ? GetAudioClock(is) : std::numeric_limits<double>::quiet_NaN();
  is->switch_result = SwitchStream(is, is->switch_type, is->switch_index);
  const bool switched = played() != before;
  if (switched) is->time_line.Forget(before);
  WatchTheTimeLine(is);
  const bool reread = sound && switched && is->audio_stream >= 0 && ReadTheNewSoundFromThePlace(is, place);
  is->switch_req = 2;
  return reread;
}

void ReadLoop(TVideoState* is, TCustomPlayer* player) {
  AVFormatContext* ic = is->ic;
  AVPacket* pkt = ff::av_packet_alloc();
  if (pkt == nullptr) return;
  bool eof = false;
  TLastPictureFetch fetch;  // stopped before the streams close (the caller closes them after this returns)
  // After a seek whose search for the key frame crossed a join: what is still to come of the recording
  // before it is left out.
  std::optional<TJoinsOnTheWay> leftBehind;
  // The still picture is queued at the start and again after each seek that flushed the video.
  bool stillPictureDue = true;
  double stillPlace = StartPlace(is, player);
  while (is->abort_request == 0) {
    if (is->paused != is->last_paused) {
      is->last_paused = is->paused;
      if (is->paused)
        is->read_pause_return = ff::av_read_pause(ic);
      else
        ff::av_read_play(ic);
    }
    if (ServeSwitchRequest(is, fetch)) {
      eof = false;
      leftBehind.reset();
    }
    if (is->seek_req) {
      if (CarryOutSeek(is, player, fetch, stillPlace, leftBehind)) stillPictureDue = true;
      eof = false;
    }
    if (stillPictureDue && is->video_stream >= 0 && is->video_is_still) QueueStillPicture(is, player, stillPlace);
    stillPictureDue = false;
    bool audioOpen = is->audio_stream >= 0, videoOpen = is->video_stream >= 0,
         subOpen = is->subtitle_stream >= 0;
    int total = (audioOpen ? is->audioq.Size() : 0) + (videoOpen ? is->videoq.Size() : 0) +
                (subOpen ? is->subtitleq.Size() : 0);
    // A still picture is queued whole: it asks for no reading, but where it is all that plays, the
    // input is read through (nothing of it kept) so that its end is seen.
    // Pictures fetched for a seek past their end ask for no reading either.
    bool hungry = (audioOpen && is->audioq.Size() <= kMinAudioQueueSize) ||
                  (videoOpen && !is->video_is_still && !is->pictures_fetched && is->videoq.Count() <= kMinFrames) ||
                  (subOpen && is->subtitleq.Count() <= kMinFrames) || StillPictureAlone(is);
    if (total > kMaxQueueSize || !hungry) {
      // The queues are full and hold no video: no picture can come before the sound drains them, so
      // the sound waits for none. Full and holding no sound: no sound can come before the pictures
      // drain them (sound that starts long after the pictures), so the sound's clock runs on without.
      if (total > kMaxQueueSize && videoOpen && is->videoq.Count() == 0) EndSoundWaitLocked(is);
      // Full, with the reading well past the pictures' end: the video's packets are over as far as the
      // read-ahead can tell. Their end is queued, so that the decoder gives the last pictures it holds
      // (and the last picture stands for a seek's place past the pictures) without waiting for the
      // input's end, which lies minutes on where much sound follows the pictures. Not before the
      // read-ahead is full: an encoder's last pictures written at the file's end, after the sound, are
      // then read before their end, and decoded with the pictures before them.
      if (total > kMaxQueueSize && videoOpen && is->read_past_pictures_end) QueueVideoEnd(is, player);
      is->sound_held_up = total > kMaxQueueSize && audioOpen && is->audioq.Count() == 0;
      // Full, holding no sound, and the pictures wait for the sound's clock: no sound comes before they
      // drain the read-ahead, so the sound is over as far as it can tell, also where the input tells
      // no sound's span and the read-ahead holds less than the interleaving's slack (pictures of many
      // bytes).
      if (is->sound_held_up && videoOpen && NextPictureTime(is) >= GetAudioClock(is)) is->read_past_sound_end = true;
      SleepMs(10);
      continue;
    }
    is->sound_held_up = false;
    // The end is taken from the demuxer's own end of file, so that packets it still buffered are
    // read before the end is reported.
    if (eof) {
      is->input_ended = 1;
      // The end of the pictures, and of a waiting seek's wait for one; a fetched picture ends them itself.
      if (videoOpen && !is->pictures_fetched) {
        QueueVideoEnd(is, player);
        player->FPictEvent.Set();
      }
      SleepMs(10);
      total = (audioOpen ? is->audioq.Size() : 0) + (videoOpen ? is->videoq.Size() : 0) +
              (subOpen ? is->subtitleq.Size() : 0);
      if (total == 0) is->ReachEOF = 1;
      continue;
    }
    is->Reading = 1;
    int ret = ff::av_read_frame(ic, pkt);
    is->Reading = 0;
    if (is->abort_request) {
      ff::av_packet_unref(pkt);
      break;
    }
    if (ret < 0) {
      if (ret == AVERROR(EAGAIN)) {
        SleepMs(10);
        continue;
      }
      if (videoOpen && !is->pictures_fetched) player->FPictEvent.Set();
      if (!is->IsImage2 && !is->ErrorEOF) {
        is->ErrorEOF = 1;
        if (ret == AVERROR_EOF) {
          DefaultLogger()->Log(player, llInfo, "reach end of file: " + is->filename);
        } else {
          char text[2048];
          std::snprintf(text, sizeof text, "error #%d while reading file: %s", ret, is->filename.c_str());
          player->LogError(text, false);
        }
      }
      if (ret == AVERROR_EOF) eof = true;
      if (ic->pb != nullptr && ic->pb->error != 0 && ret != AVERROR_EOF) break;
      SleepMs(100);
      continue;
    }
    const bool ofStream = pkt->stream_index >= 0 && pkt->stream_index < static_cast<int>(ic->nb_streams);
    if (!(leftBehind && ofStream && leftBehind->LeftBehind(ic->streams[pkt->stream_index], pkt)))
      QueuePacket(is, player, pkt);
    ff::av_packet_unref(pkt);
  }
  ff::av_packet_free(&pkt);
  while (is->abort_request == 0) {
    ServeSwitchRequest(is, fetch);
    SleepMs(10);
  }
}

}  // namespace

int DecodeThread(void* AArg) {
  auto* is = static_cast<TVideoState*>(AArg);
  TCustomPlayer* player = is->Owner;
  is->video_stream = -1;
  is->audio_stream = -1;
  is->subtitle_stream = -1;
  CurrentVideoState = is;
  bool opened = OpenInput(is, player);
  if (opened) {
    is->Opened = 1;
    while (is->ReadAllowed == 0 && is->abort_request == 0) SleepMs(1);
    // Nothing read yet: the sound's clock stands at the start, and the sound waits for the first picture.
    WatchTheTimeLine(is);
    is->time_line.Restart();
    PublishStretches(is);
    const double start = StartPlace(is, player);
    is->sound_read_to = start;
    AnchorAudioClock(is, start);
    sdl::SDL_mutexP(is->pictq_mutex);
    is->plays_from_the_start = player->start_time == AV_NOPTS_VALUE;
    MakeSoundWaitForPicture(is, start);
    sdl::SDL_mutexV(is->pictq_mutex);
    ReadLoop(is, player);
  }
  if (is->Opened != 1) is->Opened = -1;
  CurrentVideoState = nullptr;
  if (is->audio_stream >= 0) StreamComponentClose(is, is->audio_stream);
  if (is->video_stream >= 0) StreamComponentClose(is, is->video_stream);
  if (is->subtitle_stream >= 0) StreamComponentClose(is, is->subtitle_stream);
  DropFetchedPicture(is);
  if (opened) player->AVProbe()->SetFileHandle(nullptr);
  if (is->ic != nullptr) CloseInput(&is->ic);
  if (!opened) {
    // As for every end of a playback; Open shuts SDL down with the event still queued.
    SDL_Event event{};
    event.type = FF_QUIT_EVENT;
    event.user.data1 = is;
    sdl::SDL_PushEvent(&event);
  }
  if (is->Opened == -1) is->Opened = -2;
  return 0;
}

bool TCustomPlayer::StreamSeek(TVideoState* is, std::int64_t APos, std::int64_t ARel, TSeekFlags AFlags,
                               bool AFromReadPos, TSeekCount ACount) {
  if (is->seek_req) return false;
  FSeeking = true;
  is->seek_paused = is->paused.load();
  is->seek_from_read_pos = AFromReadPos;
  is->seek_count = ACount;
  is->seek_pos = APos;
  is->seek_rel = ARel;
  is->seek_flags = SeekFlagsToInt(AFlags);
  FSeekEvent.Reset();
  is->seek_req = 1;
  return true;
}

void TCustomPlayer::WaitForSeekEnd(TVideoState* is, bool AHasVideo) {
  // Only the pointer is compared: the state may be freed while the main thread serves its queue.
  auto waitFor = [this, is](platform::ManualResetEvent& AEvent) {
    while (!AEvent.WaitFor(std::chrono::milliseconds(100))) {
      if (FVideoState != is) return false;
      if (platform::IsMainThread()) PumpMessages();
    }
    return FVideoState == is;
  };
  if (waitFor(FSeekEvent) && AHasVideo) waitFor(FPictEvent);
}
