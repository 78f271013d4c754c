// The transcoding loop.
#include "Src/FFmpeg/FFmpeg.h"

// Until the loop is built, a run fails at once with a clear message and still ends with the clean-up
// and its terminate notification.
void TCustomFFmpeg::Transcode() { throw FFmpegException("Transcoding is not available in this build"); }
