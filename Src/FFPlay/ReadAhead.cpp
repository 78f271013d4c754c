// Packets read ahead of the queues, and packet times (see ReadAhead.h).
#include "Src/FFPlay/ReadAhead.h"

#include <algorithm>
#include <limits>

// Keeps read packets in the order taken and turns their stamps into times. PacketTime is the base:
// PacketSeconds scales it to seconds, and Note tries it before counting a time. Note carries FDts
// from call to call, so skipping a packet shifts the times counted after it, and Stamp reads what
// the latest Note left.
void TReadAhead::Clear() {
  for (AVPacket*& p : FPackets) ff::av_packet_free(&p);
  FPackets.clear();
}

bool TReadAhead::Take(AVPacket* APkt) {
  AVPacket* p = ff::av_packet_alloc();
  if (p == nullptr) return false;
  // Moved only after the allocation succeeded, so on false APkt still holds its data and stays the
  // caller's to unref.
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

TPictureStamps::TPictureStamps(AVFormatContext* AInput, const AVStream* AStream) : FStream(AStream), FPicture(0) {
  const AVRational rate = ff::av_guess_frame_rate(AInput, const_cast<AVStream*>(AStream), nullptr);
  // At 25 pictures a second and a time base of 1/90000 this gives 3600.
  if (rate.num > 0 && rate.den > 0) FPicture = ff::av_rescale_q(1, av_inv_q(rate), AStream->time_base);
}

std::int64_t TPictureStamps::Note(const AVPacket* APkt) {
  const std::int64_t own = PacketTime(FStream, APkt, true);
  const std::int64_t length = APkt->duration > 0 ? APkt->duration : FPicture;
  // A packet stamped with its presentation time alone is decoded at that time (a muxer leaves the
  // decoding time out where the two are equal).
  std::int64_t dts = APkt->dts != AV_NOPTS_VALUE ? APkt->dts : APkt->pts;
  // With no length known FDts becomes AV_NOPTS_VALUE, and the counting stops until a packet
  // carries a stamp again.
  if (dts == AV_NOPTS_VALUE && FDts != AV_NOPTS_VALUE && length > 0) dts = FDts + length;
  FDts = dts;
  FPts = AV_NOPTS_VALUE;
  if (own != AV_NOPTS_VALUE || dts == AV_NOPTS_VALUE || (APkt->flags & AV_PKT_FLAG_KEY) == 0) return own;
  // With dts 90000, video_delay 2 and length 3600, FPts is 97200, returned as 1080000 at a 1/90000
  // time base.
  FPts = dts + static_cast<std::int64_t>(std::max(FStream->codecpar->video_delay, 0)) * length;
  return ff::av_rescale_q(FPts, FStream->time_base, AV_TIME_BASE_Q);
}

void TPictureStamps::Stamp(AVPacket* APkt) const {
  if (APkt->pts != AV_NOPTS_VALUE || APkt->dts != AV_NOPTS_VALUE || FPts == AV_NOPTS_VALUE) return;
  APkt->dts = FDts;
  APkt->pts = FPts;
}
