// The progress report of a run: frames, rate, quality, size, time and bitrate of the outputs, to the
// OnProgress event or, without a handler, as a line in the log; the last report adds a size summary.
// Conversion thread.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

constexpr float kQP2Lambda = 118.0f;  // FF_QP2LAMBDA

// The report line: at most 1023 characters; each piece is cut to the room left.
class TReportLine {
public:
  void Append(const char* AFormat, ...) __attribute__((format(printf, 2, 3))) {
    const std::size_t used = std::strlen(FBuffer);
    if (used >= sizeof FBuffer - 1) return;
    va_list args;
    va_start(args, AFormat);
    std::vsnprintf(FBuffer + used, sizeof FBuffer - used, AFormat, args);
    va_end(args);
  }
  const char* Text() const { return FBuffer; }

private:
  char FBuffer[1024] = {0};
};

AVMediaType TypeOf(const TAVOutputStream* AOst) {
  if (AOst->enc_ctx != nullptr && AOst->enc_ctx->codec_type != AVMEDIA_TYPE_UNKNOWN) return AOst->enc_ctx->codec_type;
  return AOst->st != nullptr ? AOst->st->codecpar->codec_type : AVMEDIA_TYPE_UNKNOWN;
}

// Quality of the stream's last encoded picture in quantiser units; -1 for a copied stream.
float StreamQuality(const TAVOutputStream* AOst) {
  if (AOst->encoding_needed == 0) return -1.0f;
  return static_cast<float>(AOst->coded_quality) / kQP2Lambda;
}

// Subtitle and data streams are sparse: long stretches without a packet are their nature.
bool IsSparse(const TAVOutputStream* AOst) {
  const AVMediaType type = TypeOf(AOst);
  return type == AVMEDIA_TYPE_SUBTITLE || type == AVMEDIA_TYPE_DATA;
}

std::int64_t OutputSize(AVFormatContext* AOutput) {
  if (AOutput == nullptr || AOutput->pb == nullptr) return 0;
  std::int64_t size = ff::avio_size(AOutput->pb);
  if (size < 0) size = ff::avio_seek(AOutput->pb, 0, SEEK_CUR);
  return size < 0 ? 0 : size;
}

}  // namespace

// The time the output has reached, in seconds; 0 while it is not known. It never goes below the time
// reported before in the run (FReportedTime). While the run goes on it is what every stream still being
// fed (source_ended clear; not sparse) has written: the least of their times, a stream that has written
// nothing yet holding it at 0, so that the streams' interleaving at the start of a file (one written
// ahead of another) does not make it run ahead of the output. A stream that has ended no longer holds it
// back, and one that has not come up to the time reported before (it starts late, or comes back after a
// hole) holds it back only from there on. With no stream fed, and in the last report, it is the length of
// the output as a whole: the furthest a stream has been written.
double TCustomFFmpeg::ReportTime(TAVOutputStream* const* AOstTable, int ANbOstreams, bool AIsLastReport) {
  double whole = 0.0;
  double fed = 0.0;
  bool anyFed = false;
  bool anyBehind = false;
  for (int i = 0; i < ANbOstreams; ++i) {
    const TAVOutputStream* ost = AOstTable[i];
    const double written = OutputTime(ost);
    whole = std::max(whole, written);
    if (AIsLastReport || ost->source_ended || IsSparse(ost)) continue;
    if (written < FReportedTime) {
      anyBehind = true;
      continue;
    }
    fed = anyFed ? std::min(fed, written) : written;
    anyFed = true;
  }
  const double time = anyFed ? fed : anyBehind ? FReportedTime : whole;
  FReportedTime = std::max(FReportedTime, time);
  return FReportedTime;
}

