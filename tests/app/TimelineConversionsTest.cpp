// Files whose pictures lie far apart (a slideshow, a song with a few pictures) or whose sound has a hole or
// starts late, converted through the main window's own path: the format chosen in the category menu and
// the format combo, the file added, the batch started from the rows.
//
// Pictures: every picture comes at its own time and stays until the next one; the last one stays for its
// duration, a song's to the end of its sound; in the output frame rate of every kind of container.
// Sound: what comes after a hole, or after a late start, plays at its time in every output; where the
// container cannot carry a gap in the sound, the hole holds silence.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/FileRows.h"
#include "catalogue/PresetDefaults.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using testing_support::ClipSpec;
using testing_support::ProbedStream;
using testing_support::ProbeResult;

struct TSoundFrame;

class TimelineConversionsTest : public TBatchWindowTest {
protected:
  // Adds AFile once under each preset of ACodes, as the user does (the format chosen with no row
  // selected, the file added), and runs the batch; no message is shown. Row i is preset ACodes[i].
  void ConvertUnder(const std::vector<int>& ACodes, const std::string& AFile) {
    Start();
    for (const int code : ACodes) {
      SCOPED_TRACE(code);
      ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), code));
      Dialogs.AnswerOpenFiles({AFile});
      Main().btnAdd.Click();
      for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
    }
    ASSERT_EQ(Main().lvFiles.Count(), static_cast<int>(ACodes.size()));
    ASSERT_NO_FATAL_FAILURE(RunBatch(600000));
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  }

  // Each row of the batch of ACodes (ConvertUnder) finished, and its output, decoded, passes ACheck
  // (its sound frames, as SoundOf gives them, and the probe), judged under a trace naming the row's
  // preset and output. A row whose output cannot be read fails without ACheck.
  using TSoundCheck = std::function<void(const std::vector<TSoundFrame>&, const ProbeResult&)>;
  void CheckEachOutputsSound(const std::vector<int>& ACodes, const TSoundCheck& ACheck);

  // Each row of the batch of ACodes (ConvertUnder) finished, and ACheck run on its output's path under a
  // trace naming the row's preset and output.
  void CheckEachOutput(const std::vector<int>& ACodes, const std::function<void(const std::string&)>& ACheck) {
    for (std::size_t row = 0; row < ACodes.size(); ++row) {
      const std::string output = OutputOf(static_cast<int>(row));
      SCOPED_TRACE("preset " + std::to_string(ACodes[row]) + ", " + output);
      EXPECT_EQ(Cell(static_cast<int>(row), file_row::siProgress), "100%");
      ACheck(output);
    }
  }
};

// ---- pictures far apart -----------------------------------------------------------------------------

// A decoded picture of an output: its time (seconds from the output's start) and the number drawn in it.
struct TPicture {
  double Time;
  int Number;
};

std::vector<TPicture> PicturesOf(const ProbedStream& AVideo, double AStart) {
  std::vector<TPicture> pictures;
  for (std::size_t i = 0; i < AVideo.FrameTimes.size() && i < AVideo.FrameNumbers.size(); ++i)
    if (!std::isnan(AVideo.FrameTimes[i])) pictures.push_back({AVideo.FrameTimes[i] - AStart, AVideo.FrameNumbers[i]});
  std::stable_sort(pictures.begin(), pictures.end(), [](const TPicture& A, const TPicture& B) { return A.Time < B.Time; });
  return pictures;
}

// The number of the picture shown at ATime: the last one that began at or before it; -1 before the first.
int ShownAt(const std::vector<TPicture>& APictures, double ATime) {
  int shown = -1;
  for (const TPicture& picture : APictures) {
    if (picture.Time > ATime + 1e-6) break;
    shown = picture.Number;
  }
  return shown;
}

// A format of each kind of container that makes a video, at the frame rates of the presets: AVI (XviD),
// MP4 (H.264), MOV, 3GP (H.263 at 12 pictures a second), MKV and FLV (whose muxers keep each picture's
// own time), WMV, ASF, SWF, MPEG-1, H.264 at 29.97 pictures a second in MP4.
const std::vector<int> kVideoFormatOfEachKind = {100, 303, 607, 3209, 2108, 500, 1300, 1200, 1400, 400, 2000};

// Numbered pictures AApart seconds apart over ASeconds, the sound over the whole span: 160x120 H.264 and
// AAC in MP4.
ClipSpec Slideshow(double AApart, double ASeconds) {
  ClipSpec spec = testing_support::Mp4Clip();
  spec.Duration = ASeconds;
  spec.Video.FrameRate = AVRational{1, static_cast<int>(AApart)};
  spec.Video.GopSize = 1;
  spec.Video.FrameNumberPattern = true;
  return spec;
}

// The output's first picture shows slide 0 from the start, every slide k its number from its own time
// (k x AApart) until the next one's, and the last stays to AEnd; the pictures end there, to within a
// frame of the output (a format that keeps the source's rate has frames of AApart seconds, and ASF does
// not keep the last one's duration).
void ExpectSlidesAtTheirTimes(const ProbeResult& AOut, double AApart, int ASlides, double AEnd) {
  const ProbedStream* video = AOut.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr) << AOut.Describe();
  // (An MPEG program stream starts its times later by the muxer's delay.)
  const double start = std::max(AOut.StartTime, 0.0);
  const std::vector<TPicture> pictures = PicturesOf(*video, start);
  ASSERT_FALSE(pictures.empty()) << AOut.Describe();
  EXPECT_LT(pictures.front().Time, 0.1) << AOut.Describe();
  for (int k = 0; k < ASlides; ++k) {
    const double from = k * AApart;
    const double to = k + 1 < ASlides ? from + AApart : AEnd;
    for (const double at : {from + 0.3, (from + to) / 2, to - 0.3})
      EXPECT_EQ(ShownAt(pictures, at), k) << "at " << at << " s; " << AOut.Describe();
  }
  // The output's frame: the least duration of its pictures, or where the container keeps none (ASF), the
  // least step between them.
  double frame = AApart;
  for (const double duration : video->FrameDurations)
    if (duration > 0.002) frame = std::min(frame, duration);
  if (frame == AApart)
    for (std::size_t i = 1; i < pictures.size(); ++i)
      if (pictures[i].Time - pictures[i - 1].Time > 0.002) frame = std::min(frame, pictures[i].Time - pictures[i - 1].Time);
  EXPECT_NEAR(video->EndTime() - start, AEnd, 0.15 + frame) << AOut.Describe();
}

// A slideshow: six numbered pictures 3 s apart over 18 s, 18 s of sound. Every slide comes at its time and
// the last stays for its own 3 s, in every kind of container.
TEST_F(TimelineConversionsTest, SlideshowShowsEverySlideAtItsTimeAndTheLastForItsDuration) {
  const std::string input = testing_support::MakeClipOrFail(Media, "slides.mp4", Slideshow(3, 18));
  ASSERT_FALSE(input.empty());
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(kVideoFormatOfEachKind, input));
  for (std::size_t row = 0; row < kVideoFormatOfEachKind.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(kVideoFormatOfEachKind[row]) + ", " + OutputOf(static_cast<int>(row)));
    EXPECT_EQ(Cell(static_cast<int>(row), file_row::siProgress), "100%");
    const ProbeResult out = testing_support::ProbeFile(OutputOf(static_cast<int>(row)));
    ASSERT_TRUE(out.Ok) << out.Error;
    ExpectSlidesAtTheirTimes(out, 3, 6, 18);
  }
}

