// The landing of a seek past the pictures' end (see SeekPastPictures.h).
#include "Src/FFPlay/SeekPastPictures.h"

#include <cmath>
#include <limits>

#include "Src/MyUtils.h"

void TReadAhead::Clear() {
  for (AVPacket*& p : FPackets) ff::av_packet_free(&p);
  FPackets.clear();
}

bool TReadAhead::Take(AVPacket* APkt) {
  AVPacket* p = ff::av_packet_alloc();
  if (p == nullptr) return false;
  ff::av_packet_move_ref(p, APkt);
  FPackets.push_back(p);
  return true;
}

std::int64_t PacketTime(const AVStream* AStream, const AVPacket* APkt, bool APreferPts) {
  std::int64_t ts = APreferPts && APkt->pts != AV_NOPTS_VALUE ? APkt->pts : APkt->dts;
  if (ts == AV_NOPTS_VALUE) ts = APkt->pts;
  return ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ff::av_rescale_q(ts, AStream->time_base, AV_TIME_BASE_Q);
}

double PacketSeconds(const TVideoState* is, const AVPacket* APkt, bool APreferPts) {
  if (APkt->stream_index < 0 || APkt->stream_index >= static_cast<int>(is->ic->nb_streams))
    return std::numeric_limits<double>::quiet_NaN();
  const std::int64_t time = PacketTime(is->ic->streams[APkt->stream_index], APkt, APreferPts);
  return time == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(time) / 1000000.0;
}

