// The length of an input (see InputLength.h).
#include "Src/InputLength.h"

#include <algorithm>

#include "Src/FFmpegLoader/FFmpegApi.h"

namespace {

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