// A song with two pictures 5 s apart, each lasting 5 s, beside 14 s of sound: the first picture from the
// start, the second from 5 s to the end of the sound.
TEST_F(TimelineConversionsTest, SongsLastPictureStaysToTheEndOfTheSound) {
  ClipSpec spec = Slideshow(5, 14);
  spec.Video.PictureCount = 2;
  const std::string input = testing_support::MakeClipOrFail(Media, "song.mp4", spec);
  ASSERT_FALSE(input.empty());
  const std::vector<int> codes = {100, 303, 2108, 1300};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  for (std::size_t row = 0; row < codes.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(codes[row]) + ", " + OutputOf(static_cast<int>(row)));
    const ProbeResult out = testing_support::ProbeFile(OutputOf(static_cast<int>(row)));
    ASSERT_TRUE(out.Ok) << out.Error;
    ExpectSlidesAtTheirTimes(out, 5, 2, 14);
  }
}

// A slideshow without sound as a screen recorder writes it: an FLV whose four pictures lie 20 s apart while
// each packet lasts the second its frame rate tells, the header's length right (61 s). Nothing beside the
// pictures tells their gaps, but the length the header stores holds them: every slide comes at its time
// in MP4 and AVI, the last for its own second.
TEST_F(TimelineConversionsTest, SilentSlidesFarApartBeyondTheirPacketsLengthsComeAtTheirTimes) {
  ClipSpec spec = Slideshow(1, 4);
  spec.Format = "flv";
  spec.Audio.clear();
  std::string input = testing_support::MakeClipOrFail(Media, "silent.flv", spec);
  ASSERT_FALSE(input.empty());
  std::string error;
  ASSERT_TRUE(testing_support::EditFlvStamps(input, [](bool, std::uint32_t ATime) { return ATime * 20; }, &error)) << error;
  ASSERT_TRUE(testing_support::SetHeaderLength(input, 61, &error)) << error;
  const std::vector<int> codes = {303, 100};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  for (std::size_t row = 0; row < codes.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(codes[row]) + ", " + OutputOf(static_cast<int>(row)));
    EXPECT_EQ(Cell(static_cast<int>(row), file_row::siProgress), "100%");
    const ProbeResult out = testing_support::ProbeFile(OutputOf(static_cast<int>(row)));
    ASSERT_TRUE(out.Ok) << out.Error;
    ExpectSlidesAtTheirTimes(out, 20, 4, 61);
  }
}

// ---- holes in the sound -----------------------------------------------------------------------------

using testing_support::FirstChannel;

// Root mean square of samples, 0..1 of full scale.
double LevelOf(const std::vector<double>& ASamples) {
  double sum = 0;
  for (const double v : ASamples) sum += v * v;
  return ASamples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(ASamples.size()));
}

// The amplitude of the tone of AHz in samples at ARate (Goertzel), 0..1 of full scale.
double ToneAmplitude(const std::vector<double>& ASamples, int ARate, double AHz) {
  const double k = 2 * std::cos(2 * std::numbers::pi * AHz / ARate);
  double s1 = 0, s2 = 0;
  for (const double v : ASamples) {
    const double s0 = v + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2);
  return ASamples.empty() ? 0.0 : 2 * std::sqrt(power) / static_cast<double>(ASamples.size());
}

// The tones the joined recordings below tell apart by: the first recording's and the second's.
constexpr double kFirstTone = 440, kSecondTone = 880;

// A decoded audio frame of an output: its start and end (seconds from the output's start, from its time
// stamp, else following the frame before), its level and which of the two tones it holds (0: neither,
// or not loud).
struct TSoundFrame {
  double Start, End, Level;
  double Tone = 0;
};

// The first audio stream of APath decoded. Times count from the first picture where the output has
// pictures (an MPEG program stream starts its times later by the muxer's delay), else from 0.
std::vector<TSoundFrame> SoundOf(const std::string& APath, ProbeResult& AProbe) {
  std::vector<TSoundFrame> frames;
  int soundIndex = -1;
  AProbe = testing_support::ProbeFile(APath, true, [&](int AStream, const AVFrame* AFrame) {
    if (AFrame->nb_samples <= 0 || AFrame->sample_rate <= 0) return;
    if (soundIndex < 0) soundIndex = AStream;
    if (AStream != soundIndex) return;
    std::vector<double> samples;
    TSoundFrame frame{std::numeric_limits<double>::quiet_NaN(), static_cast<double>(AFrame->nb_samples) / AFrame->sample_rate,
                      std::numeric_limits<double>::quiet_NaN()};
    if (FirstChannel(AFrame, samples)) {
      frame.Level = LevelOf(samples);
      const double first = ToneAmplitude(samples, AFrame->sample_rate, kFirstTone);
      const double second = ToneAmplitude(samples, AFrame->sample_rate, kSecondTone);
      if (std::max(first, second) > 0.1) frame.Tone = first > second ? kFirstTone : kSecondTone;
    }
    frames.push_back(frame);
  });
  const ProbedStream* sound = AProbe.First(AVMEDIA_TYPE_AUDIO);
  if (sound == nullptr) return {};
  const ProbedStream* video = AProbe.First(AVMEDIA_TYPE_VIDEO);
  const double start = video != nullptr && video->FirstFrameTime() > 0 ? video->FirstFrameTime() : 0.0;
  double next = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const double stamp = i < sound->FrameTimes.size() ? sound->FrameTimes[i] : std::numeric_limits<double>::quiet_NaN();
    const double length = frames[i].End;
    frames[i].Start = std::isnan(stamp) ? next : stamp - start;
    frames[i].End = frames[i].Start + length;
    next = frames[i].End;
  }
  return frames;
}

void TimelineConversionsTest::CheckEachOutputsSound(const std::vector<int>& ACodes, const TSoundCheck& ACheck) {
  CheckEachOutput(ACodes, [&](const std::string& AOutput) {
    ProbeResult out;
    const std::vector<TSoundFrame> sound = SoundOf(AOutput, out);
    if (!out.Ok) {
      ADD_FAILURE() << out.Error;
      return;
    }
    ACheck(sound, out);
  });
}

// A format of each container the presets write sound into: the video formats above (and DVD, RM), and
// every format of sound alone: MP3, WMA, WAV, AAC, M4A, Ogg, RA, AC-3, AIFF, MP2, FLAC, AMR.
const std::vector<int> kSoundFormatOfEachKind = {100,  303,  607,  3209, 2108, 500,  1300, 1200, 1400, 400,  1502, 1814,
                                                 3000, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010, 3012};

// The sound of AOut: nothing loud inside [AQuietFrom, AQuietTo) (silence there, or no sound at all), the
// tone again from ATone on (within a frame or two), and sound to AEnd.
void ExpectToneAfterItsGap(const std::vector<TSoundFrame>& AFrames, const ProbeResult& AOut, double AQuietFrom,
                           double AQuietTo, double ATone, double AEnd) {
  ASSERT_FALSE(AFrames.empty()) << AOut.Describe();
  constexpr double kLoud = 0.1;   // the tone's level is about 0.35
  constexpr double kQuiet = 0.02;
  double resumes = -1;
  int loudInGap = 0;
  double firstLoudInGap = -1;
  for (const TSoundFrame& frame : AFrames) {
    ASSERT_FALSE(std::isnan(frame.Level)) << "a sample format the test cannot read; " << AOut.Describe();
    if (frame.Start >= AQuietFrom && frame.End <= AQuietTo && frame.Level >= kQuiet && loudInGap++ == 0)
      firstLoudInGap = frame.Start;
    if (resumes < 0 && frame.Start >= AQuietTo && frame.Level > kLoud) resumes = frame.Start;
  }
  EXPECT_EQ(loudInGap, 0) << "sound in the gap, from " << firstLoudInGap << " s; " << AOut.Describe();
  EXPECT_NEAR(resumes, ATone, 0.2) << "the tone comes again at " << resumes << " s; " << AOut.Describe();
  EXPECT_NEAR(AFrames.back().End, AEnd, 0.25) << AOut.Describe();
}

