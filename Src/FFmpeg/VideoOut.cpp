// The video output path: one decoded (or filtered) picture of an input stream into encoded frames of an
// output stream. The output frame rate follows the input time stamps by dropping pictures or showing
// them again: each picture comes at its own time, the frames of a gap after it show it, and the last one
// is held for its duration; without a filter graph the picture is cropped and scaled here. Also the
// video statistics file and the end of a video encoder's input.
//
// Runs on the conversion thread only; the state lives in the output stream record.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Src/MyUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

const char* PixelFormatName(int AFormat) {
  const char* name = ff::av_get_pix_fmt_name(static_cast<AVPixelFormat>(AFormat));
  return name != nullptr ? name : "none";
}

// The plane pointers of APicture moved down ATop rows and right ALeft columns (chroma planes by their
// subsampling); the line sizes stay. False for pixel formats that cannot be addressed that way
// (hardware surfaces, bit-packed pixels).
bool CropPlanes(const AVFrame* APicture, int ATop, int ALeft, std::uint8_t* AData[4], int ALinesize[4]) {
  const AVPixFmtDescriptor* desc = ff::av_pix_fmt_desc_get(static_cast<AVPixelFormat>(APicture->format));
  if (desc == nullptr || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0) return false;
  for (int i = 0; i < 4; ++i) {
    AData[i] = APicture->data[i];
    ALinesize[i] = APicture->linesize[i];
  }
  bool moved[4] = {false, false, false, false};
  for (int c = 0; c < desc->nb_components; ++c) {
    const AVComponentDescriptor& comp = desc->comp[c];
    const int plane = comp.plane;
    if (plane < 0 || plane > 3 || moved[plane]) continue;
    if (AData[plane] == nullptr) return false;
    moved[plane] = true;
    const bool chroma = (plane == 1 || plane == 2) && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0;
    const int shiftX = chroma ? desc->log2_chroma_w : 0;
    const int shiftY = chroma ? desc->log2_chroma_h : 0;
    AData[plane] += static_cast<std::ptrdiff_t>(ATop >> shiftY) * ALinesize[plane] +
                    static_cast<std::ptrdiff_t>(ALeft >> shiftX) * comp.step;
  }
  return true;
}

// A crop band that keeps its share of the picture when the picture's size changes from AOriginal to
// ASize pixels: even, and -1 when it leaves the range of a band.
std::int64_t ScaledBand(int ASize, int ABand, int AOriginal) {
  if (AOriginal <= 0) return ABand;
  std::int64_t band = (static_cast<std::int64_t>(ASize) * ABand / AOriginal) & ~static_cast<std::int64_t>(1);
  return band < 0 || band > INT_MAX ? -1 : band;
}

}  // namespace

void TCustomFFmpeg::DoVideoOut(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist, AVFrame* picture,
                               int& frame_size) {
  frame_size = 0;
  if (picture == nullptr) return;
  if (ost->filter_graph) {
    FilterVideoPicture(os, ost, ist, picture, frame_size);
    return;
  }
  const TAVInputStream* syncIst = ost->sync_ist != nullptr ? ost->sync_ist : ist;
  // The decoder's clock tells the picture's duration: the time of the next picture predicted from it.
  const std::int64_t duration =
      syncIst->next_pts != AV_NOPTS_VALUE ? std::max<std::int64_t>(0, syncIst->next_pts - syncIst->pts) : 0;
  EncodeVideoPicture(os, ost, ist, picture, syncIst->pts, duration, false, frame_size);
}

bool TCustomFFmpeg::ConstantRateOutput(const AVFormatContext* os) const {
  if (Fvideo_sync_method == 0 || Fvideo_sync_method == 2) return false;
  return Fvideo_sync_method > 0 || os->oformat == nullptr || (os->oformat->flags & AVFMT_VARIABLE_FPS) == 0;
}

void TCustomFFmpeg::EncodeRepeats(AVFormatContext* os, TAVOutputStream* ost, AVFrame* APicture, std::int64_t ACount,
                                  int& frame_size) {
  for (std::int64_t i = 0; i < ACount; ++i) {
    if (FBroken) break;
    APicture->pts = ost->sync_opts;
    const int size = EncodeAndWrite(os, ost, APicture);
    if (size > 0) frame_size = size;
    ++ost->sync_opts;
    ++ost->frame_number;
  }
}

