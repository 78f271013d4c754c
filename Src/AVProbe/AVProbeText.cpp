/*
 * Builds the multi-line information text of an opened media input from what its FFmpeg context
 * already holds, without reading packets. BuildFileInfoText writes the file's own lines and tags,
 * then the programs with their streams, then the streams that no program listed. For each stream
 * it calls StreamLine, which joins codec, aspect, rate and time texts and appends the stream's
 * tags through MetadataBlock. The small formatters for seconds, rates and tag names serve these
 * builders. Nothing is kept between calls, so the functions depend only on their arguments, and
 * the context must stay open while they run.
 */
#include "Src/AVProbe/AVProbeText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "Src/FFUtils.h"
#include "Src/MyUtils.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"

namespace {

// Used on every platform, not just where CR LF is the native line end.
const char* const kLineEnd = "\r\n";

struct MetadataKey {
  const char* Id;
  const char* Name;
};

// ID3v2 frame ids and the names shown for them.
const MetadataKey kMetadataKeyTable[] = {
    {"TALB", "album"},     {"TAL", "album"},      {"TCOM", "composer"},  {"TCON", "genre"},
    {"TCO", "genre"},      {"TCOP", "copyright"}, {"TDRL", "date"},      {"TENC", "encoder"},
    {"TEN", "encoder"},    {"TIT2", "title"},     {"TT2", "title"},      {"TLAN", "language"},
    {"TPE1", "artist"},    {"TP1", "artist"},     {"TPOS", "disc"},      {"TPUB", "publisher"},
    {"TRCK", "track"},     {"TRK", "track"},      {"TSOA", "albumsort"}, {"TSOP", "authorsort"},
    {"TSOT", "titlesort"}, {"TYER", "year"},
};

std::int64_t ToMicroseconds(std::int64_t AValue, AVRational ATimeBase) {
  return ff::av_rescale_q(AValue, ATimeBase, AVRational{1, 1000000});
}

// With flags 0 FFmpeg compares the whole key and ignores case. A missing tag and an empty one both
// give an empty text, which the callers treat alike.
std::string TagValue(const AVDictionary* AMetadata, const char* AKey) {
  const AVDictionaryEntry* tag = ff::av_dict_get(AMetadata, AKey, nullptr, 0);
  return tag != nullptr && tag->value != nullptr ? tag->value : "";
}

// A codec context described by the stream's parameters, for the codec texts.
struct CodecContextDeleter {
  // FFmpeg wants the address of the pointer so that it can null it; here that is merely the
  // parameter, which is enough for a deleter.
  void operator()(AVCodecContext* AContext) const { ff::avcodec_free_context(&AContext); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

// The context is filled from the stream's parameters but never opened, so no decoder is needed to
// describe the stream. Null when allocation or copying fails.
CodecContextPtr ContextOfStream(const AVStream* AStream) {
  CodecContextPtr context(ff::avcodec_alloc_context3(nullptr));
  if (context && ff::avcodec_parameters_to_context(context.get(), AStream->codecpar) < 0) context.reset();
  return context;
}

// "provider@name" of a program; the older tag names first, then the names the demuxers use now.
std::string ProgramTitle(const AVProgram* AProgram) {
  std::string provider = TagValue(AProgram->metadata, "provider_name");
  if (provider.empty()) provider = TagValue(AProgram->metadata, "service_provider");
  std::string name = TagValue(AProgram->metadata, "name");
  if (name.empty()) name = TagValue(AProgram->metadata, "service_name");
  // Each half is replaced on its own: a program with just the name "News" gives "N/A@News".
  return (provider.empty() ? "N/A" : provider) + "@" + (name.empty() ? "N/A" : name);
}

}  // namespace

// The sign is written separately, because dividing -500000 by 1000000 gives 0 and would lose it;
// the result is "-0.500000". The fraction is padded to six digits, so 2000040 becomes "2.000040".
std::string SecondsText(std::int64_t AMicroseconds) {
  // Unsigned: the magnitude of the least 64-bit value has no signed form.
  const std::uint64_t magnitude =
      AMicroseconds < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(AMicroseconds) : static_cast<std::uint64_t>(AMicroseconds);
  return FormatText("%s%llu.%.6llu", AMicroseconds < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 1000000),
                    static_cast<unsigned long long>(magnitude % 1000000));
}

std::string FormatFPS(double ARate, const char* ALabel) {
  // Rounded to hundredths, halves to the even neighbour.
  long long v = std::llrint(ARate * 100);
  // v is the rate in hundredths. 29.97 gives 2997 and keeps its decimals, 25 gives 2500 and prints
  // as "25", and 90000 gives 9000000, a whole number of thousands, and prints as "90k". 1500 is no
  // whole thousand and stays "1500".
  if (v % 100 != 0) return FormatText(", %3.2f %s", ARate, ALabel);
  if (v % 100000 != 0) return FormatText(", %1.0f %s", ARate, ALabel);
  return FormatText(", %1.0fk %s", ARate / 1000, ALabel);
}

// The comparison is exact, including case, and a key that is not in the table is shown unchanged.
std::string MetadataKeyName(const std::string& AKey) {
  for (const MetadataKey& key : kMetadataKeyTable)
    if (AKey == key.Id) return key.Name;
  return AKey;
}

std::string MetadataBlock(const AVDictionary* AMetadata, const std::string& APrefix) {
  if (AMetadata == nullptr) return {};
  int count = ff::av_dict_count(AMetadata);
  if (count == 0) return {};
  // The language is left out of the block, so a dictionary holding nothing else would produce a
  // heading without lines.
  if (count == 1 && ff::av_dict_get(AMetadata, "language", nullptr, 0) != nullptr) return {};
  std::string text = APrefix + "Metadata:" + kLineEnd;
  const AVDictionaryEntry* tag = nullptr;
  // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
  // continues after it, so this walks the whole dictionary.
  while ((tag = ff::av_dict_get(AMetadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    if (std::strcmp(tag->key, "language") == 0) continue;
    // Names are padded to 16 characters to line up the colons; a longer name is not cut but pushes
    // its colon to the right.
    text += FormatText("%s  %-16s: %s", APrefix.c_str(), MetadataKeyName(tag->key).c_str(),
                       tag->value != nullptr ? tag->value : "");
    text += kLineEnd;
  }
  return text;
}

std::string StreamCodecName(const AVStream* AStream) { return GetCodecName(AStream->codecpar, false); }

std::string StreamLine(AVFormatContext* AContext, int AStreamIndex) {
  AVStream* stream = AContext->streams[AStreamIndex];
  std::string text = FormatText("Stream #%d", AStreamIndex);
  if (AContext->iformat != nullptr && (AContext->iformat->flags & AVFMT_SHOW_IDS) != 0)
    text += FormatText("[0x%x]", static_cast<unsigned>(stream->id));
  std::string language = TagValue(stream->metadata, "language");
  if (!language.empty()) text += "(" + language + ")";

  std::int64_t g = std::gcd(static_cast<std::int64_t>(stream->time_base.num),
                            static_cast<std::int64_t>(stream->time_base.den));
  // The gcd is 0 only when both parts are 0, and dividing by it below would be undefined.
  // Otherwise the fraction is reduced, 2/50 to 1/25.
  if (g == 0) g = 1;
  text += FormatText(", %lld/%lld", static_cast<long long>(stream->time_base.num / g),
                     static_cast<long long>(stream->time_base.den / g));

  char description[256] = {0};
  CodecContextPtr context = ContextOfStream(stream);
  // FFmpeg cuts the text to the size of the buffer. Without a context the description stays empty
  // and the line goes on.
  if (context) ff::avcodec_string(description, sizeof description, context.get(), 0);
  text += ": ";
  text += description;

  const AVCodecParameters* par = stream->codecpar;
  AVRational sar = stream->sample_aspect_ratio;
  // Compares the two ratios by cross-multiplying in 64 bits, which needs no division and cannot
  // overflow. The aspect is added only where the container's value differs from the codec's. For
  // 720x576 with 16:15 the display aspect is 11520:8640, reduced to 4:3.
  if (sar.num != 0 && static_cast<std::int64_t>(sar.num) * par->sample_aspect_ratio.den !=
                          static_cast<std::int64_t>(par->sample_aspect_ratio.num) * sar.den) {
    int darNum = 0, darDen = 0;
    ff::av_reduce(&darNum, &darDen, static_cast<std::int64_t>(par->width) * sar.num,
                  static_cast<std::int64_t>(par->height) * sar.den, 1024 * 1024);
    text = FormatText("%s, PAR %d:%d DAR %d:%d", text.c_str(), sar.num, sar.den, darNum, darDen);
  }

  if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
    AVRational codecTimeBase = ff::av_stream_get_codec_timebase(stream);
    // Both parts are tested, as the denominator divides here and the numerator does for the time
    // bases below, which are inverted into rates: 1/90000 shows as "90k tbn".
    if (stream->avg_frame_rate.num != 0 && stream->avg_frame_rate.den != 0)
      text += FormatFPS(av_q2d(stream->avg_frame_rate), "fps");
    if (stream->r_frame_rate.num != 0 && stream->r_frame_rate.den != 0)
      text += FormatFPS(av_q2d(stream->r_frame_rate), "tbr");
    if (stream->time_base.num != 0 && stream->time_base.den != 0)
      text += FormatFPS(1 / av_q2d(stream->time_base), "tbn");
    if (codecTimeBase.num != 0 && codecTimeBase.den != 0)
      text += FormatFPS(1 / av_q2d(codecTimeBase), "tbc");
  }

  // An unknown start is left out, while an unknown duration is shown as "N/A".
  if (stream->start_time != AV_NOPTS_VALUE)
    text += ", StartTime: " + SecondsText(ToMicroseconds(stream->start_time, stream->time_base));
  if (stream->duration == AV_NOPTS_VALUE)
    text += ", Duration: N/A";
  else
    text += ", Duration: " + FormatDuration(ToMicroseconds(stream->duration, stream->time_base));
  text += kLineEnd;
  text += MetadataBlock(stream->metadata, "  ");
  return text;
}

std::string BuildFileInfoText(AVFormatContext* AContext, const std::string& AFileName, std::int64_t AFileSize,
                              const TFileStreamInfo& AInfo) {
  std::string text;
  auto line = [&text](const std::string& ALine) { text += ALine + kLineEnd; };
  const AVInputFormat* format = AContext->iformat;
  line("File Name: " + AFileName);
  line(std::string("Format Name: ") + (format != nullptr && format->name != nullptr ? format->name : ""));
  line(std::string("Format Long Name: ") +
       (format != nullptr && format->long_name != nullptr ? format->long_name : ""));
  line("File Size: " + FormatByteSize(AFileSize));
  line(AInfo.Duration < 0 ? std::string("Duration: N/A") : "Duration: " + FormatDuration(AInfo.Duration));
  if (AInfo.StartTime >= 0) line("StartTime: " + SecondsText(AInfo.StartTime));
  // Below 1 covers both 0 and -1, the values for an unknown rate. The division drops the
  // remainder, so 128500 shows as 128 kb/s.
  line(AInfo.BitRate < 1 ? std::string("Bit Rate: N/A") : FormatText("Bit Rate: %d kb/s", AInfo.BitRate / 1000));
  if (AInfo.TimeStamp > 0)
    line("Time Stamp: " + DateTimeText("yyyy-mm-dd hh:nn:ss", UnixTimeToLocal(AInfo.TimeStamp)));
  text += MetadataBlock(AContext->metadata, "");

  // Marks the streams printed under a program, so that the last loop adds just the rest. The
  // program loop itself does not look at it: a stream that two programs share appears under both.
  std::vector<bool> shown(AContext->nb_streams, false);
  for (unsigned p = 0; p < AContext->nb_programs; ++p) {
    const AVProgram* program = AContext->programs[p];
    line(FormatText("Program %d %s", program->id, ProgramTitle(program).c_str()));
    text += MetadataBlock(program->metadata, "  ");
    for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
      unsigned index = program->stream_index[k];
      // The program's list is not assumed to match the streams; an index beyond them would read
      // outside both arrays.
      if (index >= AContext->nb_streams) continue;
      text += StreamLine(AContext, static_cast<int>(index));
      shown[index] = true;
    }
  }
  for (unsigned i = 0; i < AContext->nb_streams; ++i)
    if (!shown[i]) text += StreamLine(AContext, static_cast<int>(i));
  return text;
}