// A recording whose sound drops out from 2 s to 5 s of 8 s (160x120 H.264 and AAC in MP4): the sound after
// the hole comes at 5 s in every output, with silence in the hole where the container has no gaps (AVI,
// MPEG-PS, the formats of sound alone...), with or without pictures.
TEST_F(TimelineConversionsTest, SoundAfterAHoleComesAtItsTimeInEveryContainer) {
  ClipSpec spec = testing_support::Mp4Clip();
  spec.Duration = 8;
  spec.AudioHoleAt = 2;
  spec.AudioHoleLength = 3;
  const std::string input = testing_support::MakeClipOrFail(Media, "hole.mp4", spec);
  ASSERT_FALSE(input.empty());
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(kSoundFormatOfEachKind, input));
  for (std::size_t row = 0; row < kSoundFormatOfEachKind.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(kSoundFormatOfEachKind[row]) + ", " + OutputOf(static_cast<int>(row)));
    EXPECT_EQ(Cell(static_cast<int>(row), file_row::siProgress), "100%");
    ProbeResult out;
    const std::vector<TSoundFrame> sound = SoundOf(OutputOf(static_cast<int>(row)), out);
    ASSERT_TRUE(out.Ok) << out.Error;
    // (The hole's edges lie on the input encoder's frames: 1.997 s and 4.992 s.)
    ExpectToneAfterItsGap(sound, out, 2.1, 4.9, 5.0, 8.0);
  }
}

// Sound that starts 3 s after the pictures (of 8 s): it starts at 3 s in every output, after silence where
// the container cannot start a sound late.
TEST_F(TimelineConversionsTest, SoundThatStartsLateStartsAtItsTime) {
  ClipSpec spec = testing_support::MkvClip();
  spec.Duration = 8;
  spec.AudioStart = 3;
  const std::string input = testing_support::MakeClipOrFail(Media, "latesound.mkv", spec);
  ASSERT_FALSE(input.empty());
  const std::vector<int> codes = {100, 303, 2108, 1200, 400, 3000, 3002, 3004};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  for (std::size_t row = 0; row < codes.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(codes[row]) + ", " + OutputOf(static_cast<int>(row)));
    ProbeResult out;
    const std::vector<TSoundFrame> sound = SoundOf(OutputOf(static_cast<int>(row)), out);
    ASSERT_TRUE(out.Ok) << out.Error;
    // (The mp3 of the input starts its tone one encoder priming after 3 s.)
    ExpectToneAfterItsGap(sound, out, 0.0, 2.9, 3.05, 8.0);
  }
}

// ---- inputs whose time stamps may jump ----------------------------------------------------------------
//
// MPEG-TS, MPEG-PS and Ogg may hold jumps of their time stamps (recordings joined end to end), which a
// conversion closes where they exceed its threshold (10 s). Steps of one stream that long that are no
// jump (the sound missing while the pictures go on, pictures far apart beside the sound) stay at their
// time, as the player plays them.

// The number of the picture shown at each of ATimes (seconds of the output) is that of the input's picture
// of that time (25 a second, numbered from 0), to within a few of the output's frames.
void ExpectPicturesAtTheInputsTimes(const ProbeResult& AOut, const std::vector<double>& ATimes) {
  const ProbedStream* video = AOut.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr) << AOut.Describe();
  const std::vector<TPicture> pictures = PicturesOf(*video, std::max(AOut.StartTime, 0.0));
  for (const double at : ATimes)
    EXPECT_NEAR(ShownAt(pictures, at) / 25.0, at, 0.2) << "the picture shown at " << at << " s; " << AOut.Describe();
}

struct TJumpyInput {
  const char* Name;
  const char* Format;  // muxer
  const char* Extension;
  const char* Pictures;
  const char* Sound;
};

void PrintTo(const TJumpyInput& AInput, std::ostream* AOut) { *AOut << AInput.Name; }

const TJumpyInput kInputsThatMayJump[] = {
    {"Ts", "mpegts", ".ts", "mpeg2video", "mp2"},
    {"Mpg", "mpeg", ".mpg", "mpeg2video", "mp2"},
    {"Ogv", "ogg", ".ogv", "libtheora", "libvorbis"},
};

class JumpyInputConversionsTest : public TimelineConversionsTest, public ::testing::WithParamInterface<TJumpyInput> {
protected:
  // Numbered pictures at 25 a second beside a tone, over ASeconds, in the parameter's container.
  ClipSpec Recording(double ASeconds) const {
    const TJumpyInput& input = GetParam();
    ClipSpec spec;
    spec.Format = input.Format;
    spec.Duration = ASeconds;
    spec.Video.Codec = input.Pictures;
    spec.Video.FrameNumberPattern = true;
    testing_support::AudioTrackSpec sound;
    sound.Codec = input.Sound;
    sound.SampleRate = 48000;
    spec.Audio.push_back(sound);
    return spec;
  }
};

// A recording of 21 s whose sound drops out for 15 s (from 3 s to 18 s), longer than the jump threshold,
// while the pictures go on: in AVI, MP4 and MP3 the tone comes again at 18 s, with the pictures of its
// time, and the hole is silent or empty.
TEST_P(JumpyInputConversionsTest, HoleLongerThanTheJumpThresholdStaysAtItsTime) {
  ClipSpec spec = Recording(21);
  spec.AudioHoleAt = 3;
  spec.AudioHoleLength = 15;
  const std::string input = testing_support::MakeClipOrFail(Media, std::string("longhole") + GetParam().Extension, spec);
  ASSERT_FALSE(input.empty());
  // Where the input's own time stamps put the tone again (Ogg times the sound of the page after the hole
  // from the page's end: about a second before 18 s).
  ProbeResult in;
  double resumes = -1;
  for (const TSoundFrame& frame : SoundOf(input, in))
    if (frame.Start > 3.1 && frame.Level > 0.1) {
      resumes = frame.Start;
      break;
    }
  ASSERT_GT(resumes, 16.5) << in.Describe();
  const std::vector<int> codes = {100, 303, 2600};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  CheckEachOutputsSound(codes, [&](const std::vector<TSoundFrame>& sound, const ProbeResult& out) {
    ExpectToneAfterItsGap(sound, out, 3.1, resumes - 0.1, resumes, 21.0);
    if (out.First(AVMEDIA_TYPE_VIDEO) != nullptr) ExpectPicturesAtTheInputsTimes(out, {1.0, 10.0, 18.5, 20.5});
  });
}

INSTANTIATE_TEST_SUITE_P(Containers, JumpyInputConversionsTest, ::testing::ValuesIn(kInputsThatMayJump),
                         [](const ::testing::TestParamInfo<TJumpyInput>& AInfo) { return AInfo.param.Name; });

