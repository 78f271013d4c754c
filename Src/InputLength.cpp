// The length of an input (see InputLength.h).
#include "Src/InputLength.h"

#include <algorithm>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/InputOpening.h"
#include "Src/TimeLine.h"

namespace {

// A length computed from the stamps is taken for damage where it is longer than this many times what
// the packets hold, and this many seconds besides (a sound hole, a late stream, a bit rate that varies
// along the input keep theirs).
constexpr double kDamagedLengthFactor = 2.0;
constexpr double kDamagedLengthLeeway = 60.0;

bool HasSoundStream(const AVFormatContext* AInput) {
  for (unsigned i = 0; i < AInput->nb_streams; ++i)
    if (AInput->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
        AInput->streams[i]->discard != AVDISCARD_ALL)
      return true;
  return false;
}

// What the first packets of an input tell of its length.
struct TFirstPackets {
  // Seconds of sound they hold (the longest sound stream's packets' own durations), carried over the
  // input's size; 0 where the reading was cut off or failed before its end or its budget.
  double SoundHeld = 0;
  // Their stamps are damaged by the time line's reading: a stream's first packet lay far from where the
  // others were read (a stream stamped hours from the others, or across the clock's wrap), or the stamps
  // stepped back. Recordings joined with their clocks going on (a jump forward, also where a stream
  // ends with the first recording) are no damage: their length is the stamps' span.
  bool Damaged = false;
};

// Reads AInput's first packets (at most kLengthCheckBytes of them) through a time line of its own, as
// the player and the conversions read them, watching its first sound and first moving pictures.
TFirstPackets ReadFirstPackets(AVFormatContext* AInput) {
  TFirstPackets found;
  AVPacket* packet = ff::av_packet_alloc();
  if (packet == nullptr) return found;
  TTimeLine line;
  line.Open(AInput);
  line.Restart();
  int sound = -1, pictures = -1;
  for (unsigned i = 0; i < AInput->nb_streams; ++i) {
    const AVStream* st = AInput->streams[i];
    if (st->discard == AVDISCARD_ALL || !TTimeLine::Tells(st)) continue;
    if (sound < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) sound = static_cast<int>(i);
    if (pictures < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) pictures = static_cast<int>(i);
  }
  line.Watch(sound, pictures);
  TInputLength held(AInput);
  std::vector<bool> met(AInput->nb_streams, false);
  const std::int64_t from = ff::avio_seek(AInput->pb, 0, SEEK_CUR);
  bool whole = false;  // read to the end or to the budget, not cut off
  for (;;) {
    const int ret = ff::av_read_frame(AInput, packet);
    if (ret < 0) {
      whole = ret == AVERROR_EOF;
      break;
    }
    const int index = packet->stream_index;
    if (index >= 0 && index < static_cast<int>(AInput->nb_streams)) {
      const AVStream* st = AInput->streams[index];
      const TTimeLine::TPlace place = line.NotePacket(st, packet);
      if (place.Jumped < 0 || (place.Jumped != 0 && !met[index])) found.Damaged = true;
      met[index] = true;
      if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) held.NotePacket(st, packet);
    }
    ff::av_packet_unref(packet);
    const std::int64_t at = ff::avio_seek(AInput->pb, 0, SEEK_CUR);
    if (at < 0) break;
    if (at - from > kLengthCheckBytes) {
      whole = true;
      break;
    }
  }
  ff::av_packet_free(&packet);
  if (whole) found.SoundHeld = held.Holds();
  return found;
}

// Seconds a gap may exceed what the input holds by: a stream's last frames beside another's, a count of
// packets read that is a frame or two behind the stamps.
constexpr double kGapLeeway = 1.0;

}  // namespace