namespace {

// Seeks the sound on its own stream to ATarget (AV_TIME_BASE units); false when it failed.
bool SeekSoundAlone(TVideoState* is, std::int64_t ATarget) {
  const AVStream* st = is->ic->streams[is->audio_stream];
  const std::int64_t ts = ff::av_rescale_q(ATarget, AV_TIME_BASE_Q, st->time_base);
  return ff::avformat_seek_file(is->ic, is->audio_stream, INT64_MIN, ts, INT64_MAX, 0) >= 0;
}

// The pictures' last key frame at or before ATarget (AV_TIME_BASE units) by the input's index: its time
// (seconds) and its place in the file (bytes; -1 not told). Time NaN where the index does not tell.
struct TKeyFrameEntry {
  double Time = std::numeric_limits<double>::quiet_NaN();
  std::int64_t Pos = -1;
};

TKeyFrameEntry LastKeyFrameBefore(const TVideoState* is, std::int64_t ATarget) {
  AVStream* st = is->ic->streams[is->video_stream];
  const AVIndexEntry* entry = ff::avformat_index_get_entry_from_timestamp(
      st, ff::av_rescale_q(ATarget, AV_TIME_BASE_Q, st->time_base), AVSEEK_FLAG_BACKWARD);
  TKeyFrameEntry key;
  if (entry == nullptr || (entry->flags & AVINDEX_KEYFRAME) == 0 || entry->timestamp == AV_NOPTS_VALUE) return key;
  key.Time = static_cast<double>(entry->timestamp) * av_q2d(st->time_base);
  key.Pos = entry->pos;
  return key;
}

enum class TStretchRead { Done, NotThere, Failed };

// Reads on from a seek of the sound alone to ATarget (AV_TIME_BASE units), keeping every packet in
// AKept, until the first picture comes: Done when it is a key frame (the demuxer reads each stream from
// a place of its own, the pictures from their last key frame before the place), NotThere when it is not,
// or when the sound comes the interleaving's slack past the place, or the input ends, first (the
// demuxer reads every stream from one place, the sound's). Failed: out of memory, or the playback
// closes.
TStretchRead ReadPicturesBesideTheSound(TVideoState* is, std::int64_t ATarget, TReadAhead& AKept) {
  constexpr int kMaxPackets = 20000;
  const double until = static_cast<double>(ATarget) / 1000000.0 + kInterleaveSlack;
  AVPacket* pkt = ff::av_packet_alloc();
  if (pkt == nullptr) return TStretchRead::Failed;
  TStretchRead result = TStretchRead::NotThere;
  for (int n = 0; n < kMaxPackets && is->abort_request == 0; ++n) {
    is->Reading = 1;
    const int ret = ff::av_read_frame(is->ic, pkt);
    is->Reading = 0;
    if (ret < 0) break;
    const bool picture = pkt->stream_index == is->video_stream;
    const bool key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
    const bool soundPast = pkt->stream_index == is->audio_stream && PacketSeconds(is, pkt) > until;
    if (!AKept.Take(pkt)) {
      result = TStretchRead::Failed;
      break;
    }
    if (picture) {
      result = key ? TStretchRead::Done : TStretchRead::NotThere;
      break;
    }
    if (soundPast) break;
  }
  ff::av_packet_free(&pkt);
  return is->abort_request != 0 ? TStretchRead::Failed : result;
}

// Reads on from where the input stands, keeping the video's packets from the key frame at AFromKey
// (seconds; NaN: from the first packet) on in AKept and dropping the rest (sound and subtitles before
// the place APlace, seconds), until the pictures are over: a packet of another stream the
// interleaving's slack past their end, or the input's end. Where the pictures kept fall short of their
// end, the rest were written elsewhere (an encoder's last pictures written late, after minutes of
// sound): the reading goes on for them up to the place, from where the playback's own reading comes to
// any still missing. AKept is emptied unless Done: NotThere when that key frame was not met, Failed
// when the stretch holds more than the read-ahead (or out of memory, or the playback closes). AWhole:
// the pictures kept reach their end.
TStretchRead KeepPicturesToTheirEnd(TVideoState* is, double AFromKey, double APlace, TReadAhead& AKept, bool& AWhole) {
  constexpr double kKeySlack = 0.002;  // the index's time and the packet's, each rounded
  const double picturesEnd = is->video_span_end;
  AVPacket* pkt = ff::av_packet_alloc();
  if (pkt == nullptr) return TStretchRead::Failed;
  AKept.Clear();
  AWhole = false;
  bool fromKey = std::isnan(AFromKey);
  double keptTo = -std::numeric_limits<double>::infinity();  // the end of the latest picture kept
  TStretchRead result = TStretchRead::Done;
  int bytes = 0;
  while (is->abort_request == 0) {
    is->Reading = 1;
    const int ret = ff::av_read_frame(is->ic, pkt);
    is->Reading = 0;
    if (ret < 0) break;
    const double time = PacketSeconds(is, pkt, true);
    if (pkt->stream_index == is->video_stream) {
      if (!fromKey && (pkt->flags & AV_PKT_FLAG_KEY) != 0 && time >= AFromKey - kKeySlack) fromKey = true;
      bytes += fromKey ? pkt->size : 0;
      if (bytes > kMaxReadAhead) {
        result = TStretchRead::Failed;
        break;
      }
      if (fromKey) {
        const double length = pkt->duration > 0 ? static_cast<double>(pkt->duration) * av_q2d(is->video_st.load()->time_base) : 0;
        if (time + length > keptTo) keptTo = time + length;
        if (!AKept.Take(pkt)) {
          result = TStretchRead::Failed;
          break;
        }
      }
    } else if (time >= APlace || (time > picturesEnd + kInterleaveSlack && keptTo >= picturesEnd - kLongPicture)) {
      break;
    }
    ff::av_packet_unref(pkt);
  }
  ff::av_packet_free(&pkt);
  if (!fromKey && result == TStretchRead::Done) result = TStretchRead::NotThere;
  if (result != TStretchRead::Done) AKept.Clear();
  AWhole = result == TStretchRead::Done && keptTo >= picturesEnd - kLongPicture;
  return is->abort_request != 0 ? TStretchRead::Failed : result;
}

// Reads the pictures' last stretch before ATarget (AV_TIME_BASE units) into AKept (KeepPicturesToTheirEnd),
// from their last key frame as the index tells it. APlacePos: where in the file the sound of the place
// lies (bytes; -1 unknown). A key frame after it was written late, at the file's end: the demuxer's own
// seek on the pictures' stream reaches it, reading no more than the file's end after it. One before it is
// reached through the sound at its time (a seek on the pictures' stream to their last key frame reads a
// Matroska input to its end first). Where the index does not tell, or the key frame was not met there,
// the stretch is read from where ASeekAgain, the seek on the pictures' stream, lands.
TStretchRead ReadPicturesLastStretch(TVideoState* is, std::int64_t ATarget, std::int64_t APlacePos, TReadAhead& AKept,
                                     bool& AWhole, const std::function<int()>& ASeekAgain) {
  const double place = static_cast<double>(ATarget) / 1000000.0;
  const AVStream* video = is->ic->streams[is->video_stream];
  // The index's last entry may be no picture (FLV's end-of-sequence tag, marked as a key frame): the
  // entry before it is tried too.
  constexpr int kEntriesTried = 2;
  std::int64_t before = ATarget;
  for (int n = 0; n < kEntriesTried && is->abort_request == 0; ++n) {
    const TKeyFrameEntry key = LastKeyFrameBefore(is, before);
    if (std::isnan(key.Time)) break;
    const std::int64_t keyTime = static_cast<std::int64_t>(std::llround(key.Time * 1000000.0));
    const bool writtenLate = key.Pos >= 0 && APlacePos >= 0 && key.Pos > APlacePos;
    const std::int64_t keyTs = ff::av_rescale_q(keyTime, AV_TIME_BASE_Q, video->time_base);
    const bool reached = writtenLate
                             ? ff::av_seek_frame(is->ic, is->video_stream, keyTs, AVSEEK_FLAG_BACKWARD) >= 0
                             : SeekSoundAlone(is, keyTime - static_cast<std::int64_t>(kInterleaveSlack * 1000000.0));
    if (reached) {
      const TStretchRead read = KeepPicturesToTheirEnd(is, key.Time, place, AKept, AWhole);
      if (read != TStretchRead::NotThere) return read;
    }
    before = keyTime - 1000;  // a millisecond before: the entry before it
  }
  if (is->abort_request != 0 || ASeekAgain() < 0) return TStretchRead::Failed;
  return KeepPicturesToTheirEnd(is, std::numeric_limits<double>::quiet_NaN(), place, AKept, AWhole);
}

}  // namespace

