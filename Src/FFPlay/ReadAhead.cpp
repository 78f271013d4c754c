// Packets read ahead of the queues, and packet times (see ReadAhead.h).
#include "Src/FFPlay/ReadAhead.h"

#include <limits>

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
