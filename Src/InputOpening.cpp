#include "Src/InputOpening.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/InputLength.h"
#include "Src/ParameterCache.h"
#include "Src/SourceChoice.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"

namespace {

// Whether AInput goes back to its first packet by its first byte (see SeekToFirstPacket): a transport
// or program stream, which its demuxer can read from any byte on.
bool ReadsFromAnyByte(const AVFormatContext* AInput) {
  return AInput->pb != nullptr && IsMpegStream(AInput->iformat) && (AInput->iformat->flags & AVFMT_NO_BYTE_SEEK) == 0;
}

// The stream of AInput whose start time is the earliest (compared in the streams' own time bases, which
// hold any stamp); nullptr where no stream tells its start.
const AVStream* EarliestStream(const AVFormatContext* AInput) {
  const AVStream* earliest = nullptr;
  for (unsigned i = 0; i < AInput->nb_streams; ++i) {
    const AVStream* st = AInput->streams[i];
    if (st->start_time == AV_NOPTS_VALUE) continue;
    if (earliest == nullptr ||
        ff::av_compare_ts(st->start_time, st->time_base, earliest->start_time, earliest->time_base) < 0)
      earliest = st;
  }
  return earliest;
}

// Whether the bytes of AInput can be read again: a file, not a pipe or a stream.
bool CanBeReadAgain(const AVFormatContext* AInput) {
  return AInput->pb != nullptr && (AInput->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
}

// The byte position of AInput's reading; negative when unknown.
std::int64_t ReadPosition(AVFormatContext* AInput) { return ff::avio_seek(AInput->pb, 0, SEEK_CUR); }

// Sets the option AKey of *AOptions to AValue unless it holds a larger value already (the user's own
// limit).
int RaiseLimit(AVDictionary** AOptions, const char* AKey, std::int64_t AValue) {
  const AVDictionaryEntry* given = ff::av_dict_get(*AOptions, AKey, nullptr, AV_DICT_MATCH_CASE);
  if (given != nullptr && given->value != nullptr && std::strtoll(given->value, nullptr, 10) >= AValue) return 0;
  return ff::av_dict_set_int(AOptions, AKey, AValue, 0);
}

// Whether AStream is a track whose edit list leaves none of the samples its sample table holds: every
// entry of the index the mov demuxer built through the edit list is one to decode and throw away (an
// edit that starts past the track's own media, as a broken muxer or a damaged box leaves it). An edit
// list as encoders write it (the sound's priming, the pictures' reordering delay, a cut start) leaves
// samples to show.
bool EditListLeavesNothing(const AVStream* AStream) {
  const AVMediaType type = AStream->codecpar->codec_type;
  if ((type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) || AStream->nb_frames <= 0 ||
      (AStream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
    return false;
  const int entries = ff::avformat_index_get_entries_count(AStream);
  for (int i = 0; i < entries; ++i) {
    const AVIndexEntry* entry = ff::avformat_index_get_entry(const_cast<AVStream*>(AStream), i);
    if (entry != nullptr && (entry->flags & AVINDEX_DISCARD_FRAME) == 0) return false;
  }
  return true;
}

// Whether AInput is an MP4 or QuickTime file one of whose tracks' edit lists leaves nothing of the
// track (EditListLeavesNothing): its edit lists are then to be read past.
bool HasEditListLeavingNothing(const AVFormatContext* AInput) {
  if (AInput->iformat == nullptr || std::strncmp(AInput->iformat->name, "mov,", 4) != 0) return false;
  for (unsigned i = 0; i < AInput->nb_streams; ++i)
    if (EditListLeavesNothing(AInput->streams[i])) return true;
  return false;
}

// Opens AFileName once into *AInput (nullptr before) and reads its stream information; AFurther: with
// the further probing's limits, and keeping none of the packets read (the opening serves only to learn
// the streams' parameters). Every transport stream's PMT is read, not only the first one's (the
// demuxer's option scan_all_pmts, which FFmpeg's own tools set too), unless the options say otherwise.
// AIgnoreEditLists: an MP4's edit lists are read past (the mov demuxer's ignore_editlist), its tracks read
// by their sample tables alone.
TInputOpenResult OpenOnce(AVFormatContext** AInput, const std::string& AFileName, const TInputOpenSetup& ASetup,
                          bool AFurther, bool AIgnoreEditLists = false) {
  AVFormatContext* ic = ff::avformat_alloc_context();
  if (ic == nullptr) return {AVERROR(ENOMEM), TInputOpenStep::Allocate};
  if (ASetup.Prepare) ASetup.Prepare(ic);
  AVDictionary* options = nullptr;
  int ret = ASetup.Options != nullptr ? ff::av_dict_copy(&options, ASetup.Options, 0) : 0;
  if (ret >= 0) ret = ff::av_dict_set(&options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
  if (ret >= 0 && AIgnoreEditLists) ret = ff::av_dict_set(&options, "ignore_editlist", "1", 0);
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
  if (AFurther) ic->flags |= AVFMT_FLAG_NOBUFFER;
  {
    platform::CriticalSectionGuard lock(AVCodecLock());
    ret = ff::avformat_find_stream_info(ic, nullptr);
  }
  if (ret < 0) return {ret, TInputOpenStep::StreamInfo};
  return {};
}

// A copy of APar (nullptr: none, also where no memory is left).
AVCodecParameters* CopyOf(const AVCodecParameters* APar) {
  AVCodecParameters* copy = APar != nullptr ? ff::avcodec_parameters_alloc() : nullptr;
  if (copy != nullptr && ff::avcodec_parameters_copy(copy, APar) < 0) ff::avcodec_parameters_free(&copy);
  return copy;
}

// Whether APar holds what LacksStreamParameters asks of a stream of its kind.
bool HasWantedParameters(const AVCodecParameters* APar) {
  if (APar->codec_type == AVMEDIA_TYPE_AUDIO && APar->format == AV_SAMPLE_FMT_NONE) return false;
  return HasDecodableParameters(APar);
}

// Learns the parameters of one stream from its packets: a decoder opened on the first packet (one
// thread, so that a frame comes out as soon as its packet is in); the first frame after which the
// decoder tells what LacksStreamParameters asks ends the learning.
class TParameterLearner {
public:
  explicit TParameterLearner(const AVStream* AStream) : FStream(AStream) {}
  ~TParameterLearner() {
    if (FDecoder != nullptr) {
      platform::CriticalSectionGuard lock(AVCodecLock());
      ff::avcodec_free_context(&FDecoder);
    }
    ff::av_frame_free(&FFrame);
    ff::avcodec_parameters_free(&FFound);
  }
  TParameterLearner(const TParameterLearner&) = delete;
  TParameterLearner& operator=(const TParameterLearner&) = delete;

  // Decodes APacket (nullptr: what the decoder still holds); true once the parameters are known.
  bool Feed(const AVPacket* APacket) {
    if (FFound != nullptr) return true;
    if (FFailed || (FDecoder == nullptr && !Open())) return false;
    if (ff::avcodec_send_packet(FDecoder, APacket) < 0 && APacket == nullptr) return false;
    while (ff::avcodec_receive_frame(FDecoder, FFrame) >= 0) {
      ff::av_frame_unref(FFrame);
      AVCodecParameters* par = ff::avcodec_parameters_alloc();
      if (par != nullptr && ff::avcodec_parameters_from_context(par, FDecoder) >= 0 && HasWantedParameters(par)) {
        FFound = par;
        return true;
      }
      ff::avcodec_parameters_free(&par);
    }
    return false;
  }
  // Drains the decoder and makes it ready for packets from another place of the input.
  void EndStretch() {
    if (FDecoder == nullptr) return;
    Feed(nullptr);
    ff::avcodec_flush_buffers(FDecoder);
  }
  // Nothing more can be learnt: the parameters are known, or no decoder opens.
  bool Done() const { return FFound != nullptr || FFailed; }
  const AVCodecParameters* Found() const { return FFound; }

private:
  bool Open() {
    const AVCodec* decoder = ff::avcodec_find_decoder(FStream->codecpar->codec_id);
    AVCodecContext* ctx = decoder != nullptr ? ff::avcodec_alloc_context3(decoder) : nullptr;
    FFrame = ff::av_frame_alloc();
    int ret = ctx != nullptr && FFrame != nullptr ? ff::avcodec_parameters_to_context(ctx, FStream->codecpar) : AVERROR(ENOMEM);
    if (ret >= 0) {
      ctx->pkt_timebase = FStream->time_base;
      ctx->thread_count = 1;
      platform::CriticalSectionGuard lock(AVCodecLock());
      ret = ff::avcodec_open2(ctx, decoder, nullptr);
    }
    if (ret < 0) {
      platform::CriticalSectionGuard lock(AVCodecLock());
      ff::avcodec_free_context(&ctx);
      FFailed = true;
      return false;
    }
    FDecoder = ctx;
    return true;
  }

  const AVStream* FStream;
  AVCodecContext* FDecoder = nullptr;  // owned
  AVFrame* FFrame = nullptr;           // owned
  AVCodecParameters* FFound = nullptr; // owned
  bool FFailed = false;
};

// Learns the parameters of several streams of one input from what the input reads in stretches.
class TStreamSearch {
public:
  TStreamSearch(AVFormatContext* AInput, const std::vector<int>& AStreams) : FInput(AInput), FIndices(AStreams) {
    for (int index : AStreams) FLearners.push_back(std::make_unique<TParameterLearner>(AInput->streams[index]));
    FPacket = ff::av_packet_alloc();
  }
  ~TStreamSearch() { ff::av_packet_free(&FPacket); }
  TStreamSearch(const TStreamSearch&) = delete;
  TStreamSearch& operator=(const TStreamSearch&) = delete;

  // Reads the input from byte AFrom on, up to byte ATo (or its end), feeding the searched streams'
  // packets to their learners, until every searched stream is done. False when the reading was cut off
  // (the interrupt callback) or could not be set up: what was not found stays unknown then.
  bool ReadStretch(std::int64_t AFrom, std::int64_t ATo) {
    if (FPacket == nullptr) return false;
    if (ff::av_seek_frame(FInput, -1, AFrom, AVSEEK_FLAG_BYTE) < 0) return true;  // nothing read there
    bool whole = true;
    while (!AllDone()) {
      const int ret = ff::av_read_frame(FInput, FPacket);
      if (ret == AVERROR_EXIT) whole = false;
      if (ret < 0) break;  // the end (the demuxer gave out what it held first), or a damaged stretch
      for (std::size_t i = 0; i < FIndices.size(); ++i)
        if (FIndices[i] == FPacket->stream_index) FLearners[i]->Feed(FPacket);
      ff::av_packet_unref(FPacket);
      const std::int64_t at = ReadPosition(FInput);
      if (at < 0 || at >= ATo) break;
    }
    // What the decoders still hold (a picture given out one packet late).
    for (auto& learner : FLearners) learner->EndStretch();
    return whole;
  }

  bool AllDone() const {
    for (const auto& learner : FLearners)
      if (!learner->Done()) return false;
    return true;
  }

  // What was found for the i-th searched stream; nullptr none.
  const AVCodecParameters* Found(std::size_t AIndex) const { return FLearners[AIndex]->Found(); }

private:
  AVFormatContext* FInput;
  std::vector<int> FIndices;
  std::vector<std::unique_ptr<TParameterLearner>> FLearners;
  AVPacket* FPacket = nullptr;
};

// The stretches of an input of ASize bytes that the search reads, in order: the whole input where it is
// small; else kSearchStretches stretches of kSearchStretchBytes spread over it, the middle first, then
// the middles of the halves (the later one first: a stream that starts late runs on to the end more
// often than it stops), and so on.
std::vector<std::pair<std::int64_t, std::int64_t>> SearchStretches(std::int64_t ASize) {
  if (ASize <= kSearchWholeInputBytes) return {{0, INT64_MAX}};
  std::vector<std::pair<std::int64_t, std::int64_t>> stretches;
  for (int parts = 2; static_cast<int>(stretches.size()) < kSearchStretches; parts *= 2) {
    for (int k = parts - 1; k > 0 && static_cast<int>(stretches.size()) < kSearchStretches; k -= 2) {
      const std::int64_t from = std::min(ASize / parts * k, ASize - kSearchStretchBytes);
      stretches.emplace_back(from, from + kSearchStretchBytes);
    }
  }
  return stretches;
}

// Searches AStreams of AInput (a transport or program stream) by reading its stretches; the input
// reads on from its first packet afterwards. AFound receives the parameters found per stream (nullptr:
// none). AComplete: every stretch was read (not cut off). 0, or a negative FFmpeg error code when the
// input could not go back to its first packet.
int SearchByStretches(AVFormatContext* AInput, const std::vector<int>& AStreams,
                      std::vector<AVCodecParameters*>& AFound, bool& AComplete) {
  std::vector<std::int64_t> starts;  // what the reading makes of the streams' start times is not kept:
  for (int index : AStreams) starts.push_back(AInput->streams[index]->start_time);  // a stretch is no start
  AComplete = true;
  {
    TStreamSearch search(AInput, AStreams);
    const std::int64_t size = ff::avio_size(AInput->pb);
    if (size > 0) {
      for (const auto& [from, to] : SearchStretches(size)) {
        if (!search.ReadStretch(from, to)) {
          AComplete = false;
          break;
        }
        if (search.AllDone()) break;
      }
    }
    for (std::size_t i = 0; i < AStreams.size(); ++i) AFound.push_back(CopyOf(search.Found(i)));
  }
  for (std::size_t i = 0; i < AStreams.size(); ++i) AInput->streams[AStreams[i]]->start_time = starts[i];
  return SeekToFirstPacket(AInput);
}

// Searches AStreams of AInput (another kind of input) by opening the file a second time with the
// further probing's limits. AFound and AComplete as above.
void SearchByFurtherProbing(AVFormatContext* AInput, const std::string& AFileName, const TInputOpenSetup& ASetup,
                            const std::vector<int>& AStreams, std::vector<AVCodecParameters*>& AFound,
                            bool& AComplete) {
  AVFormatContext* further = nullptr;
  const TInputOpenResult result = OpenOnce(&further, AFileName, ASetup, true);
  AComplete = result.Ok() || result.Error != AVERROR_EXIT;
  for (int index : AStreams) {
    const AVStream* st = result.Ok() && static_cast<unsigned>(index) < further->nb_streams ? further->streams[index] : nullptr;
    const bool found = st != nullptr && StreamKeyOf(st) == StreamKeyOf(AInput->streams[index]) && HasWantedParameters(st->codecpar);
    AFound.push_back(found ? CopyOf(st->codecpar) : nullptr);
  }
  CloseInput(&further);
}

// After the first opening streams of *AInput lack their parameters: gives them what an earlier opening
// of the same file found, else searches them (once per file: the outcome is kept) and gives them what
// the search found. 0, or a negative FFmpeg error code when the input's reading position was lost.
int FindLackingParameters(AVFormatContext* AInput, const std::string& AFileName, const TInputOpenSetup& ASetup) {
  const std::string file = TParameterCache::FileKey(AFileName, AInput->iformat);
  std::vector<int> unknown;
  AVCodecParameters* known = ff::avcodec_parameters_alloc();
  if (known == nullptr) return 0;
  for (unsigned i = 0; i < AInput->nb_streams; ++i) {
    AVStream* st = AInput->streams[i];
    if (!LacksStreamParameters(st)) continue;
    switch (ParameterCache().Lookup(file, StreamKeyOf(st), known)) {
      case TSearchOutcome::Found:
        if (ff::avcodec_parameters_copy(st->codecpar, known) < 0) unknown.push_back(static_cast<int>(i));
        break;
      case TSearchOutcome::Absent: break;
      case TSearchOutcome::Unknown: unknown.push_back(static_cast<int>(i)); break;
    }
  }
  ff::avcodec_parameters_free(&known);
  if (unknown.empty() || !CanBeReadAgain(AInput)) return 0;

  std::vector<AVCodecParameters*> found;
  bool complete = true;
  int ret = 0;
  if (ReadsFromAnyByte(AInput))
    ret = SearchByStretches(AInput, unknown, found, complete);
  else
    SearchByFurtherProbing(AInput, AFileName, ASetup, unknown, found, complete);
  for (std::size_t i = 0; i < unknown.size(); ++i) {
    AVStream* st = AInput->streams[unknown[i]];
    // A copy that fails (no memory left) leaves the stream as it was, and the file to be searched again.
    const bool given = found[i] != nullptr && ff::avcodec_parameters_copy(st->codecpar, found[i]) >= 0;
    if (given || (found[i] == nullptr && complete)) ParameterCache().Store(file, StreamKeyOf(st), found[i]);
    ff::avcodec_parameters_free(&found[i]);
  }
  return ret;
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
  return !HasWantedParameters(par);
}

bool TakeParametersFromPacket(AVStream* AStream, const AVPacket* APacket) {
  TParameterLearner learner(AStream);
  if (!learner.Feed(APacket) && !learner.Feed(nullptr)) return false;
  return ff::avcodec_parameters_copy(AStream->codecpar, learner.Found()) >= 0;
}

int SeekToFirstPacket(AVFormatContext* AInput) {
  if (ReadsFromAnyByte(AInput)) {
    const int ret = ff::av_seek_frame(AInput, -1, 0, AVSEEK_FLAG_BYTE);
    if (ret >= 0) return 0;
  }
  if (AInput->start_time == AV_NOPTS_VALUE) {
    // No start of the whole input (a stream's start lies past what microseconds hold): the stream that
    // starts first is sought to its start, in its own time base, rather than the default stream to 0.
    const AVStream* first = EarliestStream(AInput);
    if (first != nullptr)
      return std::min(0, ff::avformat_seek_file(AInput, first->index, INT64_MIN, first->start_time, first->start_time, 0));
  }
  const std::int64_t start = AInput->start_time != AV_NOPTS_VALUE ? AInput->start_time : 0;
  return std::min(0, ff::avformat_seek_file(AInput, -1, INT64_MIN, start, start, 0));
}

TInputOpenResult OpenInputWithStreamInfo(AVFormatContext** AInput, const std::string& AFileName,
                                         const TInputOpenSetup& ASetup) {
  *AInput = nullptr;
  TInputOpenResult opened = OpenOnce(AInput, AFileName, ASetup, false);
  if (opened.Ok() && HasEditListLeavingNothing(*AInput)) {
    // The track's samples are all in the file: opened again, read by the sample tables alone.
    CloseInput(AInput);
    opened = OpenOnce(AInput, AFileName, ASetup, false, true);
  }
  const bool withoutStreamInfo = opened.FailedStep == TInputOpenStep::StreamInfo && ASetup.StreamInfoOptional;
  if (!opened.Ok() && !withoutStreamInfo) return opened;
  if (!withoutStreamInfo) {
    const int ret = FindLackingParameters(*AInput, AFileName, ASetup);
    if (ret < 0) return {ret, TInputOpenStep::ParameterSearch};
  }
  // Without the codec lock: it reads packets only.
  const int ret = CountPicturesWhereUntold(*AInput, ASetup.OnePictures);
  if (ret < 0) return {ret, TInputOpenStep::PictureCount};
  const int bounded = BoundLengthComputedFromStamps(*AInput);
  if (bounded < 0) return {bounded, TInputOpenStep::LengthCheck};
  return {};
}
