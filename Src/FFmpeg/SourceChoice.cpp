#include "Src/FFmpeg/SourceChoice.h"

#include "Src/FFUtils.h"
#include "Src/FFmpegLoader/FFmpegApi.h"

bool HasDecodableParameters(const AVCodecParameters* APar) {
  switch (APar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
      return APar->format != AV_PIX_FMT_NONE && APar->width > 0 && APar->height > 0;
    case AVMEDIA_TYPE_AUDIO:
      return APar->sample_rate > 0 && APar->ch_layout.nb_channels > 0;
    default:
      return true;
  }
}

// The library no longer tells how many frames the probing read of each stream; av_find_best_stream
// still weighs that count (with the default disposition and the bit rate), so its answer stands in for
// it. Where it gives none, the first stream of the kind wins. The frame count the container declares is
// not used: a later track with more, shorter frames would win by it.
int SourceRank(AVFormatContext* AInput, const AVStream* AStream) {
  const AVMediaType type = AStream->codecpar->codec_type;
  int rank = HasDecodableParameters(AStream->codecpar) ? 4 : 0;
  if (!IsAttachedPicture(AStream)) rank += 2;
  if (ff::av_find_best_stream(AInput, type, -1, -1, nullptr, 0) == AStream->index) rank += 1;
  return rank;
}

int PictureSourceOf(AVFormatContext* AInput) {
  int found = -1;
  int best = -1;
  for (unsigned i = 0; i < AInput->nb_streams; ++i) {
    const AVStream* st = AInput->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || st->discard == AVDISCARD_ALL) continue;
    const int rank = SourceRank(AInput, st);
    if (rank > best) {
      best = rank;
      found = static_cast<int>(i);
    }
  }
  return found;
}
