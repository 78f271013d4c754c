#include "Src/SourceChoice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "Src/FFUtils.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/InputOpening.h"

bool HasDecodableParameters(const AVCodecParameters* APar) {
  switch (APar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
      return APar->format != AV_PIX_FMT_NONE && APar->width > 0 && APar->height > 0;
    case AVMEDIA_TYPE_AUDIO:
      return APar->sample_rate > 0 && APar->ch_layout.nb_channels > 0;
    default:
      return true;
  }
}

double ParseClockText(const char* AText) {
  unsigned hours = 0, minutes = 0;
  double seconds = 0;
  int used = 0;
  if (AText == nullptr || std::sscanf(AText, "%u:%u:%lf%n", &hours, &minutes, &seconds, &used) != 3 ||
      AText[used] != '\0' || minutes >= 60 || !(seconds >= 0 && seconds < 60))
    return std::numeric_limits<double>::quiet_NaN();
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

namespace {

// Seconds the track lasts as its container tells: its own duration, else its DURATION tag (the track's
// end on the input's time line, taken from the track's start where it lies past it); NaN unknown.
double TrackLength(const AVStream* AStream) {
  if (AStream->duration != AV_NOPTS_VALUE && AStream->duration > 0)
    return static_cast<double>(AStream->duration) * av_q2d(AStream->time_base);
  const AVDictionaryEntry* tag = ff::av_dict_get(AStream->metadata, "DURATION", nullptr, 0);
  if (tag == nullptr) return std::numeric_limits<double>::quiet_NaN();
  const double told = ParseClockText(tag->value);
  const double start = AStream->start_time != AV_NOPTS_VALUE && AStream->start_time > 0
                           ? static_cast<double>(AStream->start_time) * av_q2d(AStream->time_base)
                           : 0.0;
  return told >= start ? told - start : told;
}

bool HasSound(const AVFormatContext* AInput) {
  for (unsigned i = 0; i < AInput->nb_streams; ++i)
    if (AInput->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return true;
  return false;
}

}  // namespace

// One frame's time is the average rate's, which the probing read takes from the packets' own durations
// (it is the one frame's duration for a track of one picture). A track of two or more frames lasts
// longer than one and a half of them. A track that ends where it starts holds one packet without a
// duration (a cover copied from an MP3 into Matroska).
bool IsOnePictureTrack(const AVFormatContext* AInput, const AVStream* AStream) {
  constexpr double kOneFrameSlack = 1.5;  // frames: a track's length rounded to the container's clock
  constexpr double kNoLength = 0.0015;    // seconds: a millisecond clock's rounding of both ends
  if (AInput == nullptr || AStream == nullptr || AStream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
      IsAttachedPicture(AStream))
    return false;
  const double length = TrackLength(AStream);
  bool onePicture = false;
  if (AStream->nb_frames > 0) {
    onePicture = AStream->nb_frames == 1;
  } else {
    const AVRational rate = AStream->avg_frame_rate;
    const double frame = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.0;
    onePicture = length >= 0 && (length <= kNoLength || (frame > 0 && length <= kOneFrameSlack * frame));
  }
  if (!onePicture || !HasSound(AInput) || AInput->duration == AV_NOPTS_VALUE) return false;
  const double inputLength = static_cast<double>(AInput->duration) / AV_TIME_BASE;
  return inputLength > (std::isnan(length) ? 0.0 : length) + kNoLength;
}

namespace {

// A video stream whose headers tell neither its frame count nor its frame rate: one picture and a
// slide show look alike.
bool PictureCountUntold(const AVStream* AStream) {
  const AVRational rate = AStream->avg_frame_rate;
  return AStream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !IsAttachedPicture(AStream) &&
         AStream->nb_frames == 0 && (rate.num == 0 || rate.den == 0) && AStream->discard != AVDISCARD_ALL;
}

// The byte position of AInput's reading; negative when unknown.
std::int64_t ReadPosition(AVFormatContext* AInput) { return ff::avio_seek(AInput->pb, 0, SEEK_CUR); }

}  // namespace

const AVPacket* TOnePicturePackets::Of(int AStream) const {
  for (const auto& [stream, packet] : FPackets)
    if (stream == AStream) return packet;
  return nullptr;
}

void TOnePicturePackets::Put(int AStream, AVPacket* APacket) { FPackets.emplace_back(AStream, APacket); }

void TOnePicturePackets::Clear() {
  for (auto& [stream, packet] : FPackets) ff::av_packet_free(&packet);
  FPackets.clear();
}

int CountPicturesWhereUntold(AVFormatContext* AInput, TOnePicturePackets* AOnePictures) {
  if (AInput == nullptr || AInput->pb == nullptr || (AInput->pb->seekable & AVIO_SEEKABLE_NORMAL) == 0 ||
      (AInput->iformat->flags & AVFMT_NOFILE) != 0 || !HasSound(AInput) || AInput->duration == AV_NOPTS_VALUE ||
      AInput->duration <= 0)
    return 0;
  // Per stream: the packets seen (-1: not counted) and the first one (kept for AOnePictures), or its
  // duration.
  std::vector<int> packets(AInput->nb_streams, -1);
  std::vector<std::int64_t> firstDuration(AInput->nb_streams, 0);
  TOnePicturePackets firsts;  // of the streams whose parameters are unknown, and of those AOnePictures takes
  if (!IsMpegStream(AInput->iformat)) AOnePictures = nullptr;
  int undecided = 0;
  for (unsigned i = 0; i < AInput->nb_streams; ++i)
    if (PictureCountUntold(AInput->streams[i])) packets[i] = 0, ++undecided;
  if (undecided == 0) return 0;

  const std::int64_t from = ReadPosition(AInput);
  AVPacket* packet = from >= 0 ? ff::av_packet_alloc() : nullptr;
  if (packet == nullptr) return 0;  // nothing read (no bound to the read, or no memory): left untold
  bool atEnd = false;
  while (undecided > 0) {
    const int ret = ff::av_read_frame(AInput, packet);
    if (ret == AVERROR_EOF) {
      atEnd = true;
      break;
    }
    if (ret < 0) break;  // a damaged file, EAGAIN of a non-blocking input, the interrupt callback: unknown
    const int index = packet->stream_index;
    if (index >= 0 && index < static_cast<int>(packets.size()) && packets[index] >= 0) {
      if (++packets[index] == 1) {
        firstDuration[index] = packet->duration;
        if (AOnePictures != nullptr || LacksStreamParameters(AInput->streams[index]))
          firsts.Put(index, ff::av_packet_clone(packet));
      }
      if (packets[index] == 2) --undecided;
    }
    ff::av_packet_unref(packet);
    const std::int64_t at = ReadPosition(AInput);
    if (at < 0 || at - from > kPictureCountBudget) break;
  }
  ff::av_packet_free(&packet);
  if (atEnd) {
    for (unsigned i = 0; i < AInput->nb_streams; ++i) {
      if (packets[i] != 1) continue;
      AVStream* st = AInput->streams[i];
      st->nb_frames = 1;
      st->duration = firstDuration[i] > 0 ? firstDuration[i] : AV_NOPTS_VALUE;
      // A track whose one packet a transport or program stream gives out only at its end: the search
      // for parameters did not meet it, the count did.
      if (LacksStreamParameters(st) && firsts.Of(static_cast<int>(i)) != nullptr)
        TakeParametersFromPacket(st, firsts.Of(static_cast<int>(i)));
      if (AOnePictures != nullptr && firsts.Of(static_cast<int>(i)) != nullptr)
        AOnePictures->Put(static_cast<int>(i), ff::av_packet_clone(firsts.Of(static_cast<int>(i))));
    }
  }
  return SeekToFirstPacket(AInput);
}

bool IsCoverStream(const AVFormatContext* AInput, const AVStream* AStream) {
  return IsAttachedPicture(AStream) || IsOnePictureTrack(AInput, AStream);
}

bool HasMovingPictures(const AVFormatContext* AInput) {
  if (AInput == nullptr) return false;
  for (unsigned i = 0; i < AInput->nb_streams; ++i) {
    const AVStream* st = AInput->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !IsCoverStream(AInput, st)) return true;
  }
  return false;
}

// The library no longer tells how many frames the probing read of each stream; av_find_best_stream
// still weighs that count (after the default disposition, and before the bit rate), so its answer stands
// in for it. Where it gives none, the first stream of the kind wins. The frame count the container
// declares is not used: a later track with more, shorter frames would win by it.
int SourceRank(AVFormatContext* AInput, const AVStream* AStream) {
  const AVMediaType type = AStream->codecpar->codec_type;
  int rank = HasDecodableParameters(AStream->codecpar) ? 4 : 0;
  if (!IsCoverStream(AInput, AStream)) rank += 2;
  if (ff::av_find_best_stream(AInput, type, -1, -1, nullptr, 0) == AStream->index) rank += 1;
  return rank;
}

int SourceOf(AVFormatContext* AInput, AVMediaType AType) {
  int found = -1;
  int best = -1;
  for (unsigned i = 0; i < AInput->nb_streams; ++i) {
    const AVStream* st = AInput->streams[i];
    if (st->codecpar->codec_type != AType || st->discard == AVDISCARD_ALL) continue;
    const int rank = SourceRank(AInput, st);
    if (rank > best) {
      best = rank;
      found = static_cast<int>(i);
    }
  }
  return found;
}

bool StreamParametersUnknown(const AVStream* AStream) {
  // What the search wants of a stream, less its sample format (which a decoder opened on the stream
  // tells itself): only streams of sound and pictures lack anything.
  return LacksStreamParameters(AStream) && !HasDecodableParameters(AStream->codecpar);
}

std::string UnknownParametersText(const AVStream* AStream) {
  return AStream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO
             ? "sound that tells no sample rate or channel count (none of its packets was met where the file was "
               "searched)"
             : "pictures that tell no size or format (none of their packets was met where the file was searched)";
}
