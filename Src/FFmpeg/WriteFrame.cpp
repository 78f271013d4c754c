// The last steps of every output path: encoding a frame into packets, the bitstream filters of a
// stream, and the end of an encoder's input. Everything here runs on the conversion thread.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Src/FFmpeg/EncoderGlobals.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

// Runs APacket through the filters AFirst.. of the chain and hands every resulting packet to AMux.
// APacket is consumed. A filter that refuses a packet it was given passes it on unfiltered, so that a
// failing filter never loses data (AFail reports it first). A packet without data and side data (the
// end of the stream) is no input for a filter and goes straight on.
template <typename Mux, typename Fail>
void FilterChain(std::vector<TAVBSFContextPtr>& AChain, std::size_t AFirst, AVPacket* APacket, Mux& AMux,
                 Fail& AFail) {
  if (AFirst >= AChain.size() || (APacket->size == 0 && APacket->side_data_elems == 0)) {
    AMux(APacket);
    return;
  }
  AVBSFContext* bsf = AChain[AFirst].get();
  TAVPacketPtr kept(ff::av_packet_alloc());
  if (!kept || ff::av_packet_ref(kept.get(), APacket) < 0) throw FFmpegException("av_packet_alloc fail");
  int ret = ff::av_bsf_send_packet(bsf, APacket);
  if (ret < 0) {
    AFail(bsf, ret);
    ff::av_packet_unref(APacket);
    FilterChain(AChain, AFirst + 1, kept.get(), AMux, AFail);
    return;
  }
  TAVPacketPtr out(ff::av_packet_alloc());
  if (!out) throw FFmpegException("av_packet_alloc fail");
  bool produced = false;
  while ((ret = ff::av_bsf_receive_packet(bsf, out.get())) >= 0) {
    produced = true;
    FilterChain(AChain, AFirst + 1, out.get(), AMux, AFail);
  }
  if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
    AFail(bsf, ret);
    if (!produced) FilterChain(AChain, AFirst + 1, kept.get(), AMux, AFail);
  }
}

// End of stream for the filters AFirst.. of the chain: each is told that no more input comes and what
// it still holds goes through the rest of the chain.
template <typename Mux, typename Fail>
void DrainChain(std::vector<TAVBSFContextPtr>& AChain, std::size_t AFirst, Mux& AMux, Fail& AFail) {
  TAVPacketPtr out(ff::av_packet_alloc());
  if (!out) throw FFmpegException("av_packet_alloc fail");
  for (std::size_t i = AFirst; i < AChain.size(); ++i) {
    AVBSFContext* bsf = AChain[i].get();
    int ret = ff::av_bsf_send_packet(bsf, nullptr);
    if (ret < 0 && ret != AVERROR_EOF) {
      AFail(bsf, ret);
      continue;
    }
    while ((ret = ff::av_bsf_receive_packet(bsf, out.get())) >= 0) FilterChain(AChain, i + 1, out.get(), AMux, AFail);
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) AFail(bsf, ret);
  }
}

// The figures an encoder attaches to a packet (AV_PKT_DATA_QUALITY_STATS): quality in lambda units,
// picture type and the first plane's squared error. False when the packet carries none.
bool PacketQuality(const AVPacket* APacket, int& AQuality, int& APictType, std::uint64_t& AError) {
  std::size_t size = 0;
  const std::uint8_t* data = ff::av_packet_get_side_data(APacket, AV_PKT_DATA_QUALITY_STATS, &size);
  if (data == nullptr || size < 6) return false;
  std::int32_t quality = 0;
  std::memcpy(&quality, data, 4);  // little-endian in the side data, as on this machine
  AQuality = quality;
  APictType = data[4];
  AError = 0;
  if (data[5] > 0 && size >= 16) std::memcpy(&AError, data + 8, 8);
  return true;
}

// "%s failed for stream %d, codec %s" through FormatAVError: the filter, the packet's stream and the
// encoder's name ("copy" for a copied stream).
std::string BitstreamFilterFailure(const AVBSFContext* ABsf, int AStreamIndex, const AVCodecContext* AEnc, int ACode) {
  const char* codec = AEnc != nullptr && AEnc->codec != nullptr ? AEnc->codec->name : "copy";
  char text[256];
  std::snprintf(text, sizeof text, "%s failed for stream %d, codec %s", ABsf->filter->name, AStreamIndex, codec);
  return FormatAVError(text, ACode);
}

const char* EncodingFailure(AVMediaType AType) {
  switch (AType) {
    case AVMEDIA_TYPE_AUDIO: return "Audio encoding failed";
    case AVMEDIA_TYPE_VIDEO: return "Video encoding failed";
    case AVMEDIA_TYPE_SUBTITLE: return "Subtitle encoding failed";
    default: return "invalid codec_type";
  }
}

}  // namespace

void TCustomFFmpeg::WriteFrame(AVFormatContext* os, AVPacket* pkt, TAVOutputStream* ost) {
  struct Unref {
    AVPacket* p;
    ~Unref() { ff::av_packet_unref(p); }
  } unref{pkt};
  auto mux = [this, os, ost](AVPacket* APacket) { MuxPacket(os, APacket, ost); };
  const int streamIndex = pkt->stream_index;
  auto fail = [this, streamIndex, ost](AVBSFContext* ABsf, int ACode) {
    std::string message = BitstreamFilterFailure(ABsf, streamIndex, ost->enc_ctx, ACode);
    if (Fexit_on_error) throw FFmpegException(message);
    DefaultLogger()->Log(this, llError, message);
  };
  FilterChain(ost->bsfs, 0, pkt, mux, fail);
}