TInputLength::TInputLength(const AVFormatContext* AInput) {
  if (AInput == nullptr) return;
  if (AInput->start_time != AV_NOPTS_VALUE) FStart = static_cast<double>(AInput->start_time) / AV_TIME_BASE;
  if (AInput->duration != AV_NOPTS_VALUE) FToldDuration = AInput->duration;
  if (AInput->duration != AV_NOPTS_VALUE && AInput->duration > 0)
    FToldEnd = (FStart * AV_TIME_BASE + static_cast<double>(AInput->duration)) / AV_TIME_BASE;
  // A stream may tell a longer span than the input (AVI takes the input's from its pictures alone).
  for (unsigned i = 0; i < AInput->nb_streams; ++i) {
    const AVStream* st = AInput->streams[i];
    if (st->duration == AV_NOPTS_VALUE || st->duration <= 0 || st->time_base.num <= 0 || st->time_base.den <= 0) continue;
    const double start = st->start_time != AV_NOPTS_VALUE ? static_cast<double>(st->start_time) : 0.0;
    const double streamEnd = (start + static_cast<double>(st->duration)) * av_q2d(st->time_base);
    if (!(streamEnd <= FToldEnd)) FToldEnd = streamEnd;
  }
  FStored = AInput->duration_estimation_method == AVFMT_DURATION_FROM_STREAM;
  FStampsDamaged = AInput->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE && AInput->iformat != nullptr &&
                   (AInput->iformat->flags & AVFMT_TS_DISCONT) != 0;
  if (AInput->pb != nullptr && (AInput->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0) {
    const std::int64_t size = ff::avio_size(AInput->pb);
    if (size > 0) FSize = size;
  }
}

void TInputLength::NotePacket(const AVStream* AStream, const AVPacket* APacket) {
  if (AStream == nullptr || APacket == nullptr) return;
  const AVMediaType type = AStream->codecpar->codec_type;
  if ((type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) || (AStream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
    return;
  if (APacket->pos >= 0 && APacket->size > 0) FBytesRead = std::max(FBytesRead, APacket->pos + APacket->size);
  if (APacket->duration <= 0 || AStream->time_base.num <= 0 || AStream->time_base.den <= 0) return;
  FRead[APacket->stream_index] += static_cast<double>(APacket->duration) * av_q2d(AStream->time_base);
}

double TInputLength::Holds() const {
  double read = 0;
  for (const auto& [stream, seconds] : FRead) read = std::max(read, seconds);
  if (FSize > 0 && FBytesRead > 0 && FBytesRead < FSize)
    read *= static_cast<double>(FSize) / static_cast<double>(FBytesRead);
  return read;
}

bool TInputLength::GapFits(double AGap) const {
  const double holds = Holds();
  const double told = FToldEnd - FStart;  // NaN none
  if (holds > 0) return AGap <= std::min(std::max(holds + kGapLeeway, FStored && told > 0 ? told : 0.0), kLongestGap);
  return AGap <= (told < kLongestGap ? told : kLongestGap);
}

int BoundLengthComputedFromStamps(AVFormatContext* AInput) {
  if (AInput == nullptr || AInput->pb == nullptr || (AInput->pb->seekable & AVIO_SEEKABLE_NORMAL) == 0 ||
      AInput->duration_estimation_method != AVFMT_DURATION_FROM_PTS || AInput->duration == AV_NOPTS_VALUE ||
      AInput->duration <= 0 || !HasSoundStream(AInput))
    return 0;
  const std::int64_t size = ff::avio_size(AInput->pb);
  const double seconds = static_cast<double>(AInput->duration) / AV_TIME_BASE;
  if (size <= 0 || static_cast<double>(size) * 8.0 / seconds >= kLengthCheckBitRate) return 0;
  const TFirstPackets first = ReadFirstPackets(AInput);
  const int back = SeekToFirstPacket(AInput);
  const double holds = first.SoundHeld;
  if (first.Damaged && holds > 0 && seconds > kDamagedLengthFactor * holds + kDamagedLengthLeeway) {
    AInput->duration = static_cast<std::int64_t>(holds * AV_TIME_BASE);
    AInput->duration_estimation_method = AVFMT_DURATION_FROM_BITRATE;
    for (unsigned i = 0; i < AInput->nb_streams; ++i) AInput->streams[i]->duration = AV_NOPTS_VALUE;
  }
  return back;
}
