// Placeholders for members whose own files are not in yet: the target and presets, the structured
// options and stream creation. Each placeholder refuses its option; a definition here is deleted when
// its own file arrives.
#include "Src/FFmpeg/FFmpeg.h"

namespace {
[[noreturn]] void NotYet(const char* AName) { throw FFmpegException(std::string("TODO: option - ") + AName); }
}  // namespace

void TCustomFFmpeg::OptTarget(const std::string&) { NotYet("target"); }
void TCustomFFmpeg::SetTarget(const std::string&, const std::string&, const std::string&) { NotYet("target"); }
void TCustomFFmpeg::OptPreset(const std::string& AName, const std::string&) { NotYet(AName.c_str()); }
void TCustomFFmpeg::FindOptionsPreset(const std::string&, std::string& AValue) { AValue.clear(); }

void TCustomFFmpeg::OptVideoHook(const std::string&) { NotYet("vhook"); }
void TCustomFFmpeg::OptMap(const std::string&) { NotYet("map"); }
void TCustomFFmpeg::OptMapMetaData(const std::string&) { NotYet("map_meta_data"); }
std::int64_t TCustomFFmpeg::ParseTime(const std::string& AContext, const std::string&, bool) {
  NotYet(AContext.c_str());
}
void TCustomFFmpeg::OptRecordingTime(const std::string& AName, const std::string&) { NotYet(AName.c_str()); }
void TCustomFFmpeg::OptStartTime(const std::string& AName, const std::string&) { NotYet(AName.c_str()); }
void TCustomFFmpeg::OptInputTsOffset(const std::string& AName, const std::string&) { NotYet(AName.c_str()); }
void TCustomFFmpeg::OptRecTimestamp(const std::string& AName, const std::string&) { NotYet(AName.c_str()); }
void TCustomFFmpeg::SetRecordingTime(std::int64_t) { NotYet("t"); }
void TCustomFFmpeg::OptInputTsScale(const std::string&) { NotYet("itsscale"); }
void TCustomFFmpeg::OptMetadata(const std::string&) { NotYet("metadata"); }
void TCustomFFmpeg::AddMetadata(const std::string&, const std::string&) { NotYet("metadata"); }
void TCustomFFmpeg::OptStreamId(const std::string& AName, const std::string&) { NotYet(AName.c_str()); }
void TCustomFFmpeg::OptBitstreamFilter(const std::string& AName, const std::string&) { NotYet(AName.c_str()); }
void TCustomFFmpeg::OptIntraMatrix(const std::string&) { NotYet("intra_matrix"); }
void TCustomFFmpeg::OptInterMatrix(const std::string&) { NotYet("inter_matrix"); }
void TCustomFFmpeg::OptRcOverride(const std::string&) { NotYet("rc_override"); }
void TCustomFFmpeg::OptVStats(bool) { NotYet("vstats"); }
void TCustomFFmpeg::OptVStatsFile(const std::string&) { NotYet("vstats_file"); }

void TCustomFFmpeg::NewVideoStream(AVFormatContext*) { NotYet("newvideo"); }
void TCustomFFmpeg::NewAudioStream(AVFormatContext*) { NotYet("newaudio"); }
void TCustomFFmpeg::NewSubtitleStream(AVFormatContext*) { NotYet("newsubtitle"); }