void TCustomFFmpeg::HoldLastPicture(AVFormatContext* os, TAVOutputStream* ost) {
  const std::int64_t until = ost->hold_until;
  ost->hold_until = AV_NOPTS_VALUE;
  if (until == AV_NOPTS_VALUE || !ost->last_picture || FBroken) return;
  AVCodecContext* enc = ost->enc_ctx;
  // The frame at which the held picture ends, in the encoder's frames.
  const std::int64_t end = std::llrint(static_cast<double>(until - Fstart_time) / 1000000.0 / av_q2d(enc->time_base) -
                                       ost->closed_gap_frames);
  std::int64_t count = 0;
  if (!GapFitsTheInput(ost->sync_ist, static_cast<double>(end - ost->sync_opts) * av_q2d(enc->time_base))) {
    count = 0;  // a hold longer than the input lasts: its stamps are not believed
  } else if (ConstantRateOutput(os)) {
    count = end - ost->sync_opts;  // every frame up to the end
  } else if (end > ost->sync_opts) {
    // The output keeps each picture's own time: the picture once more as the last frame before the end.
    ost->sync_opts = std::max(ost->sync_opts, end - 1);
    count = 1;
  }
  count = std::min<std::int64_t>(count, static_cast<std::int64_t>(Fmax_frames[0]) - ost->frame_number);
  if (count <= 0) return;
  Fnb_frames_dup += static_cast<int>(count);
  FShowDupOrDrop = true;
  if (Fverbose > 2) DefaultLogger()->LogF(this, llVerbose, "*** %d dup!", static_cast<int>(count));
  int frameSize = 0;
  EncodeRepeats(os, ost, ost->last_picture.get(), count, frameSize);
}

