// Placeholders for members whose own files are not in yet: the target and presets, the structured
// options and stream creation. Each placeholder refuses its option; a definition here is deleted when
// its own file arrives.
#include "Src/FFmpeg/FFmpeg.h"

namespace {
[[noreturn]] void NotYet(const char* AName) { throw FFmpegException(std::string("TODO: option - ") + AName); }
}  // namespace


void TCustomFFmpeg::NewVideoStream(AVFormatContext*) { NotYet("newvideo"); }
void TCustomFFmpeg::NewAudioStream(AVFormatContext*) { NotYet("newaudio"); }
void TCustomFFmpeg::NewSubtitleStream(AVFormatContext*) { NotYet("newsubtitle"); }
