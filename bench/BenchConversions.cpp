/*
 * Describes each conversion twice, as an option record for the converter and as an argument list
 * for the ffmpeg tool, and makes the source clip for them. Both descriptions switch on the same
 * kind and take their rates from the same constants, so a change to one side's encoder or options
 * has to be made on the other too, or the two no longer do the same work.
 */
#include "bench/BenchConversions.h"

#include "tests/support/MediaGenerator.h"

namespace bench {

namespace {

constexpr int kVideoBitRate = 2000000;
constexpr int kAudioBitRate = 128000;

}  // namespace

const std::vector<ConversionInfo>& Conversions() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const std::vector<ConversionInfo> kConversions = {
      {ConversionKind::Mpeg4Aac, "mpeg4", "MKV -> MP4 (MPEG-4 part 2 + AAC)"},
      {ConversionKind::X264Aac, "x264", "MKV -> MP4 (libx264 + AAC)"},
      {ConversionKind::StreamCopy, "copy", "MKV -> MP4 (stream copy)"},
  };
  return kConversions;
}

// AKind is written only on a match; after false it still holds whatever the caller had in it.
bool ConversionByName(const std::string& AName, ConversionKind& AKind) {
  for (const ConversionInfo& info : Conversions())
    if (AName == info.Name) {
      AKind = info.Kind;
      return true;
    }
  return false;
}

const char* ConversionName(ConversionKind AKind) {
  for (const ConversionInfo& info : Conversions())
    if (info.Kind == AKind) return info.Name;
  return "?";
}

TOutputOptions ConverterOptions(ConversionKind AKind) {
  // The transcoder opens every codec with one thread unless told otherwise, as the tool's arguments
  // below ask for explicitly.
  TOutputOptions options;
  switch (AKind) {
    case ConversionKind::Mpeg4Aac:
    case ConversionKind::X264Aac:
      options.VideoCodec = AKind == ConversionKind::Mpeg4Aac ? "mpeg4" : "libx264";
      options.VideoBitrate = kVideoBitRate;
      options.AudioCodec = "aac";
      options.AudioBitrate = kAudioBitRate;
      break;
    case ConversionKind::StreamCopy:
      options.VideoCodec = "copy";
      options.AudioCodec = "copy";
      break;
  }
  return options;
}

std::vector<std::string> PeerArguments(const std::string& AFfmpeg, ConversionKind AKind, const std::string& AInput,
                                       const std::string& AOutput) {
  // ffmpeg applies options to the next file named: the "-threads 1" before "-i" limits the input's
  // decoder, the last one the output's encoder. "-y" overwrites an existing output without asking.
  std::vector<std::string> args = {AFfmpeg,   "-nostdin", "-hide_banner",    "-nostats", "-loglevel", "error",
                                   "-y",      "-threads", "1",               "-i",       AInput,      "-filter_threads",
                                   "1",       "-threads", "1"};
  auto add = [&](std::initializer_list<const char*> AMore) { args.insert(args.end(), AMore.begin(), AMore.end()); };
  const std::string videoRate = std::to_string(kVideoBitRate);
  const std::string audioRate = std::to_string(kAudioBitRate);
  switch (AKind) {
    case ConversionKind::Mpeg4Aac:
    case ConversionKind::X264Aac:
      add({"-c:v", AKind == ConversionKind::Mpeg4Aac ? "mpeg4" : "libx264"});
      // Inserted directly because add takes only C strings, and the rates are std::string.
      args.insert(args.end(), {"-b:v", videoRate, "-c:a", "aac", "-b:a", audioRate});
      break;
    case ConversionKind::StreamCopy:
      add({"-c", "copy"});
      break;
  }
  // The output comes last, since options after it would not apply to it.
  args.push_back(AOutput);
  return args;
}

bool MakeSourceClip(const std::string& APath, double ASeconds, std::string& AError) {
  testing_support::ClipSpec spec;
  spec.Format = "matroska";
  spec.Duration = ASeconds;
  spec.Video.Codec = "libx264";
  spec.Video.Width = 1280;
  spec.Video.Height = 720;
  spec.Video.FrameRate = AVRational{25, 1};
  // At 25 frames per second, 250 frames put key frames at most 10 seconds apart.
  spec.Video.GopSize = 250;
  spec.Video.BitRate = 4000000;
  spec.Video.CodecOptions = {{"preset", "veryfast"}};
  testing_support::AudioTrackSpec audio;
  audio.Codec = "aac";
  audio.SampleRate = 44100;
  audio.Channels = 2;
  audio.BitRate = 128000;
  spec.Audio.push_back(audio);
  return testing_support::MakeClip(APath, spec, &AError);
}

}  // namespace bench