// The sound of AOut is the tone without a break from the start to AEnd.
void ExpectToneThroughout(const std::vector<TSoundFrame>& AFrames, const ProbeResult& AOut, double AEnd) {
  ASSERT_FALSE(AFrames.empty()) << AOut.Describe();
  EXPECT_LT(AFrames.front().Start, 0.2) << AOut.Describe();
  double reached = AFrames.front().Start;
  for (const TSoundFrame& frame : AFrames) {
    if (frame.Level < 0.1 && frame.Start > 0.2 && frame.End < AEnd - 0.2) {
      ADD_FAILURE() << "quiet at " << frame.Start << " s; " << AOut.Describe();
      break;
    }
    if (frame.Start > reached + 0.1) {
      ADD_FAILURE() << "no sound from " << reached << " to " << frame.Start << " s; " << AOut.Describe();
      break;
    }
    reached = std::max(reached, frame.End);
  }
  EXPECT_NEAR(AFrames.back().End, AEnd, 0.25) << AOut.Describe();
}

// MPEG-TS slideshows whose pictures lie further apart than the jump threshold, beside a tone all along:
// three slides 12 s apart over 36 s, and a song of 33 s with two pictures 15 s apart. Every picture comes
// at its own time and the last stays to the end, with the sound unbroken beside them.
TEST_F(TimelineConversionsTest, TransportStreamSlidesFurtherApartThanTheJumpThresholdComeAtTheirTimes) {
  struct TShow {
    const char* File;
    int Apart, Seconds, Pictures;
    bool BFrames;  // as an encoder's defaults write them: key frames apart, pictures in another order
  };
  const TShow shows[] = {{"slides12.ts", 12, 36, 0, false}, {"song15.ts", 15, 33, 2, false}, {"slides12b.ts", 12, 36, 0, true}};
  const std::vector<int> codes = {100, 303, 2108, 1300};
  for (const TShow& show : shows) {
    SCOPED_TRACE(show.File);
    ClipSpec spec = Slideshow(show.Apart, show.Seconds);
    spec.Format = "mpegts";
    spec.Video.PictureCount = show.Pictures;
    if (show.BFrames) {
      spec.Video.GopSize = 250;
      spec.Video.MaxBFrames = 3;
    }
    spec.Audio[0].Codec = "mp2";
    spec.Audio[0].SampleRate = 48000;
    const std::string input = testing_support::MakeClipOrFail(Media, show.File, spec);
    ASSERT_FALSE(input.empty());
    ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
    for (std::size_t row = 0; row < codes.size(); ++row) {
      SCOPED_TRACE("preset " + std::to_string(codes[row]) + ", " + OutputOf(static_cast<int>(row)));
      ProbeResult out;
      const std::vector<TSoundFrame> sound = SoundOf(OutputOf(static_cast<int>(row)), out);
      ASSERT_TRUE(out.Ok) << out.Error;
      const int slides = show.Pictures > 0 ? show.Pictures : show.Seconds / show.Apart;
      ExpectSlidesAtTheirTimes(out, show.Apart, slides, show.Seconds);
      ExpectToneThroughout(sound, out, show.Seconds);
    }
  }
}

// ---- a header whose length falls short ---------------------------------------------------------------

// What a file's header tells of its length, as live recorders and cutters leave it: stale, a fraction
// of what the file holds (a Duration never brought up to date, metadata written when the recording
// began), or none at all.
struct THeaderLength {
  const char* Name;
  double Told;  // seconds; < 0: the header tells none
};

void PrintTo(const THeaderLength& ALength, std::ostream* AOut) { *AOut << ALength.Name; }

const THeaderLength kHeaderLengths[] = {{"ShortOfTheFile", 10}, {"None", -1}};

class HeaderLengthConversionsTest : public TimelineConversionsTest,
                                    public ::testing::WithParamInterface<THeaderLength> {
protected:
  // AName made from ASpec with its header's length set to the parameter's.
  std::string MakeWithHeaderLength(const std::string& AName, const ClipSpec& ASpec) {
    const std::string input = testing_support::MakeClipOrFail(Media, AName, ASpec);
    std::string error;
    if (!input.empty() && !testing_support::SetHeaderLength(input, GetParam().Told, &error)) {
      ADD_FAILURE() << error;
      return "";
    }
    return input;
  }
};

// A Matroska slideshow of four slides 30 s apart over 2 minutes, the sound all along: the stamps past the
// header's length are borne out by the sound read beside them, so every slide comes at its time in MP4
// and AVI and the last stays to the end.
TEST_P(HeaderLengthConversionsTest, SlidesComeAtTheirTimes) {
  ClipSpec spec = Slideshow(30, 120);
  spec.Format = "matroska";
  const std::string input = MakeWithHeaderLength("slides.mkv", spec);
  ASSERT_FALSE(input.empty());
  const std::vector<int> codes = {303, 100};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  for (std::size_t row = 0; row < codes.size(); ++row) {
    SCOPED_TRACE("preset " + std::to_string(codes[row]) + ", " + OutputOf(static_cast<int>(row)));
    EXPECT_EQ(Cell(static_cast<int>(row), file_row::siProgress), "100%");
    const ProbeResult out = testing_support::ProbeFile(OutputOf(static_cast<int>(row)), true);
    ASSERT_TRUE(out.Ok) << out.Error;
    ExpectSlidesAtTheirTimes(out, 30, 4, 120);
  }
}

// An FLV of 60 s whose sound drops out for 15 s from 20 s while the pictures go on: the pictures read on
// through the hole bear out the sound's stamps after it, so the tone comes again at 35 s in MP4 and MKV,
// with nothing in the hole, and the sound lasts to the end.
TEST_P(HeaderLengthConversionsTest, SoundHoleStaysAtItsTime) {
  ClipSpec spec = testing_support::Mp4Clip();
  spec.Format = "flv";
  spec.Duration = 60;
  spec.AudioHoleAt = 20;
  spec.AudioHoleLength = 15;
  const std::string input = MakeWithHeaderLength("hole.flv", spec);
  ASSERT_FALSE(input.empty());
  const std::vector<int> codes = {303, 1000};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  CheckEachOutputsSound(codes, [](const std::vector<TSoundFrame>& sound, const ProbeResult& out) {
    ExpectToneAfterItsGap(sound, out, 20.1, 34.9, 35.0, 60.0);
  });
}

INSTANTIATE_TEST_SUITE_P(Told, HeaderLengthConversionsTest, ::testing::ValuesIn(kHeaderLengths),
                         [](const ::testing::TestParamInfo<THeaderLength>& AInfo) { return AInfo.param.Name; });

// ---- recordings joined end to end ---------------------------------------------------------------------
//
// MPEG-TS recordings put one after the other byte for byte, as a recorder's restart or `cat` leaves them,
// the second recording's clock 1000 s on (or running on from the first's end). The conversion closes the
// jump: the second recording follows the first on one time line, each of its streams at the offset to
// the others it was recorded with, and the output lasts as long as the recordings' content.

constexpr double kRecording = 8;      // seconds of pictures in each recording of a join
constexpr double kRestarted = 1000;   // the second recording's clock at its start

// One recording of a join: kRecording seconds of numbered pictures (160x120, 25 a second, numbered from
// 0) stamped from AClock on, with a tone of AHz (mono) in ASound at ASampleRate, or without sound where
// AHz is 0.
ClipSpec JoinedRecording(const std::string& APictures, const std::string& ASound, int ASampleRate, double AHz,
                         double AClock) {
  ClipSpec spec;
  spec.Format = "mpegts";
  spec.Duration = kRecording;
  spec.StartOffset = AClock;
  spec.Video.Codec = APictures;
  spec.Video.FrameNumberPattern = true;
  if (AHz > 0) {
    testing_support::AudioTrackSpec sound;
    sound.Codec = ASound;
    sound.SampleRate = ASampleRate;
    sound.Channels = 1;
    sound.ToneHz = AHz;
    spec.Audio.push_back(sound);
  }
  return spec;
}

