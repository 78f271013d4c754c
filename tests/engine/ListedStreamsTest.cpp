// Streams that an MPEG transport stream lists but whose packets FFmpeg's first probing does not meet:
// a sound a recording lists but never carries (a channel whose second language is off the air), and a
// sound that first comes after more than the first probing reads, in a plain transport stream and in an
// M2TS (192-byte packets, the sound listed by a PMT of its own kind).
//
// The probe tells the parameters of the sound that comes, and leaves the one that never comes without;
// the conversion of a file with a sound that never comes makes the rest and names the stream it left
// out. What the opening reads is counted (the bytes the process reads, /proc/self/io) beside what
// FFmpeg's own probing of the same file reads (an opening as ffprobe makes it): a stream that never
// comes costs about that much once per file, and nothing more at every later opening; a sound that
// comes late in a large file is found without reading everything before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "Src/AVProbe/AVProbe.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/InputOpening.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"
#include "tests/engine/TranscodeTestSupport.h"

using namespace transcode_tests;

namespace {

// The bytes an opening as FFmpeg's own ffprobe makes it reads of APath: the demuxer's header with every
// PMT, and the stream information with the library's default limits.
std::int64_t FFprobeBytes(const std::string& APath) {
  const std::int64_t before = testing_support::BytesReadByProcess();
  AVFormatContext* ic = nullptr;
  AVDictionary* options = nullptr;
  ff::av_dict_set(&options, "scan_all_pmts", "1", 0);
  const int ret = ff::avformat_open_input(&ic, APath.c_str(), nullptr, &options);
  ff::av_dict_free(&options);
  if (ret < 0) return -1;
  ff::avformat_find_stream_info(ic, nullptr);
  ff::avformat_close_input(&ic);
  return testing_support::BytesReadByProcess() - before;
}

// The bytes AOpen reads.
template <typename TOpen>
std::int64_t BytesReadBy(TOpen AOpen) {
  const std::int64_t before = testing_support::BytesReadByProcess();
  AOpen();
  return testing_support::BytesReadByProcess() - before;
}

// 640x360 pictures at a constant 8 Mbit/s (1 MB a second) for ASeconds, and a sound from ASoundFrom on.
ClipSpec LateSound(double ASeconds, double ASoundFrom) {
  ClipSpec spec = testing_support::LateSoundMpegClip("mpegts");
  spec.Duration = ASeconds;
  spec.AudioStart = ASoundFrom;
  return spec;
}

class ListedStreams : public TranscodeTest {
protected:
  // AName made from ASpec, then without the packets of PID ADeadPid (0: none dropped).
  std::string File(const std::string& AName, const ClipSpec& ASpec, int ADeadPid = 0) {
    const std::string path = Clip(AName, ASpec);
    std::string error;
    if (!path.empty() && ADeadPid != 0) {
      EXPECT_TRUE(testing_support::DropTransportStreamPid(path, ADeadPid, &error)) << error;
    }
    return path;
  }
};

struct TSoundCase {
  const char* Name;
  const char* File;
  ClipSpec (*Spec)();
  int DeadPid;
  // What the probe tells of the first sound track: rate and channels, 0 where it never comes.
  int SampleRate;
  int Channels;
};

void PrintTo(const TSoundCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class ListedSounds : public ListedStreams, public ::testing::WithParamInterface<TSoundCase> {};

ClipSpec OneSound() { return testing_support::SoundTracksMpegTsClip(1); }
ClipSpec LateSoundTs() { return LateSound(40, 20); }

// The probe at the add, and a second probe as at a later selection: both tell the same.
TEST_P(ListedSounds, TheProbeTellsTheSoundThatComesAndNoneForTheOneThatNeverComes) {
  const TSoundCase& c = GetParam();
  const std::string input = File(c.File, c.Spec(), c.DeadPid);
  ASSERT_FALSE(input.empty());
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(input)) << probe.LastErrMsg();
    ASSERT_EQ(probe.AudioStreamCount(), 1);
    const TAudioStreamInfo sound = probe.FirstAudioStreamInfo();
    EXPECT_EQ(sound.SampleRate, c.SampleRate);
    EXPECT_EQ(sound.Channels, c.Channels);
    EXPECT_EQ(probe.FirstVideoStreamInfo().Width, c.DeadPid != 0 ? 160 : 640);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListedSounds,
    ::testing::Values(TSoundCase{"NeverComes", "dead.ts", OneSound, 0x101, 0, 0},
                      TSoundCase{"ComesAfter12MBInAnM2ts", "late.m2ts", testing_support::LateSoundM2tsClip, 0, 48000, 2},
                      TSoundCase{"ComesAfter20MBOf40", "late40.ts", LateSoundTs, 0, 44100, 2}),
    [](const ::testing::TestParamInfo<TSoundCase>& AInfo) { return AInfo.param.Name; });

// A sound that never comes, in a file larger than any search reads whole: the probe at the add pays for
// the search about what ffprobe pays for its opening; every later opening (another probe, a conversion's)
// pays what ffprobe pays. A sound that comes in the second half of such a file is found reading far
// less than the half before it.
TEST_F(ListedStreams, AStreamThatNeverComesIsPaidOncePerFileAndALateOneIsFoundWithoutReadingAllBeforeIt) {
  const std::string dead = File("dead40.ts", LateSound(40, 0), 0x101);
  const std::string late = File("late40.ts", LateSound(40, 20));
  ASSERT_FALSE(dead.empty());
  ASSERT_FALSE(late.empty());
  constexpr std::int64_t kSearch = kSearchStretches * kSearchStretchBytes;
  constexpr std::int64_t kSlack = 512 * 1024;  // the demuxer's read-ahead at each stretch and at the end

  const std::int64_t ffprobe = FFprobeBytes(dead);
  ASSERT_GT(ffprobe, 0);
  TAVProbe probe;
  const std::int64_t first = BytesReadBy([&] { ASSERT_TRUE(probe.LoadFile(dead)) << probe.LastErrMsg(); });
  EXPECT_LE(first, ffprobe + kSearch + kSlack) << "ffprobe " << ffprobe;
  EXPECT_EQ(probe.FirstAudioStreamInfo().SampleRate, 0);
  probe.CloseFile();
  const std::int64_t again = BytesReadBy([&] { ASSERT_TRUE(probe.LoadFile(dead)) << probe.LastErrMsg(); });
  EXPECT_LE(again, ffprobe + kSlack) << "ffprobe " << ffprobe;
  probe.CloseFile();
  TTranscodeFFmpeg ffmpeg;
  const std::int64_t conversion = BytesReadBy([&] { ASSERT_TRUE(ffmpeg.OpenInputFile(dead)) << ffmpeg.LastErrMsg(); });
  EXPECT_LE(conversion, ffprobe + kSlack) << "ffprobe " << ffprobe;

  const std::int64_t lateBytes = BytesReadBy([&] { ASSERT_TRUE(probe.LoadFile(late)) << probe.LastErrMsg(); });
  EXPECT_EQ(probe.FirstAudioStreamInfo().SampleRate, 44100);
  EXPECT_LE(lateBytes, FFprobeBytes(late) + kSearch + kSlack);
}

// What the search learnt of a file is kept for that file as it is: written anew at the same place, now
// with the late sound it lacked, the file is searched again and its sound found.
TEST_F(ListedStreams, AFileWrittenAnewIsSearchedAgain) {
  const ClipSpec spec = testing_support::LateSoundMpegClip("mpegts");
  const std::string input = File("recording.ts", spec, 0x101);
  ASSERT_FALSE(input.empty());
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(input)) << probe.LastErrMsg();
  EXPECT_EQ(probe.FirstAudioStreamInfo().SampleRate, 0);
  probe.CloseFile();
  ASSERT_EQ(File("recording.ts", spec), input);
  ASSERT_TRUE(probe.LoadFile(input)) << probe.LastErrMsg();
  EXPECT_EQ(probe.FirstAudioStreamInfo().SampleRate, 44100);
}

