/*
 * Looks encoders up through FFmpeg with a fallback to a small table of renamed ones. The table is
 * searched by exact, case-sensitive match.
 */
#include "Src/FFmpeg/EncoderAliases.h"

#include <cstring>

#include "Src/FFmpegLoader/FFmpegApi.h"

namespace {

struct TEncoderAlias {
  const char* OldName;
  const char* NewName;
};

const TEncoderAlias kEncoderAliases[] = {
    {"libfaac", "aac"},
    {"libamr_nb", "libopencore_amrnb"},
};

}  // namespace

const char* RenamedEncoder(const char* AName) {
  if (AName == nullptr) return nullptr;
  for (const TEncoderAlias& alias : kEncoderAliases)
    if (std::strcmp(AName, alias.OldName) == 0) return alias.NewName;
  return nullptr;
}

const AVCodec* FindEncoderByNameOrAlias(const char* AName) {
  if (AName == nullptr) return nullptr;
  // The given name goes first, so a library that still has the old encoder uses it rather than its
  // replacement.
  if (const AVCodec* codec = ff::avcodec_find_encoder_by_name(AName)) return codec;
  const char* renamed = RenamedEncoder(AName);
  return renamed != nullptr ? ff::avcodec_find_encoder_by_name(renamed) : nullptr;
}
