// The output video filter: when an output has a video filter text, or the source's pictures are stored
// turned (a display matrix), each of its encoded video streams gets its own filter graph
//     buffer source -> [upright turn] -> [crop] -> [scale] -> the filter text -> buffersink (the encoder's
//     pixel format)
// fed with the decoded pictures of the stream's source. Crop and size apply to the upright picture. The
// encoder takes its picture size from the sink. The graph is rebuilt when the pictures change their size
// or format.
//
// Runs on the conversion thread only (ConfigureFilters during the set-up, the rest for each picture);
// the graph belongs to the output stream record.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "Src/MyUtils.h"
#include "Src/FFUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

const char* PixelFormatName(int AFormat) {
  const char* name = ff::av_get_pix_fmt_name(static_cast<AVPixelFormat>(AFormat));
  return name != nullptr ? name : "none";
}

}  // namespace

int TCustomFFmpeg::BuildVideoFilterGraph(TAVOutputStream* ost, const TUprightTurn& ATurn, int AWidth, int AHeight,
                                         AVPixelFormat AFormat, AVRational ASar) {
  AVCodecContext* enc = ost->enc_ctx;
  ost->buffersrc_ctx = nullptr;
  ost->buffersink_ctx = nullptr;
  ost->filter_graph.reset(ff::avfilter_graph_alloc());  // the stream's former graph goes
  AVFilterGraph* graph = ost->filter_graph.get();
  auto fail = [this, ost](int ACode) {
    FLastErrMsg = AVErrorText(ACode);
    ost->filter_graph.reset();
    ost->buffersrc_ctx = nullptr;
    ost->buffersink_ctx = nullptr;
    return -1;
  };
  if (graph == nullptr) return fail(AVERROR(ENOMEM));
  const int swsFlags = FFOptionsSwsFlags(FOptions);

  const AVRational sar = ASar.num > 0 && ASar.den > 0 ? ASar : AVRational{0, 1};
  AVFilterContext* src = nullptr;
  int ret = ff::avfilter_graph_create_filter(
      &src, ff::avfilter_get_by_name("buffer"), "src",
      FormatText("video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=%d/%d", AWidth, AHeight, AFormat, AV_TIME_BASE,
                 sar.num, sar.den).c_str(),
      nullptr, graph);
  if (ret < 0) return fail(ret);
  AVFilterContext* sink = nullptr;
  ret = ff::avfilter_graph_create_filter(&sink, ff::avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
  if (ret < 0) return fail(ret);
  // The sink takes only the encoder's pixel format: the graph converts to it where needed.
  const AVPixelFormat sinkFormat = enc->pix_fmt;
  ret = ff::av_opt_set_bin(sink, "pix_fmts", reinterpret_cast<const std::uint8_t*>(&sinkFormat), sizeof sinkFormat,
                           AV_OPT_SEARCH_CHILDREN);
  if (ret < 0) return fail(ret);

  AVFilterContext* last = src;
  ret = AppendUprightTurn(graph, ATurn, last);
  if (ret < 0) return fail(ret);
  // Crop the upright picture to what lies within the bands, then scale to the encoder's size when that
  // differs.
  int uprightWidth = AWidth, uprightHeight = AHeight;
  ATurn.UprightSize(uprightWidth, uprightHeight);
  const int cropWidth = uprightWidth - (ost->leftBand + ost->rightBand);
  const int cropHeight = uprightHeight - (ost->topBand + ost->bottomBand);
  if (ost->video_crop != 0) {
    ret = AppendFilter(graph, "crop",
                       FormatText("w=%d:h=%d:x=%d:y=%d", cropWidth, cropHeight, ost->leftBand, ost->topBand), last);
    if (ret < 0) return fail(ret);
  }
  if (cropWidth != enc->width || cropHeight != enc->height) {
    ret = AppendFilter(graph, "scale", FormatText("w=%d:h=%d:flags=0x%X", enc->width, enc->height, swsFlags), last);
    if (ret < 0) return fail(ret);
  }
  // Scalers the graph inserts itself (format conversion) use the same flags.
  graph->scale_sws_opts = ff::av_strdup(FormatText("flags=0x%X", swsFlags).c_str());

  ret = LinkThroughFilters(graph, last, sink, Fvfilters);
  if (ret < 0) return fail(ret);
  ret = ff::avfilter_graph_config(graph, nullptr);
  if (ret < 0) return fail(ret);

  ost->buffersrc_ctx = src;
  ost->buffersink_ctx = sink;
  ost->filter_in_width = AWidth;
  ost->filter_in_height = AHeight;
  ost->filter_in_pix_fmt = AFormat;
  return 0;
}

int TCustomFFmpeg::ConfigureFilters(TAVInputStream* ist, TAVOutputStream* ost) {
  FLastErrMsg.clear();
  AVCodecContext* dec = ist->dec_ctx;
  AVCodecContext* enc = ost->enc_ctx;
  if (dec == nullptr || enc == nullptr) return -1;
  const AVRational sar = ist->st != nullptr && ist->st->sample_aspect_ratio.num > 0 ? ist->st->sample_aspect_ratio
                                                                                      : dec->sample_aspect_ratio;
  if (BuildVideoFilterGraph(ost, UprightTurnOf(ist->st), dec->width, dec->height, dec->pix_fmt, sar) < 0) return -1;
  // The encoder takes the size that comes out of the chain, and its pixel aspect unless one was set.
  enc->width = ff::av_buffersink_get_w(ost->buffersink_ctx);
  enc->height = ff::av_buffersink_get_h(ost->buffersink_ctx);
  const AVRational outSar = ff::av_buffersink_get_sample_aspect_ratio(ost->buffersink_ctx);
  if (enc->sample_aspect_ratio.num == 0 && outSar.num > 0) enc->sample_aspect_ratio = outSar;
  return 0;
}

void TCustomFFmpeg::FilterVideoPicture(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist,
                                       AVFrame* APicture, int& frame_size) {
  if (APicture->width != ost->filter_in_width || APicture->height != ost->filter_in_height ||
      APicture->format != ost->filter_in_pix_fmt) {
    const std::string text = FormatText("Input Stream #%d.%d frame size changed to %dx%d, %s", ist->file_index,
                                        ist->index, APicture->width, APicture->height, PixelFormatName(APicture->format));
    DefaultLogger()->Log(this, llQuiet, text);
    // What the old graph still holds goes out first; then a graph for the new pictures, which must give
    // the size the encoder was opened with.
    if (ost->buffersrc_ctx != nullptr && ff::av_buffersrc_add_frame_flags(ost->buffersrc_ctx, nullptr, 0) >= 0)
      PullFilteredPictures(os, ost, ist, frame_size);
    if (BuildVideoFilterGraph(ost, UprightTurnOf(ist->st), APicture->width, APicture->height,
                              static_cast<AVPixelFormat>(APicture->format), APicture->sample_aspect_ratio) < 0)
      throw FFmpegException(FLastErrMsg.empty() ? std::string("Error opening filters!")
                                                : "Error opening filters: " + FLastErrMsg);
    const int width = ff::av_buffersink_get_w(ost->buffersink_ctx);
    const int height = ff::av_buffersink_get_h(ost->buffersink_ctx);
    if (width != ost->enc_ctx->width || height != ost->enc_ctx->height)
      throw FFmpegException(FormatText("%s, and the filters now give %dx%d instead of %dx%d", text.c_str(), width, height,
                                       ost->enc_ctx->width, ost->enc_ctx->height));
  }
  // The source runs in microseconds: the picture goes in with the stream's time and the duration the
  // decoder's clock gives it.
  const std::int64_t saved = APicture->pts;
  const std::int64_t savedDuration = APicture->pkt_duration;
  APicture->pts = ist->pts;
  APicture->pkt_duration = ist->next_pts != AV_NOPTS_VALUE ? std::max<std::int64_t>(0, ist->next_pts - ist->pts) : 0;
  const int ret = ff::av_buffersrc_add_frame_flags(ost->buffersrc_ctx, APicture, AV_BUFFERSRC_FLAG_KEEP_REF);
  APicture->pts = saved;
  APicture->pkt_duration = savedDuration;
  if (ret < 0) throw FFmpegException(FormatAVError("Error while feeding the filter graph", ret));
  PullFilteredPictures(os, ost, ist, frame_size);
}

void TCustomFFmpeg::PullFilteredPictures(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist,
                                         int& frame_size) {
  if (ost->buffersink_ctx == nullptr) return;
  if (!ost->filtered_frame) {
    ost->filtered_frame.reset(ff::av_frame_alloc());
    if (!ost->filtered_frame) throw FFmpegException("Video encoding failed");
  }
  AVFrame* frame = ost->filtered_frame.get();
  const AVRational timeBase = ff::av_buffersink_get_time_base(ost->buffersink_ctx);
  for (;;) {
    const int ret = ff::av_buffersink_get_frame(ost->buffersink_ctx, frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
    if (ret < 0) throw FFmpegException(FormatAVError("Error while filtering", ret));
    struct Unref {
      AVFrame* f;
      ~Unref() { ff::av_frame_unref(f); }
    } unref{frame};
    const std::int64_t pts = frame->pts != AV_NOPTS_VALUE ? ff::av_rescale_q(frame->pts, timeBase, AVRational{1, AV_TIME_BASE})
                             : ist != nullptr         ? ist->pts
                                                      : 0;
    const std::int64_t duration =
        frame->pkt_duration > 0 ? ff::av_rescale_q(frame->pkt_duration, timeBase, AVRational{1, AV_TIME_BASE}) : 0;
    int size = 0;
    EncodeVideoPicture(os, ost, ist, frame, pts, duration, true, size);
    if (size > 0) frame_size = size;
  }
}
