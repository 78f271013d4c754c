// Stand-ins for the audio, video and subtitle output paths and the video filter graph until their own
// files arrive (AudioOut.cpp, VideoOut.cpp, SubtitleOut.cpp, WriteFrame.cpp, VideoFilter.cpp); this
// file is then deleted. WriteFrame is complete here, so that stream copy works meanwhile.
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {
[[noreturn]] void NotAvailable(const char* AWhat) {
  throw FFmpegException(std::string(AWhat) + " is not available in this build");
}
}  // namespace

void TCustomFFmpeg::DoAudioOut(AVFormatContext*, TAVOutputStream*, TAVInputStream*, const AVFrame*) {
  NotAvailable("Audio encoding");
}

void TCustomFFmpeg::DoVideoOut(AVFormatContext*, TAVOutputStream*, TAVInputStream*, AVFrame*, int& frame_size) {
  frame_size = 0;
  NotAvailable("Video encoding");
}

void TCustomFFmpeg::DoVideoStats(AVFormatContext*, TAVOutputStream*, int) {}

void TCustomFFmpeg::DoSubtitleOut(AVFormatContext*, TAVOutputStream*, TAVInputStream*, AVSubtitle*, std::int64_t) {
  NotAvailable("Subtitle encoding");
}

void TCustomFFmpeg::FlushEncoder(AVFormatContext*, TAVOutputStream*) {}

int TCustomFFmpeg::ConfigureFilters(TAVInputStream*, TAVOutputStream*) {
  FLastErrMsg = "video filters are not available in this build";
  return -1;
}

// ---- WriteFrame -------------------------------------------------------------------------------------

namespace {

// Runs APacket through the filters AFirst.. of the chain and hands every resulting packet to AMux.
// APacket is consumed.
template <typename Mux, typename Fail>
void FilterChain(std::vector<TAVBSFContextPtr>& AChain, std::size_t AFirst, AVPacket* APacket, Mux AMux, Fail AFail) {
  if (AFirst >= AChain.size() || (APacket->size == 0 && APacket->side_data_elems == 0)) {
    AMux(APacket);
    return;
  }
  AVBSFContext* bsf = AChain[AFirst].get();
  int ret = ff::av_bsf_send_packet(bsf, APacket);
  if (ret < 0) {
    // The packet stays as it was and goes on unfiltered.
    AFail(bsf, ret);
    FilterChain(AChain, AFirst + 1, APacket, AMux, AFail);
    return;
  }
  TAVPacketPtr out(ff::av_packet_alloc());
  if (!out) throw FFmpegException("av_packet_alloc fail");
  while ((ret = ff::av_bsf_receive_packet(bsf, out.get())) >= 0) FilterChain(AChain, AFirst + 1, out.get(), AMux, AFail);
  if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) AFail(bsf, ret);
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
    const char* codec = ost->enc_ctx != nullptr && ost->enc_ctx->codec != nullptr ? ost->enc_ctx->codec->name : "copy";
    char text[256];
    std::snprintf(text, sizeof text, "%s failed for stream %d, codec %s", ABsf->filter->name, streamIndex, codec);
    std::string message = FormatAVError(text, ACode);
    if (Fexit_on_error) throw FFmpegException(message);
    DefaultLogger()->Log(this, llError, message);
  };
  FilterChain(ost->bsfs, 0, pkt, mux, fail);
}
