// The way of one input packet to the outputs: decoding into frames for the encoded output streams,
// the volume and the rate emulation, stream copy with the timestamps moved into the output's time
// base, draining the decoders and encoders at the end of an input, and a cover shown again for as long
// as its file's sound runs. Conversion thread.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "Src/FFUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/TranscodeUtils.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

// Duration of one packet of a stream that is not decoded, microseconds: the packet's own, else one
// audio frame, else one picture at the stream's frame rate; 0 when nothing tells.
std::int64_t CopiedDuration(const TAVInputStream* AIst, const AVPacket* APacket) {
  const AVStream* st = AIst->st;
  if (APacket->duration > 0) return ff::av_rescale_q(APacket->duration, st->time_base, AV_TIME_BASE_Q);
  const AVCodecParameters* par = st->codecpar;
  if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
    if (par->frame_size > 0 && par->sample_rate > 0) return static_cast<std::int64_t>(par->frame_size) * 1000000 / par->sample_rate;
    return 0;
  }
  if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
    AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) return ff::av_rescale(1000000, rate.den, rate.num);
  }
  return 0;
}

// Duration of a decoded frame, microseconds.
std::int64_t FrameDuration(const TAVInputStream* AIst, const AVFrame* AFrame) {
  const AVCodecContext* dec = AIst->dec_ctx;
  if (dec->codec_type == AVMEDIA_TYPE_AUDIO) {
    const int rate = AFrame->sample_rate > 0 ? AFrame->sample_rate : dec->sample_rate;
    return rate > 0 ? ff::av_rescale(AFrame->nb_samples, 1000000, rate) : 0;
  }
  if (AFrame->pkt_duration > 0) return ff::av_rescale_q(AFrame->pkt_duration, AIst->st->time_base, AV_TIME_BASE_Q);
  AVRational rate = dec->framerate;
  if (rate.num <= 0 || rate.den <= 0) rate = AIst->st->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = AIst->st->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0;
  // A repeated field (repeat_pict) lengthens the picture by half a frame each.
  return ff::av_rescale(1000000LL * (2 + AFrame->repeat_pict), rate.den, 2LL * rate.num);
}

// The cover's decoded picture kept by reference (the latest, should there be more than one).
void KeepStillPicture(TAVInputStream* AIst, const AVFrame* AFrame) {
  if (!AIst->still_picture) AIst->still_picture.reset(ff::av_frame_alloc());
  if (!AIst->still_picture) throw FFmpegException("av_frame_alloc fail");
  ff::av_frame_unref(AIst->still_picture.get());
  if (ff::av_frame_ref(AIst->still_picture.get(), AFrame) < 0) throw FFmpegException("av_frame_ref fail");
}

// How far the sound of input AFile has come, microseconds with the input's offsets: the end of what its
// used audio streams handed on. AV_NOPTS_VALUE before any sound.
std::int64_t SoundReached(const TTranscodeState& S, int AFile) {
  std::int64_t reached = AV_NOPTS_VALUE;
  for (const TAVInputStream* ist : S.ist_table) {
    if (ist->file_index != AFile || ist->discard != 0 || ist->st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (ist->next_pts != AV_NOPTS_VALUE && (reached == AV_NOPTS_VALUE || ist->next_pts > reached)) reached = ist->next_pts;
  }
  return reached;
}

// Pictures at least this far apart (microseconds) are a slideshow's or a song's: the last one stays to the
// end of its file's sound.
constexpr std::int64_t kFarApartPictures = AV_TIME_BASE;

template <typename T>
T Clip(std::int64_t AValue, std::int64_t ALow, std::int64_t AHigh) {
  return static_cast<T>(std::min(std::max(AValue, ALow), AHigh));
}

// s x AVolume / 256, rounded, as the 16-bit rule has it: (s x vol + 128) shifted right by 8.
inline std::int64_t Scaled(std::int64_t ASample, int AVolume) { return (ASample * AVolume + 128) >> 8; }

}  // namespace

// ---- volume ------------------------------------------------------------------------------------------

