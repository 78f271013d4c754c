// The subtitle output path: one decoded subtitle of an input stream into packets of an output stream.
// DVB subtitles are written as two packets: one that shows the subtitle and one that clears it.
//
// Runs on the conversion thread only; the output buffer belongs to the transcoder.
#include <cstring>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

constexpr int kSubtitleBufferSize = 1048576;
constexpr AVRational kMicroseconds{1, AV_TIME_BASE};
constexpr AVRational kMilliseconds{1, 1000};

}  // namespace

void TCustomFFmpeg::DoSubtitleOut(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, AVSubtitle* sub,
                                  std::int64_t pts) {
  if (pts == AV_NOPTS_VALUE) {
    if (Fexit_on_error) throw FFmpegException("Subtitle packets must have a pts");
    DefaultLogger()->Log(this, llError, "Subtitle packets must have a pts");
    return;
  }
  if (sub == nullptr) return;
  if (Fsubtitle_out.empty()) Fsubtitle_out.resize(kSubtitleBufferSize);
  AVCodecContext* enc = ost->enc_ctx;
  const bool dvb = enc->codec_id == AV_CODEC_ID_DVB_SUBTITLE;
  const int count = dvb ? 2 : 1;
  const AVRational muxBase =
      ost->mux_timebase.num > 0 && ost->mux_timebase.den > 0 ? ost->mux_timebase : ost->st->time_base;
  const unsigned rects = sub->num_rects;

  for (int i = 0; i < count; ++i) {
    sub->pts = ff::av_rescale_q(pts, ist->st->time_base, kMicroseconds) +
               ff::av_rescale_q(sub->start_display_time, kMilliseconds, kMicroseconds);
    sub->end_display_time -= sub->start_display_time;
    sub->start_display_time = 0;
    // The second DVB packet carries no regions: it clears what the first one showed.
    if (dvb && i == 1) sub->num_rects = 0;
    const int size = ff::avcodec_encode_subtitle(enc, Fsubtitle_out.data(), kSubtitleBufferSize, sub);
    sub->num_rects = rects;
    if (size < 0) throw FFmpegException("Subtitle encoding failed");

    TAVPacketPtr pkt(ff::av_packet_alloc());
    if (!pkt || ff::av_new_packet(pkt.get(), size) < 0) throw FFmpegException("Subtitle encoding failed");
    if (size > 0) std::memcpy(pkt->data, Fsubtitle_out.data(), static_cast<std::size_t>(size));
    pkt->stream_index = ost->index;
    pkt->pts = ff::av_rescale_q(sub->pts, kMicroseconds, muxBase);
    pkt->duration = ff::av_rescale_q(sub->end_display_time, kMilliseconds, muxBase);
    if (dvb) {
      // Shown at the start display time, cleared at the end display time.
      pkt->pts += ff::av_rescale_q(i == 0 ? sub->start_display_time : sub->end_display_time, kMilliseconds, muxBase);
      if (i == 1) pkt->duration = 0;
    }
    pkt->dts = pkt->pts;
    pkt->flags |= AV_PKT_FLAG_KEY;
    WriteFrame(os, pkt.get(), ost);
  }
}
