#include "Src/FFmpeg/MuxerCodecs.h"

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

constexpr int kSinkBufferSize = 4096;

// Takes every byte and keeps none.
int DiscardBytes(void*, std::uint8_t*, int ASize) { return ASize; }

// Whether the muxer of AFormat writes a header for one audio stream of ACodec (AChannels channels at
// ASampleRate Hz) into a sink that keeps nothing. False also when the trial cannot be set up.
bool MuxerWritesHeaderFor(const AVOutputFormat* AFormat, AVCodecID ACodec, int AChannels, int ASampleRate) {
  AVFormatContext* oc = nullptr;
  if (ff::avformat_alloc_output_context2(&oc, AFormat, nullptr, nullptr) < 0 || oc == nullptr) return false;
  bool written = false;
  auto* buffer = static_cast<std::uint8_t*>(ff::av_malloc(kSinkBufferSize));
  AVIOContext* sink = buffer == nullptr ? nullptr
                                        : ff::avio_alloc_context(buffer, kSinkBufferSize, 1, nullptr, nullptr,
                                                                 &DiscardBytes, nullptr);
  AVStream* st = sink == nullptr ? nullptr : ff::avformat_new_stream(oc, nullptr);
  if (st != nullptr) {
    st->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    st->codecpar->codec_id = ACodec;
    st->codecpar->sample_rate = ASampleRate;
    ff::av_channel_layout_default(&st->codecpar->ch_layout, AChannels);
    st->time_base = AVRational{1, ASampleRate};
    oc->pb = sink;
    TAVLogMute mute;  // a refusal is the answer here, not a failure to report
    written = ff::avformat_write_header(oc, nullptr) >= 0;
  }
  ff::avformat_free_context(oc);  // leaves the sink alone
  if (sink != nullptr) {
    ff::av_freep(&sink->buffer);  // the buffer in use now, maybe another than the one given
    ff::avio_context_free(&sink);
  } else {
    ff::av_free(buffer);
  }
  return written;
}

}  // namespace

const AVCodec* OwnAudioEncoderInstead(const AVOutputFormat* AFormat, AVCodecID ACodec, AVCodecID AOwnCodec, int AStrict,
                                      int AChannels, int ASampleRate) {
  if (AFormat == nullptr || ACodec == AOwnCodec || AOwnCodec == AV_CODEC_ID_NONE) return nullptr;
  const AVCodec* own = ff::avcodec_find_encoder(AOwnCodec);
  if (own == nullptr) return nullptr;
  if (ff::avformat_query_codec(AFormat, ACodec, AStrict) == 1) return nullptr;
  if ((AFormat->flags & AVFMT_NOFILE) != 0) return nullptr;
  const int channels = AChannels > 0 ? AChannels : 2;
  const int rate = ASampleRate > 0 ? ASampleRate : 48000;
  if (MuxerWritesHeaderFor(AFormat, ACodec, channels, rate)) return nullptr;
  return MuxerWritesHeaderFor(AFormat, AOwnCodec, channels, rate) ? own : nullptr;
}
