// The FFmpeg functions the engine calls, bound at run time by the library loader.
//
// The engine never links the FFmpeg libraries. Each function it uses is listed once in the export
// table of its library below; the loader binds every entry by name with dlsym into a pointer of the
// function's own type, declared in namespace ff. Engine code calls ff::avcodec_open2(...) and so on.
// A function missing from these tables cannot be called: add it to its library's table first.
//
// The pointers are written only while the loader binds or unbinds a library (main thread, no
// conversion running on that library) and read by every thread afterwards.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/md5.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libavutil/stereo3d.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Src/FFmpegLoader/FFmpegExports.h"

namespace ff {

#define FF_DECLARE_EXPORT(name) extern decltype(&::name) name;
FF_AVUTIL_EXPORTS(FF_DECLARE_EXPORT)
FF_AVCODEC_EXPORTS(FF_DECLARE_EXPORT)
FF_AVFORMAT_EXPORTS(FF_DECLARE_EXPORT)
FF_AVFILTER_EXPORTS(FF_DECLARE_EXPORT)
FF_SWSCALE_EXPORTS(FF_DECLARE_EXPORT)
FF_SWRESAMPLE_EXPORTS(FF_DECLARE_EXPORT)
#undef FF_DECLARE_EXPORT

// av_err2str's text without the header macro (which would call the unbound av_strerror directly).
inline std::string ErrorText(int AErrorCode) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {0};
  if (av_strerror == nullptr || av_strerror(AErrorCode, buffer, sizeof buffer) < 0)
    return "Error number " + std::to_string(AErrorCode) + " occurred";
  return buffer;
}

}  // namespace ff
