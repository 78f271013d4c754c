/*
 * Fits a codec context to the lists an encoder publishes, each of which ends in a sentinel value.
 * The two format functions look for an exact match and fall back to the first entry, while the
 * rate function measures distances. They share no state, and each writes one field of its own, so
 * their order is free.
 */
#include "Src/FFmpeg/CodecChoices.h"

#include <cstdlib>

#include "Src/FFmpegLogger/FFmpegLogger.h"

void ChoosePixelFormat(AVCodecContext* ACtx, const AVCodec* AEncoder) {
  if (ACtx == nullptr || AEncoder == nullptr || AEncoder->pix_fmts == nullptr) return;
  const AVPixelFormat* formats = AEncoder->pix_fmts;
  // This exit has to come before the scan: where the list lacks these two formats, the fallback
  // below would replace them.
  if (ACtx->codec_id == AV_CODEC_ID_MJPEG && ACtx->strict_std_compliance < 0 &&
      (ACtx->pix_fmt == AV_PIX_FMT_YUV420P || ACtx->pix_fmt == AV_PIX_FMT_YUV422P))
    return;
  for (const AVPixelFormat* p = formats; *p != AV_PIX_FMT_NONE; ++p)
    if (*p == ACtx->pix_fmt) return;
  if (formats[0] != AV_PIX_FMT_NONE) ACtx->pix_fmt = formats[0];
}

void ChooseSampleFormat(AVCodecContext* ACtx, const AVCodec* AEncoder) {
  if (ACtx == nullptr || AEncoder == nullptr || AEncoder->sample_fmts == nullptr) return;
  const AVSampleFormat* formats = AEncoder->sample_fmts;
  for (const AVSampleFormat* p = formats; *p != AV_SAMPLE_FMT_NONE; ++p)
    if (*p == ACtx->sample_fmt) return;
  if (formats[0] != AV_SAMPLE_FMT_NONE) ACtx->sample_fmt = formats[0];
}

void ChooseSampleRate(AVCodecContext* ACtx, const AVCodec* AEncoder) {
  if (ACtx == nullptr || AEncoder == nullptr || AEncoder->supported_samplerates == nullptr) return;
  const int* rates = AEncoder->supported_samplerates;
  // With only the terminator in the list, the loop, which starts at the second entry, would read
  // past its end.
  if (rates[0] == 0) return;
  int best = rates[0];
  long long bestDistance = std::llabs(static_cast<long long>(rates[0]) - ACtx->sample_rate);
  for (const int* p = rates + 1; *p != 0; ++p) {
    long long distance = std::llabs(static_cast<long long>(*p) - ACtx->sample_rate);
    // Strictly less keeps the earlier entry on a tie: 46050 against 48000, 44100 is 1950 from both
    // and gives 48000.
    if (distance < bestDistance) {
      best = *p;
      bestDistance = distance;
    }
  }
  if (bestDistance != 0)
    DefaultLogger()->LogF(nullptr, llWarning, "Requested sampling rate unsupported using closest supported (%d)",
                          best);
  ACtx->sample_rate = best;
}