// The output's pictures are the recordings' (25 a second, each recording's numbered from 0, ACounts[i]
// of recording i), every one in turn, each at its time on one time line: a recording's first picture
// right after the last one of the recording before. Every picture comes once where the output keeps the
// 25 pictures a second, at a higher rate some twice; only the last one may stay on while the sound goes
// on, and the pictures end within two frames of the last one's end. A picture's time: within 0.1 s, as
// the output's rate rounds it (a picture may come up to about an output frame before its time) and as
// the join places it (after what the demuxer gave out before the first packet across the jump: where
// the first recording's last picture comes out after the second's first sound, the second recording
// comes a frame early).
void ExpectEveryPictureInTurn(const ProbeResult& AOut, const std::vector<int>& ACounts) {
  const ProbedStream* video = AOut.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr) << AOut.Describe();
  const std::vector<TPicture> pictures = PicturesOf(*video, std::max(AOut.StartTime, 0.0));
  const double rate = video->FrameRate.num > 0 && video->FrameRate.den > 0 ? av_q2d(video->FrameRate) : 25.0;
  const int mostTimes = static_cast<int>(std::ceil(rate / 25 - 0.01));
  std::vector<int> firstOf = {0};  // the index of each recording's first picture on the joined time line
  for (const int count : ACounts) firstOf.push_back(firstOf.back() + count);
  std::vector<int> times(static_cast<std::size_t>(firstOf.back()), 0);
  std::size_t recording = 0;
  int previous = -1, failures = 0;
  auto fail = [&](std::size_t AIndex, const std::string& AWhat) {
    if (failures++ > 0) return;
    std::ostringstream around;
    for (std::size_t i = AIndex >= 3 ? AIndex - 3 : 0; i < pictures.size() && i < AIndex + 4; ++i)
      around << " " << pictures[i].Number << "@" << pictures[i].Time;
    ADD_FAILURE() << "output picture " << AIndex << ": " << AWhat << "; the pictures there (number@seconds):"
                  << around.str() << "; " << AOut.Describe();
  };
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const TPicture& picture = pictures[i];
    if (picture.Number < previous) ++recording;  // the next recording starts
    previous = picture.Number;
    if (recording >= ACounts.size() || picture.Number < 0 || picture.Number >= ACounts[recording]) {
      fail(i, "not a picture of the recordings");
      continue;
    }
    const int index = firstOf[recording] + picture.Number;
    if (++times[static_cast<std::size_t>(index)] > mostTimes && index + 1 < firstOf.back()) fail(i, "a picture shown again");
    if (std::fabs(picture.Time - index / 25.0) > 0.1)
      fail(i, "the time of picture " + std::to_string(index) + " of the join is " + std::to_string(index / 25.0) + " s");
  }
  const auto missing = std::find(times.begin(), times.end(), 0);
  if (missing != times.end())
    ADD_FAILURE() << "picture " << missing - times.begin() << " of the join is missing (of " << times.size() << "); "
                  << AOut.Describe();
  EXPECT_NEAR(video->EndTime() - std::max(AOut.StartTime, 0.0), firstOf.back() / 25.0, 0.08)
      << "the pictures' end; " << AOut.Describe();
}

// A stretch of an output's sound: from From to To seconds of the output, the tone Tone (0: quiet there,
// silence or no sound).
struct TSoundSpan {
  double From, To, Tone;
};

// The frames of the output's sound that lie within [AFrom, ATo] follow one another without a step (of a
// millisecond) between them: no drop-out, nothing played twice.
void ExpectNoStep(const std::vector<TSoundFrame>& AFrames, const ProbeResult& AOut, double AFrom, double ATo) {
  int steps = 0;
  double first = 0, reached = std::numeric_limits<double>::quiet_NaN(), total = 0;
  for (const TSoundFrame& frame : AFrames) {
    if (frame.Start < AFrom || frame.End > ATo) continue;
    if (!std::isnan(reached) && std::fabs(frame.Start - reached) > 0.001) {
      if (steps++ == 0) first = reached;
      total += frame.Start - reached;
    }
    reached = frame.End;
  }
  EXPECT_EQ(steps, 0) << "the sound steps on from " << first << " s first, by " << total << " s in all; "
                      << AOut.Describe();
}

// The output's sound is ASpans, one after the other from the start: each tone heard from its span's start
// to its end and nowhere else (within kEdge), without a drop-out (its frames follow one another without
// a step of a millisecond between them); and the sound ends where the last span with a tone ends.
void ExpectSoundSpans(const std::vector<TSoundFrame>& AFrames, const ProbeResult& AOut, const std::vector<TSoundSpan>& ASpans) {
  constexpr double kEdge = 0.15;
  ASSERT_FALSE(AFrames.empty()) << AOut.Describe();
  double soundEnd = 0;
  for (const TSoundSpan& span : ASpans) {
    SCOPED_TRACE("the sound from " + std::to_string(span.From) + " to " + std::to_string(span.To) + " s");
    if (span.Tone > 0) soundEnd = span.To;
    double toneFrom = -1, toneTo = -1;
    int wrong = 0;
    for (const TSoundFrame& frame : AFrames) {
      ASSERT_FALSE(std::isnan(frame.Level)) << "a sample format the test cannot read; " << AOut.Describe();
      if (span.Tone > 0 && frame.Tone == span.Tone) {
        if (toneFrom < 0) toneFrom = frame.Start;
        toneTo = frame.End;
      }
      if (frame.Start < span.From + kEdge || frame.End > span.To - kEdge) continue;
      const bool right = span.Tone > 0 ? frame.Tone == span.Tone : frame.Level < 0.02;
      if (!right && wrong++ == 0)
        ADD_FAILURE() << (span.Tone > 0 ? "not the tone" : "sound") << " at " << frame.Start << " s (level "
                      << frame.Level << ", tone " << frame.Tone << " Hz); " << AOut.Describe();
    }
    if (span.Tone > 0) {
      ExpectNoStep(AFrames, AOut, span.From + kEdge, span.To - kEdge);
      EXPECT_NEAR(toneFrom, span.From, kEdge) << "the tone " << span.Tone << " Hz starts at " << toneFrom << " s; "
                                              << AOut.Describe();
      EXPECT_NEAR(toneTo, span.To, kEdge) << "the tone " << span.Tone << " Hz ends at " << toneTo << " s; "
                                          << AOut.Describe();
    }
  }
  EXPECT_NEAR(AFrames.back().End, soundEnd, kEdge) << "the sound ends at " << AFrames.back().End << " s; "
                                                   << AOut.Describe();
}

struct TUnevenJoin {
  const char* Name;
  double FirstSoundLength;  // seconds of the first recording's sound
  double SecondSoundStart;  // seconds the second recording's sound starts after its pictures
};

void PrintTo(const TUnevenJoin& AJoin, std::ostream* AOut) { *AOut << AJoin.Name; }

const TUnevenJoin kUnevenJoins[] = {
    {"FirstSoundEndsBeforeItsPictures", kRecording - 3, 0},
    {"SecondSoundStartsAfterItsPictures", kRecording, 3},
    // Less than a second apart: the join still leaves the hole, and nothing of the second recording is
    // left out.
    {"FirstSoundEndsHalfASecondBeforeItsPictures", kRecording - 0.5, 0},
    {"SecondSoundStartsHalfASecondAfterItsPictures", kRecording, 0.5},
};