void TCustomFFmpeg::EncodeVideoPicture(AVFormatContext* os, TAVOutputStream* ost, TAVInputStream* ist,
                                       AVFrame* APicture, std::int64_t APts, std::int64_t ADuration, bool AFiltered,
                                       int& frame_size) {
  AVCodecContext* enc = ost->enc_ctx;

  // Frame-rate sync: how many frames this picture's arrival makes (0 drops it): the frames of a gap
  // before it, then its own.
  double syncIpts =
      static_cast<double>(APts - Fstart_time) / 1000000.0 / av_q2d(enc->time_base) - ost->closed_gap_frames;
  std::int64_t nbFrames = 1;
  if (Fvideo_sync_method != 0) {
    double vdelta = syncIpts - static_cast<double>(ost->sync_opts);
    const bool variableRate = !ConstantRateOutput(os);
    // A gap the input cannot hold is not kept: the picture follows the one before it, and the pictures
    // after it keep their pace from there (the gap is closed for them too).
    if (vdelta > (variableRate ? 0.6 : 1.1) && !GapFitsTheInput(ist, (vdelta - 1) * av_q2d(enc->time_base))) {
      ost->closed_gap_frames += vdelta;
      syncIpts -= vdelta;
      vdelta = 0;
    }
    if (vdelta < -1.1) {
      nbFrames = 0;
    } else if (variableRate) {
      if (vdelta <= -0.6)
        nbFrames = 0;
      else if (vdelta > 0.6)
        ost->sync_opts = std::llrint(syncIpts);
    } else if (vdelta > 1.1) {
      nbFrames = std::llrint(vdelta);
    }
    if (nbFrames == 0) {
      ++Fnb_frames_drop;
      FShowDupOrDrop = true;
      if (Fverbose > 2) DefaultLogger()->Log(this, llVerbose, "*** drop!");
    } else if (nbFrames > 1) {
      Fnb_frames_dup += static_cast<int>(nbFrames - 1);
      FShowDupOrDrop = true;
      if (Fverbose > 2) DefaultLogger()->LogF(this, llVerbose, "*** %d dup!", static_cast<int>(nbFrames - 1));
    }
  } else {
    ost->sync_opts = std::llrint(syncIpts);
  }
  nbFrames = std::min<std::int64_t>(nbFrames, static_cast<std::int64_t>(Fmax_frames[0]) - ost->frame_number);
  if (nbFrames <= 0) return;

  // The frames of the gap show the picture before it, which stays until this one's time; only the first
  // picture of a stream fills the gap before it itself.
  if (nbFrames > 1 && ost->last_picture) {
    EncodeRepeats(os, ost, ost->last_picture.get(), nbFrames - 1, frame_size);
    nbFrames = 1;
  }
  // Released before this picture is scaled into the work picture it may share.
  if (ost->last_picture) ff::av_frame_unref(ost->last_picture.get());

  if (!ost->enc_frame) {
    ost->enc_frame.reset(ff::av_frame_alloc());
    if (!ost->enc_frame) throw FFmpegException("Video encoding failed");
  }
  AVFrame* out = ost->enc_frame.get();
  ff::av_frame_unref(out);

  if (AFiltered) {
    // The graph cropped, scaled and converted it already.
    if (ff::av_frame_ref(out, APicture) < 0) throw FFmpegException("Video encoding failed");
  } else {
    const int width = APicture->width;
    const int height = APicture->height;
    const int format = APicture->format;
    if (ost->resample_height != height - (ost->topBand + ost->bottomBand) ||
        ost->resample_width != width - (ost->leftBand + ost->rightBand) || ost->resample_pix_fmt != format) {
      const std::string text = FormatText("Input Stream #%d.%d frame size changed to %dx%d, %s", ist->file_index,
                                          ist->index, width, height, PixelFormatName(format));
      DefaultLogger()->Log(this, llQuiet, text);
      // A stream opened without a scaler (the pictures had the output's size) gets one now: the pictures
      // of the new size are scaled to the size the encoder was opened with. The bands keep their share
      // of the picture.
      const std::int64_t top = ScaledBand(height, ost->original_topBand, ost->original_height);
      const std::int64_t bottom = ScaledBand(height, ost->original_bottomBand, ost->original_height);
      const std::int64_t left = ScaledBand(width, ost->original_leftBand, ost->original_width);
      const std::int64_t right = ScaledBand(width, ost->original_rightBand, ost->original_width);
      if (top < 0 || bottom < 0 || left < 0 || right < 0 || top + bottom >= height || left + right >= width)
        throw FFmpegException(text + ", and the crop bands do not fit it");
      ost->topBand = static_cast<int>(top);
      ost->bottomBand = static_cast<int>(bottom);
      ost->leftBand = static_cast<int>(left);
      ost->rightBand = static_cast<int>(right);
      ost->resample_height = height - (ost->topBand + ost->bottomBand);
      ost->resample_width = width - (ost->leftBand + ost->rightBand);
      ost->resample_pix_fmt = static_cast<AVPixelFormat>(format);
      ost->video_resample = 1;
      ost->img_resample_ctx.reset();
      Fsws_flags = static_cast<unsigned>(FFOptionsSwsFlags(FOptions));
      ost->img_resample_ctx.reset(ff::sws_getContext(ost->resample_width, ost->resample_height,
                                                     static_cast<AVPixelFormat>(format), enc->width, enc->height,
                                                     enc->pix_fmt, static_cast<int>(Fsws_flags), nullptr, nullptr,
                                                     nullptr));
      if (!ost->img_resample_ctx) throw FFmpegException("Cannot get resampling context");
    }

    std::uint8_t* data[4];
    int linesize[4];
    if (ost->video_crop != 0) {
      if (!CropPlanes(APicture, ost->topBand, ost->leftBand, data, linesize)) {
        if (Fexit_on_error) throw FFmpegException("error cropping picture");
        DefaultLogger()->Log(this, llError, "error cropping picture");
        return;
      }
    } else {
      for (int i = 0; i < 4; ++i) {
        data[i] = APicture->data[i];
        linesize[i] = APicture->linesize[i];
      }
    }

    if (ost->video_resample != 0) {
      if (!ost->img_resample_ctx) throw FFmpegException("Cannot get resampling context");
      if (!ost->pict_tmp) {
        ost->pict_tmp.reset(ff::av_frame_alloc());
        if (!ost->pict_tmp) throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        ost->pict_tmp->format = enc->pix_fmt;
        ost->pict_tmp->width = enc->width;
        ost->pict_tmp->height = enc->height;
        if (ff::av_frame_get_buffer(ost->pict_tmp.get(), 0) < 0)
          throw FFmpegException("Cannot allocate temp picture, check pix fmt");
      }
      // The encoder may still hold the last scaled picture (delayed frames): write into a fresh one then.
      if (ff::av_frame_make_writable(ost->pict_tmp.get()) < 0)
        throw FFmpegException("Cannot allocate temp picture, check pix fmt");
      ff::sws_scale(ost->img_resample_ctx.get(), data, linesize, 0, ost->resample_height, ost->pict_tmp->data,
                    ost->pict_tmp->linesize);
      if (ff::av_frame_ref(out, ost->pict_tmp.get()) < 0 || ff::av_frame_copy_props(out, APicture) < 0)
        throw FFmpegException("Video encoding failed");
    } else {
      if (ff::av_frame_ref(out, APicture) < 0) throw FFmpegException("Video encoding failed");
      if (ost->video_crop != 0) {
        for (int i = 0; i < 4; ++i) out->data[i] = data[i];
        out->width = ost->resample_width;
        out->height = ost->resample_height;
      }
    }
  }

  // What the encoder is told about the picture.
  out->interlaced_frame = APicture->interlaced_frame;
  if ((enc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME)) != 0)
    out->top_field_first = Ftop_field_first == -1 ? APicture->top_field_first : Ftop_field_first;
  out->quality = static_cast<int>(std::lrint(Fsame_quality && ist != nullptr ? ist->quality : ost->quality));
  if (Fme_threshold == 0) out->pict_type = AV_PICTURE_TYPE_NONE;

  struct Unref {
    AVFrame* f;
    ~Unref() { ff::av_frame_unref(f); }
  } unref{out};
  EncodeRepeats(os, ost, out, nbFrames, frame_size);

  // Kept for the frames of a gap after it and for the end of the pictures.
  if (!ost->last_picture) ost->last_picture.reset(ff::av_frame_alloc());
  if (!ost->last_picture || ff::av_frame_ref(ost->last_picture.get(), out) < 0)
    throw FFmpegException("Video encoding failed");
  ost->last_picture_spacing = ost->last_picture_time != AV_NOPTS_VALUE ? APts - ost->last_picture_time : 0;
  ost->last_picture_time = APts;
  ost->last_picture_duration = ADuration;
}