void TCustomFFmpeg::ApplyVolume(AVFrame* AFrame, int AVolume) {
  if (AFrame == nullptr || AVolume == 256) return;
  const auto format = static_cast<AVSampleFormat>(AFrame->format);
  const int channels = AFrame->ch_layout.nb_channels;
  const bool planar = ff::av_sample_fmt_is_planar(format) != 0;
  const int planes = planar ? channels : 1;
  const int count = planar ? AFrame->nb_samples : AFrame->nb_samples * channels;
  const double factor = AVolume / 256.0;
  for (int p = 0; p < planes; ++p) {
    std::uint8_t* data = AFrame->extended_data[p];
    if (data == nullptr) continue;
    switch (ff::av_get_packed_sample_fmt(format)) {
      case AV_SAMPLE_FMT_U8: {
        for (int i = 0; i < count; ++i) data[i] = Clip<std::uint8_t>(Scaled(data[i] - 128, AVolume) + 128, 0, 255);
        break;
      }
      case AV_SAMPLE_FMT_S16: {
        auto* s = reinterpret_cast<std::int16_t*>(data);
        for (int i = 0; i < count; ++i) s[i] = Clip<std::int16_t>(Scaled(s[i], AVolume), -32768, 32767);
        break;
      }
      case AV_SAMPLE_FMT_S32: {
        auto* s = reinterpret_cast<std::int32_t*>(data);
        for (int i = 0; i < count; ++i) s[i] = Clip<std::int32_t>(Scaled(s[i], AVolume), INT32_MIN, INT32_MAX);
        break;
      }
      case AV_SAMPLE_FMT_S64: {
        auto* s = reinterpret_cast<std::int64_t*>(data);
        for (int i = 0; i < count; ++i) {
          const double v = static_cast<double>(s[i]) * factor;
          s[i] = v >= 9.2e18 ? INT64_MAX : v <= -9.2e18 ? INT64_MIN : static_cast<std::int64_t>(std::nearbyint(v));
        }
        break;
      }
      case AV_SAMPLE_FMT_FLT: {
        auto* s = reinterpret_cast<float*>(data);
        for (int i = 0; i < count; ++i) s[i] = std::clamp(static_cast<float>(s[i] * factor), -1.0f, 1.0f);
        break;
      }
      case AV_SAMPLE_FMT_DBL: {
        auto* s = reinterpret_cast<double*>(data);
        for (int i = 0; i < count; ++i) s[i] = std::clamp(s[i] * factor, -1.0, 1.0);
        break;
      }
      default:
        return;
    }
  }
}

// ---- one packet --------------------------------------------------------------------------------------