class UnevenJoinConversionsTest : public TimelineConversionsTest, public ::testing::WithParamInterface<TUnevenJoin> {};

// Two recordings of MPEG-2 pictures and MP2 sound whose streams start or end 3 s apart, the second
// stamped 1000 s on: in AVI and MP4 the second recording's sound comes at its offset to its own pictures
// (after silence in AVI, a gap of the time stamps in MP4), and the output lasts the recordings' 16 s.
TEST_P(UnevenJoinConversionsTest, SecondRecordingsSoundKeepsItsOffsetToItsPictures) {
  const TUnevenJoin& join = GetParam();
  ClipSpec first = JoinedRecording("mpeg2video", "mp2", 48000, kFirstTone, 0);
  first.AudioLength = join.FirstSoundLength;
  ClipSpec second = JoinedRecording("mpeg2video", "mp2", 48000, kSecondTone, kRestarted);
  second.AudioStart = join.SecondSoundStart;
  const std::string input = testing_support::MakeJoinedClipOrFail(Media, "uneven.ts", {first, second});
  ASSERT_FALSE(input.empty());
  const std::vector<int> codes = {100, 303};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  CheckEachOutputsSound(codes, [&](const std::vector<TSoundFrame>& sound, const ProbeResult& out) {
    ExpectSoundSpans(sound, out,
                     {{0, join.FirstSoundLength, kFirstTone},
                      {join.FirstSoundLength, kRecording + join.SecondSoundStart, 0},
                      {kRecording + join.SecondSoundStart, 2 * kRecording, kSecondTone}});
    ExpectEveryPictureInTurn(out, {200, 200});
  });
}

INSTANTIATE_TEST_SUITE_P(Joins, UnevenJoinConversionsTest, ::testing::ValuesIn(kUnevenJoins),
                         [](const ::testing::TestParamInfo<TUnevenJoin>& AInfo) { return AInfo.param.Name; });

// A join whose second recording has no sound: its pictures follow the first recording's without a gap,
// and the sound ends with the first recording's.
TEST_F(TimelineConversionsTest, JoinWhoseSecondRecordingHasNoSoundKeepsItsPicturesAfterTheFirst) {
  const std::string input = testing_support::MakeJoinedClipOrFail(
      Media, "nosound2.ts",
      {JoinedRecording("mpeg2video", "mp2", 48000, kFirstTone, 0), JoinedRecording("mpeg2video", "", 0, 0, kRestarted)});
  ASSERT_FALSE(input.empty());
  const std::vector<int> codes = {100, 303};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  CheckEachOutputsSound(codes, [&](const std::vector<TSoundFrame>& sound, const ProbeResult& out) {
    ExpectSoundSpans(sound, out, {{0, kRecording, kFirstTone}});
    ExpectEveryPictureInTurn(out, {200, 200});
  });
}

// A join of H.264 recordings written with B-frames (as x264's defaults have them), with AAC sound: the
// output has every picture once, the second recording's right after the first's.
TEST_F(TimelineConversionsTest, JoinOfH264RecordingsWithBFramesHasEveryPictureInTurn) {
  const std::string input = testing_support::MakeJoinedClipOrFail(
      Media, "h264join.ts",
      {JoinedRecording("libx264", "aac", 48000, kFirstTone, 0), JoinedRecording("libx264", "aac", 48000, kSecondTone, kRestarted)});
  ASSERT_FALSE(input.empty());
  const std::vector<int> codes = {100, 303};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  CheckEachOutputsSound(codes, [&](const std::vector<TSoundFrame>& sound, const ProbeResult& out) {
    ExpectEveryPictureInTurn(out, {200, 200});
    ExpectSoundSpans(sound, out, {{0, kRecording, kFirstTone}, {kRecording, 2 * kRecording, kSecondTone}});
  });
}

// A join with no jump, the second recording's clock running on from the first's end, where the picture
// size (160x120, then 320x240) and the sound's sample rate (AAC at 44.1 kHz, then 48 kHz) change. The
// demuxer stamps the frames of the new rate at the old pace within a PES: the output's sound still has
// no drop-out, and the output lasts as long as the input's pictures and sound.
TEST_F(TimelineConversionsTest, JoinWhereTheSampleRateChangesHasNoDropOuts) {
  // (The clocks from 1 s on: from 0, the muxer would move the first recording's times on by x264's
  // reordering, and the second would start before the first's end.)
  ClipSpec first = JoinedRecording("libx264", "aac", 44100, kFirstTone, 1);
  ClipSpec second = JoinedRecording("libx264", "aac", 48000, kSecondTone, 1 + kRecording);
  second.Video.Width = 320;
  second.Video.Height = 240;
  // Written as FFmpeg's command line writes a transport stream, with a muxing delay of 0.7 s: several
  // AAC frames go into one PES, whose frames after the first the demuxer stamps at the first rate's pace.
  for (ClipSpec* part : {&first, &second}) part->FormatOptions = {{"max_delay", "700000"}};
  const std::string input = testing_support::MakeJoinedClipOrFail(Media, "change.ts", {first, second});
  ASSERT_FALSE(input.empty());
  // The input's sound, sample by sample, and its stamps, which give the new rate's frames the old pace:
  // by them the second recording's sound would last longer than its samples do.
  ProbeResult in;
  const std::vector<TSoundFrame> inputSound = SoundOf(input, in);
  ASSERT_FALSE(inputSound.empty()) << in.Describe();
  double samples = 0;
  for (const TSoundFrame& frame : inputSound) samples += frame.End - frame.Start;
  const ProbedStream* inSound = in.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(inSound, nullptr) << in.Describe();
  int paced = 0;
  for (std::size_t i = 1; i < inSound->FrameTimes.size(); ++i)
    if (inSound->FrameTimes[i - 1] > kRecording + 0.5 && inSound->FrameTimes[i] - inSound->FrameTimes[i - 1] > 0.0225)
      ++paced;
  ASSERT_GT(paced, 50) << "the fixture's stamps keep the new rate's pace; " << in.Describe();

  const std::vector<int> codes = {100, 303};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  CheckEachOutputsSound(codes, [&](const std::vector<TSoundFrame>& sound, const ProbeResult& out) {
    ExpectSoundSpans(sound, out, {{0, kRecording, kFirstTone}, {kRecording, 2 * kRecording, kSecondTone}});
    ExpectNoStep(sound, out, 0, std::numeric_limits<double>::infinity());  // the join's included
    ExpectEveryPictureInTurn(out, {200, 200});
    // As long as the input's sound, sample by sample (to within two of the output encoder's frames: its
    // priming and the last one filled up), as the pictures are.
    ASSERT_FALSE(sound.empty());
    EXPECT_NEAR(sound.back().End, samples, 0.06) << out.Describe();
  });
}

// ---- the sound's offset to the pictures ---------------------------------------------------------------
//
// A recording that flashes white for one picture and beeps for 40 ms at the same instant every 2 s:
// the time of each flash less the time of the beep beside it, measured in the decoded output, is the
// sound's offset to the pictures there. It stays what it is at the start through the whole output,
// across joins of recordings and past the sound's drop-outs, in every kind of container.

constexpr double kFlashRecording = 4;  // seconds of each flash-and-beep recording

