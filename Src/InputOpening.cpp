#include "Src/InputOpening.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/SourceChoice.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"

namespace {

// Whether AInput goes back to its first packet by its first byte (see SeekToFirstPacket).
bool ReturnsToFirstPacketByBytes(const AVFormatContext* AInput) {
  return AInput->pb != nullptr && IsMpegStream(AInput->iformat) && (AInput->iformat->flags & AVFMT_NO_BYTE_SEEK) == 0;
}

// Whether the bytes of AInput can be read again by opening it anew: a file, not a pipe or a stream.
bool CanBeReadAgain(const AVFormatContext* AInput) {
  return AInput->pb != nullptr && (AInput->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
}

int StreamsLackingParameters(const AVFormatContext* AInput) {
  int count = 0;
  for (unsigned i = 0; i < AInput->nb_streams; ++i)
    if (LacksStreamParameters(AInput->streams[i])) ++count;
  return count;
}

// Sets the option AKey of *AOptions to AValue unless it holds a larger value already (the user's own
// limit).
int RaiseLimit(AVDictionary** AOptions, const char* AKey, std::int64_t AValue) {
  const AVDictionaryEntry* given = ff::av_dict_get(*AOptions, AKey, nullptr, AV_DICT_MATCH_CASE);
  if (given != nullptr && given->value != nullptr && std::strtoll(given->value, nullptr, 10) >= AValue) return 0;
  return ff::av_dict_set_int(AOptions, AKey, AValue, 0);
}

// Opens AFileName once into *AInput (nullptr before) and reads its stream information; AFurther: with
// the further probing's limits. A further probing that can go back to the first packet by bytes keeps
// none of the packets it read (which would be up to kFurtherProbeBytes held in memory until they are
// played): the input is sought back to its first packet instead.
TInputOpenResult OpenOnce(AVFormatContext** AInput, const std::string& AFileName, const TInputOpenSetup& ASetup,
                          bool AFurther) {
  AVFormatContext* ic = ff::avformat_alloc_context();
  if (ic == nullptr) return {AVERROR(ENOMEM), TInputOpenStep::Allocate};
  if (ASetup.Prepare) ASetup.Prepare(ic);
  AVDictionary* options = nullptr;
  int ret = ASetup.Options != nullptr ? ff::av_dict_copy(&options, ASetup.Options, 0) : 0;
  if (ret >= 0 && AFurther) ret = RaiseLimit(&options, "probesize", kFurtherProbeBytes);
  if (ret >= 0 && AFurther) ret = RaiseLimit(&options, "analyzeduration", kFurtherProbeDuration);
  if (ret < 0) {
    ff::av_dict_free(&options);
    ff::avformat_free_context(ic);
    return {ret, TInputOpenStep::Open};
  }
  ret = OpenInputWithUnicodeName(&ic, AFileName, ASetup.Format, &options);
  ff::av_dict_free(&options);
  if (ret < 0) return {ret, TInputOpenStep::Open};  // the open freed the context
  *AInput = ic;
  if (ASetup.BeforeStreamInfo) {
    ret = ASetup.BeforeStreamInfo(ic);
    if (ret < 0) return {ret, TInputOpenStep::BeforeStreamInfo};
  }
  const bool dropProbed = AFurther && ReturnsToFirstPacketByBytes(ic);
  if (dropProbed) ic->flags |= AVFMT_FLAG_NOBUFFER;
  {
    platform::CriticalSectionGuard lock(AVCodecLock());
    ret = ff::avformat_find_stream_info(ic, nullptr);
  }
  if (dropProbed) {
    ic->flags &= ~AVFMT_FLAG_NOBUFFER;
    if (ret >= 0) ret = SeekToFirstPacket(ic);
  }
  if (ret < 0) return {ret, TInputOpenStep::StreamInfo};
  return {};
}

// After the first opening *AInput lacks stream parameters: opens the file again with the further
// probing's limits, and keeps the opening that lacks fewer (the first on a tie, and where the second
// fails or is cut off).
void ProbeFurther(AVFormatContext** AInput, const std::string& AFileName, const TInputOpenSetup& ASetup) {
  AVFormatContext* further = nullptr;
  const TInputOpenResult result = OpenOnce(&further, AFileName, ASetup, true);
  if (result.Ok() && StreamsLackingParameters(further) < StreamsLackingParameters(*AInput)) std::swap(further, *AInput);
  CloseInput(&further);
}

}  // namespace

bool IsMpegStream(const AVInputFormat* AFormat) {
  if (AFormat == nullptr || AFormat->name == nullptr) return false;
  for (const char* name : {"mpegts", "mpegtsraw", "mpeg"})
    if (std::strcmp(AFormat->name, name) == 0) return true;
  return false;
}

bool LacksStreamParameters(const AVStream* AStream) {
  const AVCodecParameters* par = AStream->codecpar;
  if (AStream->discard == AVDISCARD_ALL || (AStream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 ||
      ff::avcodec_find_decoder(par->codec_id) == nullptr)
    return false;
  if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->format == AV_SAMPLE_FMT_NONE) return true;
  return !HasDecodableParameters(par);
}

int SeekToFirstPacket(AVFormatContext* AInput) {
  if (ReturnsToFirstPacketByBytes(AInput)) {
    const int ret = ff::av_seek_frame(AInput, -1, 0, AVSEEK_FLAG_BYTE);
    if (ret >= 0) return 0;
  }
  const std::int64_t start = AInput->start_time != AV_NOPTS_VALUE ? AInput->start_time : 0;
  return std::min(0, ff::avformat_seek_file(AInput, -1, INT64_MIN, start, start, 0));
}

TInputOpenResult OpenInputWithStreamInfo(AVFormatContext** AInput, const std::string& AFileName,
                                         const TInputOpenSetup& ASetup) {
  *AInput = nullptr;
  const TInputOpenResult opened = OpenOnce(AInput, AFileName, ASetup, false);
  const bool withoutStreamInfo = opened.FailedStep == TInputOpenStep::StreamInfo && ASetup.StreamInfoOptional;
  if (!opened.Ok() && !withoutStreamInfo) return opened;
  if (!withoutStreamInfo && StreamsLackingParameters(*AInput) > 0 && CanBeReadAgain(*AInput))
    ProbeFurther(AInput, AFileName, ASetup);
  // Without the codec lock: it reads packets only.
  const int ret = CountPicturesWhereUntold(*AInput, ASetup.OnePictures);
  if (ret < 0) return {ret, TInputOpenStep::PictureCount};
  return {};
}