int TCustomFFmpeg::OutputPacket(TTranscodeState& S, TAVInputStream* ist, int ist_index, const AVPacket* pkt) {
  AVStream* st = ist->st;
  // 2., 3.
  if (ist->next_dts == AV_NOPTS_VALUE) ist->next_dts = ist->dts;
  if (ist->next_pts == AV_NOPTS_VALUE) ist->next_pts = ist->pts;
  if (pkt != nullptr && pkt->dts != AV_NOPTS_VALUE)
    ist->next_dts = ist->dts = ff::av_rescale_q(pkt->dts, st->time_base, AV_TIME_BASE_Q);
  if (pkt == nullptr && ist->decoding_needed == 0) return 0;  // a copied stream has nothing to drain

  if (pkt != nullptr) {
    // The time of this packet's data, for the streams that copy it.
    ist->dts = ist->next_dts;
    const std::int64_t duration = CopiedDuration(ist, pkt);
    if (ist->decoding_needed == 0) ist->pts = ist->dts;
    CopyPacket(S, ist, ist_index, pkt);
    ist->next_dts += duration;
    if (ist->decoding_needed == 0) {
      ist->next_pts = ist->next_dts;
      if (Frate_emu) {
        const std::int64_t ahead = ist->pts - (ff::av_gettime() - ist->start);
        if (ahead > 1000) std::this_thread::sleep_for(std::chrono::milliseconds(ahead / 1000));
      }
      return 0;
    }
  }

  AVCodecContext* dec = ist->dec_ctx;
  if (dec == nullptr || !ist->decoded_frame) return -1;

  // Subtitles still decode with the one-call interface.
  if (dec->codec_type == AVMEDIA_TYPE_SUBTITLE) {
    TAVPacketPtr empty;
    const AVPacket* in = pkt;
    if (in == nullptr) {
      empty.reset(ff::av_packet_alloc());
      if (!empty) throw FFmpegException("av_packet_alloc fail");
      in = empty.get();
    }
    AVSubtitle sub{};
    int got = 0;
    int ret = ff::avcodec_decode_subtitle2(dec, &sub, &got, const_cast<AVPacket*>(in));
    if (ret < 0) return -1;
    if (got == 0) return 0;
    struct FreeSub {
      AVSubtitle* s;
      ~FreeSub() { ff::avsubtitle_free(s); }
    } freeSub{&sub};
    OutputSubtitle(S, ist, ist_index, &sub, pkt != nullptr ? pkt->pts : AV_NOPTS_VALUE);
    return 0;
  }
  if (dec->codec_type != AVMEDIA_TYPE_AUDIO && dec->codec_type != AVMEDIA_TYPE_VIDEO) return -1;

  // Audio and video: the packet in (nullptr drains), then every frame that is ready.
  bool failed = false;
  int sent = ff::avcodec_send_packet(dec, pkt);
  if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR(EAGAIN)) failed = true;
  AVFrame* frame = ist->decoded_frame.get();
  int frames = 0;
  for (;;) {
    if (pkt == nullptr) PausePoint();  // draining: every frame the decoder held back
    int ret = ff::avcodec_receive_frame(dec, frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
      // A decoder that was full takes the packet now that its frames are out.
      if (ret == AVERROR(EAGAIN) && sent == AVERROR(EAGAIN)) {
        sent = ff::avcodec_send_packet(dec, pkt);
        if (sent < 0 && sent != AVERROR_EOF) {
          failed = sent != AVERROR(EAGAIN);
          break;
        }
        continue;
      }
      break;
    }
    if (ret < 0) {
      failed = true;
      break;
    }
    struct Unref {
      AVFrame* f;
      ~Unref() { ff::av_frame_unref(f); }
    } unref{frame};
    // 5. several frames out of one packet
    if (frames > 0 && pkt != nullptr && ((ist->showed_multi_packet_warning == 0 && Fverbose > 0) || Fverbose > 1)) {
      DefaultLogger()->LogF(this, llError, "Multiple frames in a packet from stream %d", pkt->stream_index);
      ist->showed_multi_packet_warning = 1;
    }
    ++frames;
    // The frame's own time when the decoder knows it, else the predicted one.
    const std::int64_t stamp = dec->codec_type == AVMEDIA_TYPE_VIDEO ? frame->best_effort_timestamp : frame->pts;
    ist->pts = stamp != AV_NOPTS_VALUE ? ff::av_rescale_q(stamp, st->time_base, AV_TIME_BASE_Q) : ist->next_pts;
    ist->next_pts = ist->pts + FrameDuration(ist, frame);
    if (ist->attached_picture) KeepStillPicture(ist, frame);
    OutputFrame(S, ist, ist_index, frame);
  }
  return failed ? -1 : 0;
}

void TCustomFFmpeg::OutputFrame(TTranscodeState& S, TAVInputStream* ist, int ist_index, AVFrame* frame) {
  const AVMediaType type = ist->dec_ctx->codec_type;
  // 7. - 9.
  if (type == AVMEDIA_TYPE_VIDEO) {
    ist->quality = static_cast<float>(frame->quality);
    PreProcessVideoFrame(ist, frame);
  } else if (type == AVMEDIA_TYPE_AUDIO && Faudio_volume != 256) {
    if (ff::av_frame_make_writable(frame) < 0) throw FFmpegException("av_frame_make_writable fail");
    ApplyVolume(frame, Faudio_volume);
  }
  // 10. rate emulation
  if (Frate_emu) {
    const std::int64_t ahead = ist->pts - (ff::av_gettime() - ist->start);
    if (ahead > 1000) std::this_thread::sleep_for(std::chrono::milliseconds(ahead / 1000));
  }
  // 12.
  if (Fstart_time != 0 && ist->pts < Fstart_time) return;
  for (TAVOutputStream* ost : S.ost_table) {
    if (ost->source_index != ist_index || ost->encoding_needed == 0) continue;
    AVFormatContext* os = Foutput_files[ost->file_index];
    switch (ost->enc_ctx->codec_type) {
      case AVMEDIA_TYPE_AUDIO:
        DoAudioOut(os, ost, ist, frame);
        break;
      case AVMEDIA_TYPE_VIDEO: {
        int frame_size = 0;
        DoVideoOut(os, ost, ist, frame, frame_size);
        if (!Fvstats_filename.empty() && frame_size != 0) DoVideoStats(os, ost, frame_size);
        break;
      }
      default:
        throw FFmpegException("invalid codec_type");
    }
  }
}

