// Probing a file for the tests' checks: stream facts from the demuxer, counts and times from decoding.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/support/MediaGenerator.h"

namespace testing_support {

namespace {

// A missing time becomes NaN and not a number, so it can keep its place in FrameTimes while
// EndTime and LargestGap recognise and skip it.
double Seconds(std::int64_t AValue, AVRational ATimeBase) {
  if (AValue == AV_NOPTS_VALUE) return std::numeric_limits<double>::quiet_NaN();
  return AValue * av_q2d(ATimeBase);
}

OptionList ReadMetadata(const AVDictionary* ADict) {
  OptionList list;
  const AVDictionaryEntry* entry = nullptr;
  // Passing the previous entry back continues the search behind it, and null ends the walk.
  while ((entry = ff::av_dict_get(ADict, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr)
    list.emplace_back(entry->key, entry->value);
  return list;
}

// The text field of an ass dialogue line ("ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text").
std::string DialogueText(const char* ALine) {
  std::string line = ALine != nullptr ? ALine : "";
  std::size_t pos = 0;
  // Eight commas are skipped and later ones belong to the text: "0,0,Default,,0,0,0,,Hello, you"
  // gives "Hello, you". A line with fewer commas is returned whole.
  for (int field = 0; field < 8; ++field) {
    pos = line.find(',', pos);
    if (pos == std::string::npos) return line;
    ++pos;
  }
  std::string text = line.substr(pos);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// The decoding state of one stream. A null Context means that the stream is not decoded, though
// its packets are still counted.
struct Decoder {
  AVCodecContext* Context = nullptr;
  bool Broken = false;  // the decoder failed for good; later packets are only counted
};

// Fills a ProbeResult in two steps: Open must succeed before Decode is called, because Decode
// relies on FInput and on the stream entries made there. The same index addresses FInput->streams,
// FResult.Streams and FDecoders. Result and visitor are held by reference and must outlive the
// object.
class Prober {
public:
  Prober(ProbeResult& AResult, const FrameVisitor& AVisitor) : FResult(AResult), FVisitor(AVisitor) {}
  ~Prober();
  Prober(const Prober&) = delete;
  Prober& operator=(const Prober&) = delete;

  bool Open(const std::string& APath);
  void Decode();

private:
  void OpenDecoders();
  void SendPacket(int AIndex, const AVPacket* APacket);
  void ReceiveFrames(int AIndex);
  void TakeFrame(int AIndex);
  void TakeSubtitle(int AIndex, const AVPacket* APacket);

  ProbeResult& FResult;
  const FrameVisitor& FVisitor;
  AVFormatContext* FInput = nullptr;
  std::vector<Decoder> FDecoders;
  // One frame and one packet are reused for the whole file, and unreferenced after each use.
  AVFrame* FFrame = nullptr;
  AVPacket* FPacket = nullptr;
};

// Works from whatever stage was reached, since the pointers start as null. Closing a codec takes
// the same lock as opening one.
Prober::~Prober() {
  for (Decoder& decoder : FDecoders)
    if (decoder.Context != nullptr) {
      platform::CriticalSectionGuard guard(AVCodecLock());
      ff::avcodec_free_context(&decoder.Context);
    }
  ff::av_frame_free(&FFrame);
  ff::av_packet_free(&FPacket);
  if (FInput != nullptr) ff::avformat_close_input(&FInput);
}

// Returns false with Error filled in. Success does not set Ok here; ProbeFile does that.
bool Prober::Open(const std::string& APath) {
  int result = ff::avformat_open_input(&FInput, APath.c_str(), nullptr, nullptr);
  if (result < 0) {
    FResult.Error = "cannot open " + APath + ": " + ff::ErrorText(result);
    return false;
  }
  {
    // Finding the stream information may open decoders inside the library, so it needs the codec
    // lock as well.
    platform::CriticalSectionGuard guard(AVCodecLock());
    result = ff::avformat_find_stream_info(FInput, nullptr);
  }
  if (result < 0) {
    FResult.Error = "cannot read the stream information of " + APath + ": " + ff::ErrorText(result);
    return false;
  }
  FResult.FormatName = FInput->iformat->name;
  // Container times count in AV_TIME_BASE units, so 2500000 becomes 2.5 s. The double keeps the
  // division from dropping the fraction, and -1 marks an unknown time.
  FResult.Duration = FInput->duration == AV_NOPTS_VALUE ? -1 : FInput->duration / double(AV_TIME_BASE);
  FResult.StartTime = FInput->start_time == AV_NOPTS_VALUE ? -1 : FInput->start_time / double(AV_TIME_BASE);
  FResult.ProgramCount = static_cast<int>(FInput->nb_programs);
  FResult.Metadata = ReadMetadata(FInput->metadata);
  for (unsigned i = 0; i < FInput->nb_chapters; ++i) {
    const AVChapter* chapter = FInput->chapters[i];
    ProbedChapter entry;
    entry.Start = Seconds(chapter->start, chapter->time_base);
    entry.End = Seconds(chapter->end, chapter->time_base);
    if (const AVDictionaryEntry* title = ff::av_dict_get(chapter->metadata, "title", nullptr, 0)) entry.Title = title->value;
    FResult.Chapters.push_back(entry);
  }
  // Streams of every kind get an entry, even those that will not be decoded; leaving one out would
  // shift the indexes that the packets refer to.
  for (unsigned i = 0; i < FInput->nb_streams; ++i) {
    const AVStream* stream = FInput->streams[i];
    const AVCodecParameters* par = stream->codecpar;
    ProbedStream info;
    info.Kind = par->codec_type;
    info.CodecName = ff::avcodec_get_name(par->codec_id);
    info.Disposition = stream->disposition;
    if (const AVDictionaryEntry* lang = ff::av_dict_get(stream->metadata, "language", nullptr, 0)) info.Language = lang->value;
    info.TimeBase = stream->time_base;
    // An unknown start or duration is -1 here, unlike the NaN used for frame times.
    info.StartTime = stream->start_time == AV_NOPTS_VALUE ? -1 : Seconds(stream->start_time, stream->time_base);
    info.Duration = stream->duration == AV_NOPTS_VALUE ? -1 : Seconds(stream->duration, stream->time_base);
    info.BitRate = par->bit_rate;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      info.Width = par->width;
      info.Height = par->height;
      if (const char* name = ff::av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format))) info.PixelFormat = name;
      info.ColorRange = par->color_range;
      // The average rate is preferred, and r_frame_rate serves when the average is not known.
      info.FrameRate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
      // The stream's own aspect ratio comes before the one in the codec parameters.
      info.SampleAspect = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio : par->sample_aspect_ratio;
      std::size_t size = 0;
      const auto* matrix = reinterpret_cast<const std::int32_t*>(
          ff::av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
      // The matrix is nine 32-bit values, so shorter side data is ignored. The values are copied
      // because the side data belongs to the stream and goes when the input is closed.
      if (matrix != nullptr && size >= 9 * sizeof(std::int32_t)) info.DisplayMatrix.assign(matrix, matrix + 9);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      info.SampleRate = par->sample_rate;
      info.Channels = par->ch_layout.nb_channels;
      if (const char* name = ff::av_get_sample_fmt_name(static_cast<AVSampleFormat>(par->format))) info.SampleFormat = name;
    }
    FResult.Streams.push_back(info);
  }
  return true;
}

void Prober::OpenDecoders() {
  // Sized for all the streams, so that a packet's stream index can be used directly. Skipped
  // streams keep a null Context.
  FDecoders.resize(FInput->nb_streams);
  for (unsigned i = 0; i < FInput->nb_streams; ++i) {
    const AVStream* stream = FInput->streams[i];
    AVMediaType kind = stream->codecpar->codec_type;
    if (kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_AUDIO && kind != AVMEDIA_TYPE_SUBTITLE) continue;
    const AVCodec* codec = ff::avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) continue;
    AVCodecContext* context = ff::avcodec_alloc_context3(codec);
    if (context == nullptr) continue;
    // Stored before the steps that can fail, so that the destructor frees the context in those
    // cases too.
    FDecoders[i].Context = context;
    if (ff::avcodec_parameters_to_context(context, stream->codecpar) < 0) {
      FDecoders[i].Broken = true;
      continue;
    }
    // Tells the decoder the unit of the packet timestamps.
    context->pkt_timebase = stream->time_base;
    // A single thread avoids the extra delay that frame threading adds to the output.
    context->thread_count = 1;
    int result;
    {
      platform::CriticalSectionGuard guard(AVCodecLock());
      result = ff::avcodec_open2(context, codec, nullptr);
    }
    if (result < 0) FDecoders[i].Broken = true, ++FResult.DecodeErrors;
  }
}

// Adds one decoded frame to its stream's lists. FrameTimes and FrameDurations must grow together,
// because EndTime and LargestGap read both with one index.
void Prober::TakeFrame(int AIndex) {
  ProbedStream& info = FResult.Streams[AIndex];
  const AVStream* stream = FInput->streams[AIndex];
  ++info.Frames;
  info.FrameTimes.push_back(Seconds(FFrame->best_effort_timestamp, stream->time_base));
  if (info.Kind == AVMEDIA_TYPE_VIDEO) {
    // The frame's own duration comes first, then one period of the frame rate (25/1 gives 0.04 s),
    // then 0.
    double duration = FFrame->pkt_duration > 0 ? Seconds(FFrame->pkt_duration, stream->time_base)
                      : info.FrameRate.num > 0 ? av_q2d(av_inv_q(info.FrameRate))
                                               : 0.0;
    info.FrameDurations.push_back(duration);
    // Frames has already been raised for this frame, so subtracting 1 gives its zero-based index.
    if (FFrame->key_frame) info.KeyFrames.push_back(info.Frames - 1);
    info.FrameNumbers.push_back(ReadFrameNumber(FFrame));
    info.FrameSizes.emplace_back(FFrame->width, FFrame->height);
  } else {
    info.Samples += FFrame->nb_samples;
    // An audio frame lasts as long as its samples: 480 at 48000 Hz give 0.01 s.
    info.FrameDurations.push_back(FFrame->sample_rate > 0 ? FFrame->nb_samples / double(FFrame->sample_rate) : 0.0);
  }
  // The visitor sees the shared frame only for the length of the call, as ReceiveFrames
  // unreferences it right afterwards. One that wants the data later has to copy or reference it.
  if (FVisitor) FVisitor(AIndex, FFrame);
}

// Takes frames until the decoder has no more to give. EAGAIN (it wants another packet) and end of
// file are normal ends; another error is counted once and also ends the loop.
void Prober::ReceiveFrames(int AIndex) {
  Decoder& decoder = FDecoders[AIndex];
  for (;;) {
    int result = ff::avcodec_receive_frame(decoder.Context, FFrame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result < 0) {
      ++FResult.DecodeErrors;
      return;
    }
    TakeFrame(AIndex);
    ff::av_frame_unref(FFrame);
  }
}

// Subtitles use their own decoding call, which answers directly for one packet, so they bypass the
// send and receive pair.
void Prober::TakeSubtitle(int AIndex, const AVPacket* APacket) {
  Decoder& decoder = FDecoders[AIndex];
  AVSubtitle subtitle{};
  int got = 0;
  AVPacket* packet = const_cast<AVPacket*>(APacket);
  if (ff::avcodec_decode_subtitle2(decoder.Context, &subtitle, &got, packet) < 0) {
    ++FResult.DecodeErrors;
    return;
  }
  // A packet can be accepted without producing a subtitle; that is no error and adds nothing.
  if (!got) return;
  ProbedStream& info = FResult.Streams[AIndex];
  ++info.Frames;
  // The subtitle's own time is in AV_TIME_BASE units and the packet's in the stream's time base.
  // The display offset is in milliseconds: 2000000 with an offset of 500 starts at 2.5 s.
  double start = subtitle.pts == AV_NOPTS_VALUE ? Seconds(APacket->pts, FInput->streams[AIndex]->time_base)
                                                : subtitle.pts / double(AV_TIME_BASE);
  start += subtitle.start_display_time / 1000.0;
  // Frames went up once for the whole subtitle, while texts and starts get one entry per
  // rectangle. A rectangle without text adds an empty string, which keeps the two lists in step.
  for (unsigned r = 0; r < subtitle.num_rects; ++r) {
    const AVSubtitleRect* rect = subtitle.rects[r];
    info.SubtitleTexts.push_back(rect->type == SUBTITLE_ASS ? DialogueText(rect->ass)
                                 : rect->text != nullptr    ? std::string(rect->text)
                                                            : std::string());
    info.SubtitleStarts.push_back(start);
  }
  ff::avsubtitle_free(&subtitle);
}

// Offers one packet to a stream's decoder and collects what comes out. A null packet starts the
// draining of an audio or video decoder; subtitle streams ignore it.
void Prober::SendPacket(int AIndex, const AVPacket* APacket) {
  Decoder& decoder = FDecoders[AIndex];
  if (decoder.Context == nullptr || decoder.Broken) return;
  if (FResult.Streams[AIndex].Kind == AVMEDIA_TYPE_SUBTITLE) {
    if (APacket != nullptr) TakeSubtitle(AIndex, APacket);
    return;
  }
  int result = ff::avcodec_send_packet(decoder.Context, APacket);
  if (result == AVERROR(EAGAIN)) {
    // Output is waiting: take it and offer the packet again.
    ReceiveFrames(AIndex);
    result = ff::avcodec_send_packet(decoder.Context, APacket);
  }
  // End of file only says that the decoder has already been drained, so it is not counted. Frames
  // are still collected after a failed packet.
  if (result < 0 && result != AVERROR_EOF) ++FResult.DecodeErrors;
  ReceiveFrames(AIndex);
}

void Prober::Decode() {
  FFrame = ff::av_frame_alloc();
  FPacket = ff::av_packet_alloc();
  if (FFrame == nullptr || FPacket == nullptr) {
    // ProbeFile has set Ok before this call, so a failure has to take it back.
    FResult.Ok = false;
    FResult.Error = "out of memory";
    return;
  }
  OpenDecoders();
  for (;;) {
    int result = ff::av_read_frame(FInput, FPacket);
    if (result == AVERROR_EOF) break;
    // A read error ends the reading but not the method: the decoders are still drained, so the
    // counts cover what was read before it.
    if (result < 0) {
      FResult.Ok = false;
      FResult.Error = "read error: " + ff::ErrorText(result);
      break;
    }
    const int index = FPacket->stream_index;
    // Some formats add streams while being read. Those have no entry from Open, so their packets
    // are skipped.
    if (index >= 0 && index < static_cast<int>(FResult.Streams.size())) {
      // The comparison sees the count before it is raised, so only the stream's first packet
      // decides FirstPacketKey.
      if (FResult.Streams[index].Packets++ == 0) FResult.Streams[index].FirstPacketKey = (FPacket->flags & AV_PKT_FLAG_KEY) != 0;
      if (FPacket->flags & AV_PKT_FLAG_KEY) ++FResult.Streams[index].KeyPackets;
      FResult.Streams[index].Bytes += FPacket->size;
      FResult.Streams[index].PacketSizes.push_back(FPacket->size);
      SendPacket(index, FPacket);
    }
    ff::av_packet_unref(FPacket);
  }
  // Decoders may hold frames back, for instance to reorder them. Without the null packet those
  // last frames would be missing from the counts and times.
  for (int i = 0; i < static_cast<int>(FDecoders.size()); ++i)
    if (FResult.Streams[i].Kind != AVMEDIA_TYPE_SUBTITLE) SendPacket(i, nullptr);  // drain
}

}  // namespace

double ProbedStream::EndTime() const {
  // Searches backwards for the last frame with a known time: times 0, 0.04 and NaN with durations
  // of 0.04 give 0.08. The test before the decrement lets the unsigned index stop at 0.
  for (std::size_t i = FrameTimes.size(); i-- > 0;)
    if (!std::isnan(FrameTimes[i])) return FrameTimes[i] + FrameDurations[i];
  return -1;
}

double ProbedStream::LargestGap() const {
  double gap = 0;
  for (std::size_t i = 0; i + 1 < FrameTimes.size(); ++i)
    if (!std::isnan(FrameTimes[i]) && !std::isnan(FrameTimes[i + 1]))
      gap = std::max(gap, FrameTimes[i + 1] - (FrameTimes[i] + FrameDurations[i]));
  return gap;
}

int ProbeResult::Count(AVMediaType AKind) const {
  int count = 0;
  for (const ProbedStream& stream : Streams) count += stream.Kind == AKind ? 1 : 0;
  return count;
}

// The pointer refers into Streams, so it holds only while this result lives and the list is not
// changed.
const ProbedStream* ProbeResult::First(AVMediaType AKind) const {
  for (const ProbedStream& stream : Streams)
    if (stream.Kind == AKind) return &stream;
  return nullptr;
}

std::string ProbeResult::Describe() const {
  std::ostringstream out;
  if (!Ok) out << "error: " << Error << "\n";
  out << FormatName << ", " << Duration << " s, start " << StartTime << " s, " << ProgramCount << " program(s)\n";
  for (std::size_t i = 0; i < Streams.size(); ++i) {
    const ProbedStream& s = Streams[i];
    const char* kind = ff::av_get_media_type_string(s.Kind);
    out << "  #" << i << " " << (kind != nullptr ? kind : "?") << " " << s.CodecName;
    if (s.Kind == AVMEDIA_TYPE_VIDEO)
      out << " " << s.Width << "x" << s.Height << " " << s.PixelFormat << " range " << s.ColorRange << " SAR "
          << s.SampleAspect.num << ":" << s.SampleAspect.den << " " << s.FrameRate.num << "/" << s.FrameRate.den;
    if (s.Kind == AVMEDIA_TYPE_AUDIO) out << " " << s.SampleRate << " Hz " << s.Channels << " ch " << s.SampleFormat;
    if (s.AttachedPicture()) out << " (attached picture)";
    out << ", start " << s.StartTime << " s, duration " << s.Duration << " s, " << s.Packets << " packets, " << s.Frames
        << " frames";
    if (s.Kind == AVMEDIA_TYPE_AUDIO) out << ", " << s.Samples << " samples";
    out << ", first " << s.FirstFrameTime() << " s, end " << s.EndTime() << " s\n";
  }
  return out.str();
}

// Without ADecode only the facts from Open are filled in, and the packet and frame counts stay
// untouched. The prober is declared after the result that it refers to, so it is destroyed first.
ProbeResult ProbeFile(const std::string& APath, bool ADecode, const FrameVisitor& AVisitor) {
  ProbeResult result;
  Prober prober(result, AVisitor);
  if (!prober.Open(APath)) return result;
  // Must be set before Decode, which clears it on a read error.
  result.Ok = true;
  if (ADecode) prober.Decode();
  return result;
}

// Looks at the folder's direct entries without descending. An entry fails when probing fails or a
// decoder reported an error, and the reason goes to stderr.
FolderDecoding DecodeEveryFile(const std::string& AFolder) {
  FolderDecoding result;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder)) {
    ++result.Files;
    const ProbeResult probe = ProbeFile(entry.path().string());
    if (!probe.Ok || probe.DecodeErrors > 0) {
      ++result.NotDecoding;
      std::fprintf(stderr, "%s: %s\n", entry.path().c_str(), (probe.Ok ? probe.Describe() : probe.Error).c_str());
    }
  }
  return result;
}