// A song's cover stored as a track of one picture in a transport stream larger than the search reads
// whole: its one packet begins at the file's start, and the demuxer gives it out only at the end, so no
// stretch meets it; the count of its pictures does, and the probe tells its size.
TEST_F(ListedStreams, TheCoverTrackOfALongSongIsFoundByTheCountOfItsPictures) {
  ClipSpec spec = testing_support::OnePictureSongMpegClip("mpegts", "libx264");
  spec.Duration = 720;  // 35 MB of sound
  spec.Audio[0].SampleRate = 48000;
  spec.Audio[0].BitRate = 384000;
  const std::string input = File("song.ts", spec);
  ASSERT_FALSE(input.empty());
  ASSERT_GT(std::filesystem::file_size(input), static_cast<std::uintmax_t>(kSearchWholeInputBytes));
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(input)) << probe.LastErrMsg();
    const TVideoStreamInfo picture = probe.FirstVideoStreamInfo();
    EXPECT_EQ(picture.Width, 160);
    EXPECT_EQ(picture.Height, 120);
    EXPECT_EQ(probe.FirstAudioStreamInfo().SampleRate, 48000);
  }
}

// The conversion of a file whose only sound never comes makes its pictures, without sound, and the log
// names the stream left out; beside a second sound that comes, it takes that one.
TEST_F(ListedStreams, AConversionLeavesOutTheSoundThatNeverComesAndMakesTheRest) {
  struct Case {
    const char* Name;
    int Sounds;
    int OutputRate;  // 0: no sound in the output
  };
  for (const Case& c : {Case{"dead.ts", 1, 0}, Case{"deadfirst.ts", 2, 32000}}) {
    SCOPED_TRACE(c.Name);
    const std::string input = File(c.Name, testing_support::SoundTracksMpegTsClip(c.Sounds), 0x101);
    ASSERT_FALSE(input.empty());
    std::mutex lock;
    std::string warnings;
    DefaultLogger()->SetTriggerEventInMainThread(false);
    DefaultLogger()->SetOnLog([&](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
      std::lock_guard<std::mutex> guard(lock);
      if (ALevel <= llWarning) warnings += AText + "\n";
    });
    TTranscodeFFmpeg ffmpeg;
    std::vector<int> numbers;
    TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"acodec", "mp2"}}, Dir.File(std::string(c.Name) + ".mkv")};
    const bool converted = Convert(ffmpeg, conversion);
    DefaultLogger()->SetOnLog(nullptr);
    ASSERT_TRUE(converted);
    {
      std::lock_guard<std::mutex> guard(lock);
      EXPECT_NE(warnings.find("Input #0, stream #1: sound that tells no sample rate or channel count"), std::string::npos)
          << warnings;
    }
    const ProbeResult out = testing_support::ProbeFile(conversion.Output, true, [&](int, const AVFrame* AFrame) {
      if (AFrame->width > 0) numbers.push_back(testing_support::ReadFrameNumber(AFrame));
    });
    ASSERT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
    EXPECT_EQ(numbers.size(), 50u) << out.Describe();
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), c.OutputRate > 0 ? 1 : 0) << out.Describe();
    if (c.OutputRate > 0 && out.First(AVMEDIA_TYPE_AUDIO) != nullptr) {
      EXPECT_EQ(out.First(AVMEDIA_TYPE_AUDIO)->SampleRate, c.OutputRate);
    }
  }
}

}  // namespace