void TCustomFFmpeg::OutputSubtitle(TTranscodeState& S, TAVInputStream* ist, int ist_index, AVSubtitle* sub,
                                   std::int64_t pts) {
  if (Fstart_time != 0 && ist->dts < Fstart_time) return;
  for (TAVOutputStream* ost : S.ost_table) {
    if (ost->source_index != ist_index || ost->encoding_needed == 0) continue;
    if (ost->enc_ctx->codec_type != AVMEDIA_TYPE_SUBTITLE) throw FFmpegException("invalid codec_type");
    DoSubtitleOut(Foutput_files[ost->file_index], ost, ist, sub, pts);
  }
}

void TCustomFFmpeg::CopyPacket(TTranscodeState& S, TAVInputStream* ist, int ist_index, const AVPacket* pkt) {
  if (Fstart_time != 0 && ist->dts < Fstart_time) return;
  const AVRational itb = ist->st->time_base;
  const AVMediaType type = ist->st->codecpar->codec_type;
  for (TAVOutputStream* ost : S.ost_table) {
    if (ost->source_index != ist_index || ost->encoding_needed != 0) continue;
    if (ost->frame_number == 0 && (pkt->flags & AV_PKT_FLAG_KEY) == 0 && Fcopy_initial_nonkeyframes == 0) continue;
    AVFormatContext* os = Foutput_files[ost->file_index];
    const AVRational otb = ost->mux_timebase;
    const std::int64_t start = ff::av_rescale_q(Fstart_time, AV_TIME_BASE_Q, otb);

    if (type == AVMEDIA_TYPE_AUDIO) {
      Faudio_size += pkt->size;
    } else if (type == AVMEDIA_TYPE_VIDEO) {
      Fvideo_size += pkt->size;
      ost->sync_opts += 1;
    }

    if (!S.copy_packet) {
      S.copy_packet.reset(ff::av_packet_alloc());
      if (!S.copy_packet) throw FFmpegException("av_packet_alloc fail");
    }
    AVPacket* opkt = S.copy_packet.get();
    int ret = ff::av_packet_ref(opkt, pkt);  // shares the data, no copy
    if (ret < 0) throw FFmpegException(FormatAVError("av_packet_ref", ret));
    opkt->stream_index = ost->index;
    opkt->pts = pkt->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ff::av_rescale_q(pkt->pts, itb, otb) - start;
    opkt->dts = pkt->dts == AV_NOPTS_VALUE ? ff::av_rescale_q(ist->dts, AV_TIME_BASE_Q, otb) : ff::av_rescale_q(pkt->dts, itb, otb);
    opkt->dts -= start;
    opkt->duration = ff::av_rescale_q(pkt->duration, itb, otb);
    if (opkt->duration <= 0) opkt->duration = ff::av_rescale_q(CopiedDuration(ist, pkt), AV_TIME_BASE_Q, otb);
    opkt->flags = pkt->flags;
    opkt->time_base = otb;
    WriteFrame(os, opkt, ost);  // consumes opkt
    ost->frame_number += 1;
  }
}

void TCustomFFmpeg::FlushEncoders(TTranscodeState& S, int ist_index) {
  for (TAVOutputStream* ost : S.ost_table) {
    if (ost->source_index != ist_index || ost->encoding_needed == 0 || ost->encoder_flushed) continue;
    ost->encoder_flushed = true;
    FlushEncoder(Foutput_files[ost->file_index], ost);
  }
}