// The first channel's samples (see MediaGenerator.h).
bool FirstChannel(const AVFrame* AFrame, std::vector<double>& ASamples) {
  const auto format = static_cast<AVSampleFormat>(AFrame->format);
  const bool planar = ff::av_sample_fmt_is_planar(format) != 0;
  // In planar audio the first plane holds one channel only. In packed audio the channels
  // alternate, so sample 3 of a stereo frame is element 6.
  const int step = planar ? 1 : AFrame->ch_layout.nb_channels;
  const std::uint8_t* data = AFrame->extended_data[0];
  ASamples.resize(static_cast<std::size_t>(std::max(AFrame->nb_samples, 0)));
  for (int i = 0; i < AFrame->nb_samples; ++i) {
    const int at = i * step;
    double& v = ASamples[static_cast<std::size_t>(i)];
    // Mapping to the packed format lets planar and packed audio share the cases. Integers are
    // scaled to -1..1: an unsigned byte of 192 gives 0.5, and a 16-bit -32768 gives -1. Other
    // formats end with false.
    switch (ff::av_get_packed_sample_fmt(format)) {
      case AV_SAMPLE_FMT_U8: v = (data[at] - 128) / 128.0; break;
      case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const std::int16_t*>(data)[at] / 32768.0; break;
      case AV_SAMPLE_FMT_S32: v = reinterpret_cast<const std::int32_t*>(data)[at] / 2147483648.0; break;
      case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<const float*>(data)[at]; break;
      case AV_SAMPLE_FMT_DBL: v = reinterpret_cast<const double*>(data)[at]; break;
      default: return false;
    }
  }
  return true;
}