TPastPicturesLanding LandPastThePictures(TVideoState* is, std::int64_t ATarget, TReadAhead& AKept,
                                        const std::function<int()>& ASeekAgain) {
  TPastPicturesLanding landing;
  AKept.Clear();
  TStretchRead read = SeekSoundAlone(is, ATarget) ? ReadPicturesBesideTheSound(is, ATarget, AKept) : TStretchRead::Failed;
  if (read == TStretchRead::Done) {
    landing.Result = 0;
    return landing;
  }
  // Where the reading from the place's sound began.
  const std::int64_t placePos = AKept.Packets().empty() ? -1 : AKept.Packets().front()->pos;
  AKept.Clear();
  if (read == TStretchRead::NotThere) {
    bool whole = false;
    read = ReadPicturesLastStretch(is, ATarget, placePos, AKept, whole, ASeekAgain);
    if (read == TStretchRead::Done && SeekSoundAlone(is, ATarget)) {
      landing.Result = 0;
      landing.PicturesWhole = whole;
      return landing;
    }
    AKept.Clear();
  }
  landing.Result = is->abort_request == 0 ? ASeekAgain() : -1;
  return landing;
}

bool LandSoundIfTheReadingEnds(TVideoState* is, std::int64_t ATarget, TReadAhead& AKept,
                               const std::function<int()>& ASeekAgain) {
  constexpr int kMaxPackets = 1000;  // the pictures' last stretch: more is no file's end
  AVPacket* pkt = ff::av_packet_alloc();
  if (pkt == nullptr) return false;
  bool inputEnded = false;
  bool pictures = false;
  int bytes = 0;
  for (int n = 0; n < kMaxPackets && bytes <= kMaxReadAhead && is->abort_request == 0; ++n) {
    is->Reading = 1;
    const int ret = ff::av_read_frame(is->ic, pkt);
    is->Reading = 0;
    if (ret < 0) {
      inputEnded = ret == AVERROR_EOF;
      break;
    }
    const bool sound = pkt->stream_index == is->audio_stream;
    pictures = pictures || pkt->stream_index == is->video_stream;
    bytes += pkt->size;
    if (!AKept.Take(pkt) || sound) break;
  }
  ff::av_packet_free(&pkt);
  if (!inputEnded || is->abort_request != 0) return false;
  bool whole = pictures;
  if (!pictures) {
    // Landed at the input's end: the pictures' last stretch is read from their last key frame, which
    // the search for one after the place indexed on its way.
    bool toTheirEnd = false;
    whole = ReadPicturesLastStretch(is, ATarget, -1, AKept, toTheirEnd, ASeekAgain) == TStretchRead::Done;
    if (!whole) AKept.Clear();
  }
  if (!SeekSoundAlone(is, ATarget)) {
    is->Owner->LogError(FormatText("%s: error while seeking the sound", is->filename.c_str()), false);
    return false;
  }
  return whole;
}