void TCustomFFmpeg::FlushVideo(AVFormatContext* os, TAVOutputStream* ost) {
  if (ost->filter_graph && ost->buffersrc_ctx != nullptr) {
    // The end of the graph's input: what its filters still hold comes out now.
    const int ret = ff::av_buffersrc_add_frame_flags(ost->buffersrc_ctx, nullptr, 0);
    if (ret < 0 && ret != AVERROR_EOF) throw FFmpegException(FormatAVError("Error closing the filter graph", ret));
    int frameSize = 0;
    PullFilteredPictures(os, ost, ost->sync_ist, frameSize);
  }
  HoldLastPicture(os, ost);
  EncodeAndWrite(os, ost, nullptr);
  DoVideoStats(os, ost, 0);
}

void TCustomFFmpeg::DoVideoStats(AVFormatContext*, TAVOutputStream* ost, int) {
  if (Fvstats_filename.empty()) return;
  std::vector<TOutputStreamState::TVideoStatsEntry> entries;
  entries.swap(ost->vstats_pending);
  for (const auto& entry : entries) WriteVideoStatsLine(ost, entry);
}

void TCustomFFmpeg::WriteVideoStatsLine(TAVOutputStream* ost, const TOutputStreamState::TVideoStatsEntry& AEntry) {
  if (Fvstats_file == nullptr) {
    Fvstats_file = crt::fopen(Fvstats_filename.c_str(), "w");
    if (Fvstats_file == nullptr) throw FFmpegException("fopen fail: " + Fvstats_filename);
  }
  const AVCodecContext* enc = ost->enc_ctx;
  if (enc->codec_type != AVMEDIA_TYPE_VIDEO) return;
  std::FILE* file = Fvstats_file;
  crt::fprintf(file, "frame= %5d q= %2.1f ", AEntry.frame_number, AEntry.quality / static_cast<double>(FF_QP2LAMBDA));
  if ((enc->flags & AV_CODEC_FLAG_PSNR) != 0) {
    const double scale = static_cast<double>(enc->width) * enc->height * 255.0 * 255.0;
    crt::fprintf(file, "PSNR= %6.2f ", -10.0 * std::log10(static_cast<double>(AEntry.error) / scale));
  }
  crt::fprintf(file, "f_size= %6d ", AEntry.size);
  const double ti1 = std::max(AEntry.end_time, 0.01);
  const double bitrate = AEntry.size * 8.0 / av_q2d(enc->time_base) / 1000.0;
  const double avgBitrate = static_cast<double>(AEntry.video_size) * 8.0 / ti1 / 1000.0;
  crt::fprintf(file, "s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ",
               static_cast<double>(AEntry.video_size) / 1024.0, ti1, bitrate, avgBitrate);
  crt::fprintf(file, "type= %c\n", ff::av_get_picture_type_char(static_cast<AVPictureType>(AEntry.pict_type)));
}