// Finds the longest quiet run with loud samples on both sides, in seconds; quiet at the start or
// the end does not count. Positions run on across frames, so a pause spanning several is measured
// whole. Quiet from sample 100 until a loud sample 580 is 480 samples, or 0.01 s at 48000 Hz.
double LongestQuietInside(const std::string& APath, double AQuiet) {
  std::vector<double> samples;
  int soundIndex = -1, rate = 0;
  std::int64_t at = 0, quietFrom = -1, longest = 0;
  bool loud = false;
  const ProbeResult probed = ProbeFile(APath, true, [&](int AStream, const AVFrame* AFrame) {
    // Video frames carry no samples and drop out here. The first stream that delivers sound is
    // then kept, and other audio streams are ignored.
    if (AFrame->nb_samples <= 0 || AFrame->sample_rate <= 0) return;
    if (soundIndex < 0) soundIndex = AStream;
    if (AStream != soundIndex || !FirstChannel(AFrame, samples)) return;
    rate = AFrame->sample_rate;
    for (const double v : samples) {
      if (std::fabs(v) >= AQuiet) {
        // A run counts only if something loud came before it, which leaves out the silence at the
        // start. The one at the end is not closed by a loud sample, so it is not measured either.
        if (loud && quietFrom >= 0) longest = std::max(longest, at - quietFrom);
        loud = true;
        quietFrom = -1;
      } else if (quietFrom < 0) {
        quietFrom = at;
      }
      ++at;
    }
  });
  // -1 means that the file failed or had no usable sound, whereas 0 means sound without a quiet
  // run inside it.
  if (!probed.Ok || rate <= 0) return -1;
  return static_cast<double>(longest) / rate;
}

}  // namespace testing_support