// The flash-and-beep recording (testing_support::FlashAndBeepClip) in MPEG-TS, H.264 with B-frames and
// ASound, ASeconds long, its clock starting at AClock seconds; written as FFmpeg's command line writes a
// transport stream, with a muxing delay of 0.7 s (the sound's PES hold several frames and come later in
// the file than the pictures of their time).
ClipSpec FlashRecording(const std::string& ASound, double AClock, double ASeconds = kFlashRecording) {
  ClipSpec spec = testing_support::FlashAndBeepClip("mpegts", "libx264", ASound, ASeconds);
  spec.StartOffset = AClock;
  spec.FormatOptions = {{"max_delay", "700000"}};
  return spec;
}

// The flash-and-beep pairs of a decoded output: the flash's time less the beep's (seconds), in the
// output's order, and the output's frame (seconds).
struct TSyncMeasure {
  std::vector<double> Offsets;
  std::vector<double> FlashTimes;
  double Frame = 0.04;
};

// Decodes APath: each flash (a white picture after dark ones) paired with the beep that starts nearest to
// it (within half a second), the beep's start to the sample. Not the flash of the first picture: an
// output may show it from the start of the sound before it.
TSyncMeasure MeasureFlashesAndBeeps(const std::string& APath, ProbeResult& AOut) {
  std::vector<bool> white;
  std::vector<std::vector<double>> sound;
  int videoIndex = -1, soundIndex = -1;
  AOut = testing_support::ProbeFile(APath, true, [&](int AStream, const AVFrame* AFrame) {
    if (AFrame->width > 0 && AFrame->height > 0) {
      if (videoIndex < 0) videoIndex = AStream;
      if (AStream != videoIndex) return;
      const testing_support::Rgb colour =
          testing_support::AverageColour(AFrame, 0, 0, AFrame->width, AFrame->height);
      white.push_back(colour.R > 160 && colour.G > 160 && colour.B > 160);
    } else if (AFrame->nb_samples > 0 && AFrame->sample_rate > 0) {
      if (soundIndex < 0) soundIndex = AStream;
      if (AStream != soundIndex) return;
      sound.emplace_back();
      if (!FirstChannel(AFrame, sound.back())) sound.back().clear();
    }
  });
  TSyncMeasure measure;
  const ProbedStream* video = AOut.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* audio = AOut.First(AVMEDIA_TYPE_AUDIO);
  if (video == nullptr || audio == nullptr || audio->SampleRate <= 0) return measure;
  if (video->FrameRate.num > 0 && video->FrameRate.den > 0) measure.Frame = 1 / av_q2d(video->FrameRate);
  // The beeps' starts: the first loud sample after a quiet second.
  std::vector<double> beeps;
  double next = 0, lastLoud = -1e9;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double stamp = i < audio->FrameTimes.size() ? audio->FrameTimes[i] : std::numeric_limits<double>::quiet_NaN();
    const double start = std::isnan(stamp) ? next : stamp;
    for (std::size_t k = 0; k < sound[i].size(); ++k) {
      if (std::fabs(sound[i][k]) < 0.1) continue;
      const double at = start + static_cast<double>(k) / audio->SampleRate;
      if (at - lastLoud > 1.0) beeps.push_back(at);
      lastLoud = at;
    }
    next = start + static_cast<double>(sound[i].size()) / audio->SampleRate;
  }
  // The flashes, in the order shown.
  std::vector<std::pair<double, bool>> pictures;
  for (std::size_t i = 0; i < white.size() && i < video->FrameTimes.size(); ++i)
    if (!std::isnan(video->FrameTimes[i])) pictures.emplace_back(video->FrameTimes[i], white[i]);
  std::stable_sort(pictures.begin(), pictures.end());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (!pictures[i].second || i == 0 || pictures[i - 1].second) continue;
    const double flash = pictures[i].first;
    const auto nearest = std::min_element(beeps.begin(), beeps.end(), [flash](double A, double B) {
      return std::fabs(A - flash) < std::fabs(B - flash);
    });
    if (nearest == beeps.end() || std::fabs(*nearest - flash) > 0.5) continue;
    measure.Offsets.push_back(flash - *nearest);
    measure.FlashTimes.push_back(flash);
  }
  return measure;
}

struct TSyncInput {
  const char* Name;
  const char* File;
  std::vector<ClipSpec> Recordings;  // one, or several joined end to end
};

void PrintTo(const TSyncInput& AInput, std::ostream* AOut) { *AOut << AInput.Name; }

// The clock 2^33 ticks of 90 kHz wrap around at (seconds).
constexpr double kClockWrap = 8589934592.0 / 90000;

std::vector<TSyncInput> SyncInputs() {
  auto joined = [](std::initializer_list<double> AClocks) {
    std::vector<ClipSpec> parts;
    for (const double clock : AClocks) parts.push_back(FlashRecording("aac", clock));
    return parts;
  };
  ClipSpec aacDropOuts = testing_support::FlashAndBeepClip("matroska", "libx264", "aac", 16);
  aacDropOuts.Audio[0].DropEvery = 40;
  ClipSpec mp2DropOuts = FlashRecording("mp2", 0, 16);
  mp2DropOuts.Audio[0].DropEvery = 40;
  return {
      {"JoinedFiveTimesGoingBack", "back.ts", joined({0, 0, 0, 0, 0, 0})},
      {"JoinedFiveTimesGoingForward", "forward.ts", joined({0, 100, 200, 300, 400, 500})},
      {"AacDropOuts", "aacdrops.mkv", {aacDropOuts}},
      {"Mp2DropOuts", "mp2drops.ts", {mp2DropOuts}},
      // The second recording's clock (on the pictures' grid) wraps around 2.3 s in.
      {"JoinedIntoAClockWrap", "wrap.ts",
       {FlashRecording("aac", 0), FlashRecording("aac", std::floor((kClockWrap - 2.3) * 25) / 25, 6)}},
  };
}

class SoundOffsetConversionsTest : public TimelineConversionsTest, public ::testing::WithParamInterface<TSyncInput> {};

// AVI, MP4, WMV, MPEG-PS and MKV outputs of a flash-and-beep recording that is joined end to end five
// times (its clock going back or on at each join, or wrapping around), or whose AAC or MP2 sound lost
// every 40th packet: the sound's offset to the pictures at the end lies within one output frame of its
// offset at the start.
TEST_P(SoundOffsetConversionsTest, SoundKeepsItsOffsetToThePicturesToTheEnd) {
  const TSyncInput& sync = GetParam();
  const std::string input = sync.Recordings.size() == 1
                                ? testing_support::MakeClipOrFail(Media, sync.File, sync.Recordings.front())
                                : testing_support::MakeJoinedClipOrFail(Media, sync.File, sync.Recordings);
  ASSERT_FALSE(input.empty());
  double seconds = 0;
  for (const ClipSpec& recording : sync.Recordings) seconds += recording.Duration;
  const std::vector<int> codes = {100, 303, 1300, 400, 1000};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  CheckEachOutput(codes, [&](const std::string& AOutput) {
    ProbeResult out;
    const TSyncMeasure measured = MeasureFlashesAndBeeps(AOutput, out);
    ASSERT_TRUE(out.Ok) << out.Error;
    std::ostringstream pairs;
    for (std::size_t i = 0; i < measured.Offsets.size(); ++i)
      pairs << " " << std::lround(measured.Offsets[i] * 1000) << "@" << measured.FlashTimes[i];
    SCOPED_TRACE("offsets in ms (@ the flash's second):" + pairs.str());
    // A flash every 2 s; a constant-rate output may drop a flash's picture now and then.
    ASSERT_GE(measured.Offsets.size(), static_cast<std::size_t>(seconds / 2 * 0.75)) << out.Describe();
    EXPECT_GT(measured.FlashTimes.back(), seconds - 4.5) << out.Describe();
    EXPECT_NEAR(measured.Offsets.back(), measured.Offsets.front(), measured.Frame) << out.Describe();
  });
}