// ---- covers --------------------------------------------------------------------------------------------

void TCustomFFmpeg::ShowCovers(TTranscodeState& S, int AFile) {
  std::int64_t until = AV_NOPTS_VALUE;
  for (int j = 0; j < S.nb_istreams(); ++j) {
    TAVInputStream* ist = S.ist_table[j];
    if (ist->file_index != AFile || !ist->still_picture || !ist->decoded_frame) continue;
    if (until == AV_NOPTS_VALUE) until = SoundReached(S, AFile);
    if (until == AV_NOPTS_VALUE) return;
    // Where the next picture of the cover is due: the fastest of the videos it feeds, each at its next
    // frame (the others follow through their own rate's sync, as for any pictures).
    auto nextPicture = [&]() {
      std::int64_t next = AV_NOPTS_VALUE;
      for (const TAVOutputStream* ost : S.ost_table) {
        if (ost->source_index != j || ost->encoding_needed == 0 || ost->enc_ctx->codec_type != AVMEDIA_TYPE_VIDEO ||
            ost->frame_number >= Fmax_frames[0])
          continue;
        const std::int64_t at = Fstart_time + ff::av_rescale_q(ost->sync_opts, ost->enc_ctx->time_base, AV_TIME_BASE_Q);
        if (next == AV_NOPTS_VALUE || at < next) next = at;
      }
      return next;
    };
    std::int64_t shown = AV_NOPTS_VALUE;
    for (;;) {
      const std::int64_t next = nextPicture();
      // A picture that did not move the videos on (held back by a filter) is not shown again now.
      if (FBroken || next == AV_NOPTS_VALUE || next >= until || (shown != AV_NOPTS_VALUE && next <= shown)) break;
      ist->pts = next;
      // The decoder's work frame is free between packets: it carries the picture, by reference.
      AVFrame* picture = ist->decoded_frame.get();
      if (ff::av_frame_ref(picture, ist->still_picture.get()) < 0) throw FFmpegException("av_frame_ref fail");
      struct Unref {
        AVFrame* f;
        ~Unref() { ff::av_frame_unref(f); }
      } unref{picture};
      OutputFrame(S, ist, j, picture);
      shown = next;
    }
  }
}

// ---- gaps ----------------------------------------------------------------------------------------------

bool TCustomFFmpeg::GapFitsTheInput(const TAVInputStream* ist, double AGap) const {
  if (ist == nullptr || ist->input_length == nullptr) return AGap <= TInputLength::kLongestGap;
  return ist->input_length->GapFits(AGap);
}

// ---- the end of the pictures ---------------------------------------------------------------------------

std::int64_t TCustomFFmpeg::PictureHoldEnd(const TTranscodeState& S, const TAVOutputStream* ost) const {
  if (ost->encoding_needed == 0 || !ost->last_picture || ost->last_picture_time == AV_NOPTS_VALUE)
    return AV_NOPTS_VALUE;
  const TAVInputStream* ist = S.ist_table[ost->source_index];
  if (ist->attached_picture) return AV_NOPTS_VALUE;  // a cover stands as long as the sound (ShowCovers)
  std::int64_t until = ost->last_picture_time + ost->last_picture_duration;
  if (std::max(ost->last_picture_duration, ost->last_picture_spacing) >= kFarApartPictures) {
    const std::int64_t sound = SoundReached(S, ist->file_index);
    if (sound != AV_NOPTS_VALUE) until = std::max(until, sound);
  }
  if (Frecording_time != INT64_MAX) until = std::min(until, Fstart_time + Frecording_time);
  return until;
}

void TCustomFFmpeg::SetPictureHolds(TTranscodeState& S, int AFile) {
  for (TAVOutputStream* ost : S.ost_table) {
    if (ost->encoding_needed == 0 || ost->encoder_flushed || ost->enc_ctx->codec_type != AVMEDIA_TYPE_VIDEO ||
        S.ist_table[ost->source_index]->file_index != AFile)
      continue;
    // A run cut by the size limit adds nothing more.
    ost->hold_until = S.size_limit_reached ? AV_NOPTS_VALUE : PictureHoldEnd(S, ost);
  }
}
