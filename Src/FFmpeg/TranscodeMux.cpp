// The last step of every packet of a run: from the stream's packet time base into the muxer.
#include <algorithm>
#include <cstring>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

// The figures an encoder attaches to its packets: quality (lambda), picture type, per-plane errors.
void TakeQualityStats(const AVPacket* APacket, TOutputStreamState* AState) {
  std::size_t size = 0;
  const std::uint8_t* data = ff::av_packet_get_side_data(APacket, AV_PKT_DATA_QUALITY_STATS, &size);
  if (data == nullptr || size < 6) return;
  std::int32_t quality = 0;
  std::memcpy(&quality, data, 4);  // little-endian in the side data, as on this machine
  AState->has_coded_stats = true;
  AState->coded_quality = quality;
  AState->coded_pict_type = data[4];
  const int errors = data[5];
  for (int i = 0; i < 4; ++i) {
    std::uint64_t error = 0;
    if (i < errors && size >= 8 + 8 * static_cast<std::size_t>(i + 1)) std::memcpy(&error, data + 8 + 8 * i, 8);
    AState->coded_error[i] = error;
    AState->total_error[i] += error;
  }
}

}  // namespace

void TCustomFFmpeg::MuxPacket(AVFormatContext* os, AVPacket* pkt, TAVOutputStream* ost) {
  struct Unref {
    AVPacket* p;
    ~Unref() { ff::av_packet_unref(p); }
  } unref{pkt};

  AVStream* st = ost->st;
  pkt->stream_index = ost->index;
  if (ost->mux_timebase.num > 0 && ost->mux_timebase.den > 0)
    ff::av_packet_rescale_ts(pkt, ost->mux_timebase, st->time_base);

  // The muxer refuses a dts that does not increase; a copied stream with a jump or a rounding
  // collision would end the run. Move such a dts just past the previous one.
  if (pkt->dts != AV_NOPTS_VALUE && ost->last_mux_dts != AV_NOPTS_VALUE &&
      (os->oformat->flags & AVFMT_NOTIMESTAMPS) == 0) {
    const bool strict = (os->oformat->flags & AVFMT_TS_NONSTRICT) == 0;
    const std::int64_t least = ost->last_mux_dts + (strict ? 1 : 0);
    if (pkt->dts < least) {
      if (Fverbose > 1)
        DefaultLogger()->LogF(this, llVerbose, "Non-monotonous DTS in output stream %d:%d; previous: %lld, current: %lld; changing to %lld",
                              ost->file_index, ost->index, static_cast<long long>(ost->last_mux_dts),
                              static_cast<long long>(pkt->dts), static_cast<long long>(least));
      if (pkt->pts != AV_NOPTS_VALUE && pkt->pts < least) pkt->pts = least;
      pkt->dts = least;
    }
  }
  if (pkt->dts != AV_NOPTS_VALUE) ost->last_mux_dts = pkt->dts;
  const std::int64_t start = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
  if (start != AV_NOPTS_VALUE) {
    const std::int64_t end = start + std::max<std::int64_t>(pkt->duration, 0);
    if (ost->last_mux_end == AV_NOPTS_VALUE || end > ost->last_mux_end) ost->last_mux_end = end;
  }
  TakeQualityStats(pkt, ost);

  int ret = ff::av_interleaved_write_frame(os, pkt);
  if (ret < 0) throw FFmpegException(FormatAVError("av_interleaved_write_frame()", ret));
  if (const POutputFileSetup& setup = Foutput_setups[ost->file_index]) {
    ++setup->PacketsWritten;
    if (static_cast<std::size_t>(ost->index) < setup->streams.size()) ++setup->streams[ost->index].PacketsWritten;
  }
}

double TCustomFFmpeg::OutputTime(const TAVOutputStream* ost) {
  if (ost == nullptr || ost->st == nullptr || ost->last_mux_end == AV_NOPTS_VALUE) return 0.0;
  return static_cast<double>(ost->last_mux_end) * av_q2d(ost->st->time_base);
}
