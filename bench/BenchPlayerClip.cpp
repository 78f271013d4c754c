#include "bench/BenchPlayerClip.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/support/MediaGenerator.h"

namespace bench {

namespace {

constexpr const char* kHevcEncoder = "libx265";
constexpr const char* kH264Encoder = "libx264";

// A busy 4K stream as a camera or a download gives it: fine noise in every picture so that the
// decoder has the whole bit rate to work through, a key frame every two seconds, B-frames.
testing_support::VideoTrackSpec Video4K(const std::string& ACodec) {
  testing_support::VideoTrackSpec video;
  video.Codec = ACodec;
  video.PixelFormat = "yuv420p10le";
  video.Width = 3840;
  video.Height = 2160;
  video.FrameRate = AVRational{kPlayerClipRate, 1};
  video.GopSize = 2 * kPlayerClipRate;
  video.MaxBFrames = 2;
  video.BitRate = 20000000;
  video.Noise = true;
  video.FrameNumberPattern = true;
  // Fast presets keep the encoding to a minute or so; the decoder's work stays that of a real stream.
  if (ACodec == kHevcEncoder)
    video.CodecOptions = {{"preset", "ultrafast"}, {"x265-params", "log-level=error:scenecut=0"}};
  else
    video.CodecOptions = {{"preset", "superfast"}, {"profile", "high10"}};
  return video;
}

testing_support::AudioTrackSpec StereoAac() {
  testing_support::AudioTrackSpec audio;
  audio.Codec = "aac";
  audio.SampleRate = 48000;
  audio.Channels = 2;
  audio.BitRate = 192000;
  return audio;
}

}  // namespace

bool MakePlayerClip(const std::string& APath, double ASeconds, std::string& ACodec, std::string& AError) {
  ACodec = ff::avcodec_find_encoder_by_name(kHevcEncoder) != nullptr ? kHevcEncoder : kH264Encoder;
  testing_support::ClipSpec spec;
  spec.Format = "matroska";
  spec.FrameCount = static_cast<int>(ASeconds * kPlayerClipRate + 0.5);
  spec.Video = Video4K(ACodec);
  spec.Audio.push_back(StereoAac());
  return testing_support::MakeClip(APath, spec, &AError);
}

int RunPlayerClipChild(const std::vector<std::string>& AArgs) {
  if (AArgs.size() != 2) {
    std::fprintf(stderr, "usage: --make-clip <path> <seconds>\n");
    return 2;
  }
  if (!LibraryLoader().Load(ConverterLibraries)) {
    std::fprintf(stderr, "%s\n", LibraryLoader().LastErrMsg().c_str());
    return 2;
  }
  const double seconds = std::atof(AArgs[1].c_str());
  if (seconds <= 0) {
    std::fprintf(stderr, "a clip of %s seconds?\n", AArgs[1].c_str());
    return 2;
  }
  std::string codec, error;
  const auto start = std::chrono::steady_clock::now();
  if (!MakePlayerClip(AArgs[0], seconds, codec, error)) {
    std::fprintf(stderr, "cannot make %s with %s: %s\n", AArgs[0].c_str(), codec.c_str(), error.c_str());
    return 1;
  }
  std::fprintf(stderr, "clip: %.0f s of 3840x2160 %s yuv420p10le + AAC, encoded in %.0f s\n", seconds, codec.c_str(),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}

}  // namespace bench