INSTANTIATE_TEST_SUITE_P(FlashAndBeep, SoundOffsetConversionsTest, ::testing::ValuesIn(SyncInputs()),
                         [](const ::testing::TestParamInfo<TSyncInput>& AInfo) { return AInfo.param.Name; });

// ---- sound whose stamps lie off its samples -----------------------------------------------------------
//
// Captures stamp their sound by the wall clock and muxers round stamps: the stamps lie a few milliseconds
// either side of where the samples go, or drift slowly from them. Such sound is no drop-out: it goes on
// sample by sample in every output, a drifting clock followed by stretching or squeezing the sound a
// little at a time.

// The breaks in the sound of a decoded output as a listener meets them: runs of 3 ms or more quieter than
// -30 dB inside the sound (from its first loud sample to its last frame: a WMA encoder's last one holds
// the tone's decay and a blip after it), and gaps or overlaps of 3 ms or more between its frames' times;
// with its samples' length and the span of its frames' times (seconds).
struct TSoundBreaks {
  int Silences = 0;
  double Silent = 0;     // seconds of them in all
  double FirstAt = -1;   // seconds of the output's sound where the first one lies
  double Samples = 0;
  double Span = 0;
};

TSoundBreaks BreaksOf(const std::string& APath, ProbeResult& AOut) {
  constexpr double kQuiet = 0.0316;  // -30 dB
  constexpr double kLeast = 0.003;
  TSoundBreaks breaks;
  int soundIndex = -1, rate = 0;
  std::int64_t at = 0, quietFrom = -1;
  bool loud = false;
  std::vector<double> samples, lengths;
  std::vector<std::pair<std::int64_t, std::int64_t>> quiet;  // runs of quiet samples: first, end
  AOut = testing_support::ProbeFile(APath, true, [&](int AStream, const AVFrame* AFrame) {
    if (AFrame->nb_samples <= 0 || AFrame->sample_rate <= 0) return;
    if (soundIndex < 0) soundIndex = AStream;
    if (AStream != soundIndex || !FirstChannel(AFrame, samples)) return;
    rate = AFrame->sample_rate;
    lengths.push_back(static_cast<double>(AFrame->nb_samples) / rate);
    for (const double v : samples) {
      if (std::fabs(v) >= kQuiet) {
        if (loud && quietFrom >= 0 && static_cast<double>(at - quietFrom) / rate >= kLeast) quiet.emplace_back(quietFrom, at);
        loud = true;
        quietFrom = -1;
      } else if (quietFrom < 0) {
        quietFrom = at;
      }
      ++at;
    }
  });
  const ProbedStream* sound = AOut.First(AVMEDIA_TYPE_AUDIO);
  if (sound == nullptr || rate <= 0) return breaks;
  breaks.Samples = static_cast<double>(at) / rate;
  const auto lastFrame = at - static_cast<std::int64_t>(std::llround(lengths.back() * rate));
  for (const auto& [from, to] : quiet) {
    if (to > lastFrame) break;
    if (breaks.Silences++ == 0) breaks.FirstAt = static_cast<double>(from) / rate;
    breaks.Silent += static_cast<double>(to - from) / rate;
  }
  double first = std::numeric_limits<double>::quiet_NaN(), reached = first;
  for (std::size_t i = 0; i < lengths.size() && i < sound->FrameTimes.size(); ++i) {
    const double stamp = sound->FrameTimes[i];
    if (std::isnan(stamp)) continue;
    if (std::isnan(first)) first = stamp;
    if (!std::isnan(reached) && std::fabs(stamp - reached) >= kLeast) {
      if (breaks.Silences++ == 0) breaks.FirstAt = reached - first;
      breaks.Silent += std::fabs(stamp - reached);
    }
    reached = stamp + lengths[i];
  }
  if (!std::isnan(first)) breaks.Span = reached - first;
  return breaks;
}

struct TStampedSound {
  const char* Name;
  const char* File;
  ClipSpec Recording;
};

void PrintTo(const TStampedSound& AInput, std::ostream* AOut) { *AOut << AInput.Name; }

// A capture in Matroska, as its stamps go (160x120 H.264, a steady tone in AAC at 48 kHz), ASeconds long.
ClipSpec CaptureWithStamps(double ASeconds, double AJitter, int ALateEvery, double APace) {
  ClipSpec spec = testing_support::Mp4Clip();
  spec.Format = "matroska";
  spec.Duration = ASeconds;
  testing_support::AudioTrackSpec& sound = spec.Audio[0];
  sound.SampleRate = 48000;
  sound.StampJitter = AJitter;
  sound.LateEvery = ALateEvery;
  sound.LateBy = ALateEvery > 0 ? 0.015 : 0;
  sound.StampPace = APace;
  return spec;
}

std::vector<TStampedSound> StampedSounds() {
  return {
      {"JitteringTwelveMilliseconds", "jitter.mkv", CaptureWithStamps(20, 0.012, 0, 1)},
      {"OneStampInTenLate", "late.mkv", CaptureWithStamps(20, 0, 10, 1)},
      {"WebcamOverThreeMinutes", "webcam.mkv", CaptureWithStamps(180, 0.015, 0, 1)},
      {"ClockATenthOfAPercentFast", "fast.mkv", CaptureWithStamps(40, 0, 0, 1.001)},
  };
}

class StampedSoundConversionsTest : public TimelineConversionsTest, public ::testing::WithParamInterface<TStampedSound> {};

// MP4, AVI, WMV, MKV and MPEG-PS outputs of a capture whose sound stamps jitter or drift from its
// samples: no silence put in and no gap or cut between the frames anywhere inside the sound, and the
// sound lasts as long as its stamps span (the samples, each kept; a fast clock's stretched to its
// stamps).
TEST_P(StampedSoundConversionsTest, SoundGoesOnSampleBySample) {
  const TStampedSound& stamped = GetParam();
  const std::string input = testing_support::MakeClipOrFail(Media, stamped.File, stamped.Recording);
  ASSERT_FALSE(input.empty());
  ProbeResult in;
  const TSoundBreaks source = BreaksOf(input, in);
  ASSERT_GT(source.Span, stamped.Recording.Duration - 0.1) << in.Describe();
  const std::vector<int> codes = {303, 100, 1300, 1000, 400};
  ASSERT_NO_FATAL_FAILURE(ConvertUnder(codes, input));
  CheckEachOutput(codes, [&](const std::string& AOutput) {
    ProbeResult out;
    const TSoundBreaks sound = BreaksOf(AOutput, out);
    ASSERT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(sound.Silences, 0) << sound.Silent << " s of silence, gaps and cuts, the first at " << sound.FirstAt
                                 << " s; " << out.Describe();
    // To within two of the output encoder's frames (its priming, the last one filled up).
    EXPECT_NEAR(sound.Samples, source.Span, 0.06) << out.Describe();
  });
}

INSTANTIATE_TEST_SUITE_P(Captures, StampedSoundConversionsTest, ::testing::ValuesIn(StampedSounds()),
                         [](const ::testing::TestParamInfo<TStampedSound>& AInfo) { return AInfo.param.Name; });

}  // namespace

