// Adjusting a codec context's formats and rates to what an encoder takes. Used when output streams are
// created and by the audio and video paths. Any thread; they touch only the given context.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

// When AEncoder lists pixel formats: keeps ACtx->pix_fmt when it is listed, else takes the first listed
// one; except that MJPEG with a strictness below 0 keeps YUV 4:2:0 or 4:2:2 planar. No encoder or no
// list: nothing changes.
void ChoosePixelFormat(AVCodecContext* ACtx, const AVCodec* AEncoder);

// When AEncoder lists sample formats: keeps ACtx->sample_fmt when it is listed, else takes the first.
void ChooseSampleFormat(AVCodecContext* ACtx, const AVCodec* AEncoder);

// When AEncoder lists sample rates: ACtx->sample_rate := the listed rate nearest to it (the first of
// equally near ones); a change is logged at llWarning as
// "Requested sampling rate unsupported using closest supported (%d)".
void ChooseSampleRate(AVCodecContext* ACtx, const AVCodec* AEncoder);
