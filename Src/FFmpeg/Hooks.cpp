// The hooks on decoded and encoded pictures: deinterlacing, frame hooks and the custom hook before the
// output paths, the post hooks (live preview, preview bitmaps) after encoding. Not built yet: both
// leave the picture as it is.
#include "Src/FFmpeg/FFmpeg.h"

void TCustomFFmpeg::PreProcessVideoFrame(TAVInputStream*, AVFrame*) {}

void TCustomFFmpeg::RunPostHooks(AVCodecContext*, const AVFrame*) {}
