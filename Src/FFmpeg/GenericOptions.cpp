// Generic codec, format and scaler options: checked against FFmpeg's option tables and kept as
// name/value pairs in FOptions for the openers.
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

bool TCustomFFmpeg::OptDefault(const std::string& AName, const std::string& AValue) {
  return SetFFOption(FOptions, AName, AValue);
}

bool TCustomFFmpeg::OptDefaultInt(const std::string& AName, int AValue) {
  return OptDefault(AName, std::to_string(AValue));
}

bool TCustomFFmpeg::OptBitrate(const std::string& AName, const std::string& AValue) {
  if (AName.empty() || AValue.empty()) return false;
  if (!OptDefault(AName, AValue)) return false;
  // The bit rate now recorded for the kind of stream the name is about ("b", or 5.1's own "ab"), read
  // the way a codec context reads it.
  if (FOptions.opt_names.empty()) return true;
  const std::string& key = FOptions.opt_names.back();
  int type = AName[0] == 'a' ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO;
  const AVDictionaryEntry* entry = ff::av_dict_get(FOptions.avcodec_opts[type], key.c_str(), nullptr, AV_DICT_MATCH_CASE);
  if (entry == nullptr) return true;
  AVCodecContext* probe = ff::avcodec_alloc_context3(nullptr);
  if (probe == nullptr) return true;
  if (ff::av_opt_set(probe, key.c_str(), entry->value, 0) >= 0 && probe->bit_rate < 1000)
    DefaultLogger()->Log(this, llWarning,
                         "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s");
  ff::avcodec_free_context(&probe);
  return true;
}