void TCustomFFmpeg::PrintReport(AVFormatContext* const* AOutputFiles, TAVOutputStream* const* AOstTable,
                                int ANbOstreams, int AFileIndex, bool AIsLastReport) {
  // 1.
  int frame_number = -1;
  int fps = -1;
  float quality = -1.0f;
  // 2.
  const std::int64_t total_size = OutputSize(AOutputFiles != nullptr ? AOutputFiles[0] : nullptr);
  // 3.
  TReportLine line;
  bool vid = false;

  // 4.
  for (int i = 0; i < ANbOstreams; ++i) {
    const TAVOutputStream* ost = AOstTable[i];
    const AVCodecContext* enc = ost->enc_ctx;
    const bool video = TypeOf(ost) == AVMEDIA_TYPE_VIDEO;
    // a.
    if (vid && video) line.Append("q=%2.1f ", StreamQuality(ost));
    // b.
    if (!vid && video && ost->show_fps == 1) {
      const float t = static_cast<float>(ff::av_gettime() - Ftimer_start) / 1000000.0f;
      frame_number = ost->frame_number;
      if (frame_number < 1) return;  // nothing shown before the first picture
      fps = t > 1.0f ? static_cast<int>(std::trunc(frame_number / t + 0.5f)) : 0;
      quality = StreamQuality(ost);
      line.Append("frame=%5d fps=%3d q=%3.1f ", frame_number, fps, quality);
      if (AIsLastReport) line.Append("L");
      if (Fqp_hist) {
        const long qp = std::lrint(quality);
        if (qp >= 0 && qp < static_cast<long>(Fqp_histogram.size())) Fqp_histogram[qp] += 1;
        for (int j = 0; j < 32; ++j)
          line.Append("%X", static_cast<int>(std::lrint(std::log10(Fqp_histogram[j] + 1.0) / std::log10(2.0))));
      }
      if (enc != nullptr && ost->encoding_needed != 0 && (enc->flags & AV_CODEC_FLAG_PSNR) != 0) {
        double error_sum = 0.0, scale_sum = 0.0;
        static const char kPlanes[] = {'Y', 'U', 'V'};
        line.Append("PSNR=");
        for (int j = 0; j < 3; ++j) {
          double error = AIsLastReport ? static_cast<double>(ost->total_error[j]) : static_cast<double>(ost->coded_error[j]);
          double scale = static_cast<double>(enc->width) * enc->height * 255.0 * 255.0;
          if (AIsLastReport) scale *= frame_number;
          if (j > 0) scale /= 4.0;
          error_sum += error;
          scale_sum += scale;
          line.Append("%c:%2.2f ", kPlanes[j], scale > 0 && error > 0 ? -10.0 * std::log10(error / scale) : 0.0);
        }
        line.Append("*:%2.2f ", scale_sum > 0 && error_sum > 0 ? -10.0 * std::log10(error_sum / scale_sum) : 0.0);
      }
      vid = true;
    }
  }
  // c. the output time
  const double ti = ReportTime(AOstTable, ANbOstreams, AIsLastReport);
  const bool known_time = ti > 0.0;
  // 5.
  const double shown_ti = ti < 0.01 ? 0.01 : ti;

  // 6.
  if (FOnProgress || Fverbose > 0 || AIsLastReport) {
    const double bitrate = static_cast<double>(total_size) * 8.0 / shown_ti / 1000.0;
    line.Append("size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s", total_size / 1024.0, shown_ti, bitrate);
    if (Fnb_frames_dup != 0 || Fnb_frames_drop != 0) {
      line.Append(" dup=%d drop=%d", Fnb_frames_dup, Fnb_frames_drop);
      if (FShowDupOrDrop && Fverbose >= 0 && FOnProgress) {
        FShowDupOrDrop = false;
        DefaultLogger()->Log(this, llVerbose, line.Text());
      }
    }
    if (FOnProgress) {
      const std::int64_t duration = known_time ? static_cast<std::int64_t>(std::trunc(shown_ti * 1000000.0)) : 0;
      FOnProgress(this, AFileIndex, frame_number, fps, quality, static_cast<float>(bitrate), total_size, duration,
                  FTotalOutputDuration);
    } else if (Fverbose >= 0) {
      DefaultLogger()->Log(this, llVerbose, line.Text());
    }
  }

  // 7.
  if (AIsLastReport && Fverbose >= 0) {
    const std::int64_t raw = Fvideo_size + Faudio_size + Fextra_size;
    char overhead[64];
    if (raw != 0)
      std::snprintf(overhead, sizeof overhead, "%.2f%%", 100.0 * static_cast<double>(total_size - raw) / static_cast<double>(raw));
    else
      std::snprintf(overhead, sizeof overhead, "unknown");
    DefaultLogger()->LogF(this, llVerbose, "video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %s\r\n",
                          Fvideo_size / 1024.0, Faudio_size / 1024.0, Fextra_size / 1024.0, overhead);
  }
}