int TCustomFFmpeg::EncodeAndWrite(AVFormatContext* os, TAVOutputStream* ost, const AVFrame* AFrame) {
  AVCodecContext* enc = ost->enc_ctx;
  const AVMediaType type = enc->codec_type;
  int ret = 0;
  {
    encoder_globals::TEncodeGuard guard(enc->codec);
    ret = ff::avcodec_send_frame(enc, AFrame);
  }
  if (ret == AVERROR_EOF && AFrame == nullptr) return 0;  // drained before
  if (ret < 0) {
    DefaultLogger()->Log(this, llError, FormatAVError("avcodec_send_frame()", ret));
    throw FFmpegException(EncodingFailure(type));
  }
  // Every picture the encoder took reaches the post hooks now, also when the encoder holds it back for
  // a while (look-ahead, B-frames) and its packet comes out with a later picture or at the drain.
  if (type == AVMEDIA_TYPE_VIDEO && AFrame != nullptr) RunPostHooks(enc, AFrame);
  if (!ost->enc_pkt) {
    ost->enc_pkt.reset(ff::av_packet_alloc());
    if (!ost->enc_pkt) throw FFmpegException("av_packet_alloc fail");
  }
  AVPacket* pkt = ost->enc_pkt.get();
  const AVRational muxBase =
      ost->mux_timebase.num > 0 && ost->mux_timebase.den > 0 ? ost->mux_timebase : enc->time_base;
  int lastSize = 0;
  for (;;) {
    if (AFrame == nullptr) PausePoint();  // draining: every packet the encoder held back
    {
      encoder_globals::TEncodeGuard guard(enc->codec);
      ret = ff::avcodec_receive_packet(enc, pkt);
    }
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
    if (ret < 0) {
      DefaultLogger()->Log(this, llError, FormatAVError("avcodec_receive_packet()", ret));
      throw FFmpegException(EncodingFailure(type));
    }
    lastSize = pkt->size;
    if (pkt->duration <= 0) {
      // Every packet carries its duration: the muxers of some formats (mp4) need it for the last one.
      if (type == AVMEDIA_TYPE_VIDEO) {
        AVRational frameTime = enc->framerate.num > 0 && enc->framerate.den > 0 ? av_inv_q(enc->framerate)
                                                                                  : enc->time_base;
        pkt->duration = std::max<std::int64_t>(1, ff::av_rescale_q(1, frameTime, enc->time_base));
      } else if (type == AVMEDIA_TYPE_AUDIO && enc->frame_size > 0 && enc->sample_rate > 0) {
        pkt->duration = ff::av_rescale_q(enc->frame_size, AVRational{1, enc->sample_rate}, enc->time_base);
      }
    }
    if (type == AVMEDIA_TYPE_AUDIO) {
      Faudio_size += pkt->size;
      pkt->flags |= AV_PKT_FLAG_KEY;
    } else if (type == AVMEDIA_TYPE_VIDEO) {
      Fvideo_size += pkt->size;
    }
    if (ost->logfile && enc->stats_out != nullptr && crt::fwrite != nullptr)
      crt::fwrite(enc->stats_out, 1, std::strlen(enc->stats_out), ost->logfile.get());

    int quality = 0, pictType = 0;
    std::uint64_t error = 0;
    const bool hasQuality = PacketQuality(pkt, quality, pictType, error);
    double endTime = 0;
    if (pkt->pts != AV_NOPTS_VALUE) endTime = static_cast<double>(pkt->pts + pkt->duration) * av_q2d(enc->time_base);

    const int size = pkt->size;
    pkt->stream_index = ost->index;
    if (av_cmp_q(muxBase, enc->time_base) != 0) ff::av_packet_rescale_ts(pkt, enc->time_base, muxBase);
    WriteFrame(os, pkt, ost);
    if (type == AVMEDIA_TYPE_VIDEO) {
      ++ost->encoded_frames;
      if (!Fvstats_filename.empty())
        ost->vstats_pending.push_back({ost->encoded_frames, size, hasQuality ? quality : 0, hasQuality ? pictType : 0,
                                       error, endTime, Fvideo_size});
    }
  }
  return lastSize;
}

void TCustomFFmpeg::FlushEncoder(AVFormatContext* os, TAVOutputStream* ost) {
  if (ost == nullptr || ost->encoding_needed == 0 || ost->enc_ctx == nullptr) return;
  switch (ost->enc_ctx->codec_type) {
    case AVMEDIA_TYPE_AUDIO: FlushAudio(os, ost); break;
    case AVMEDIA_TYPE_VIDEO: FlushVideo(os, ost); break;
    default: break;  // subtitle encoders hold nothing back
  }
  auto mux = [this, os, ost](AVPacket* APacket) { MuxPacket(os, APacket, ost); };
  auto fail = [this, ost](AVBSFContext* ABsf, int ACode) {
    std::string message = BitstreamFilterFailure(ABsf, ost->index, ost->enc_ctx, ACode);
    if (Fexit_on_error) throw FFmpegException(message);
    DefaultLogger()->Log(this, llError, message);
  };
  DrainChain(ost->bsfs, 0, mux, fail);
}
