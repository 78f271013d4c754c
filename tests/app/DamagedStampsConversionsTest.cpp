// Files whose time stamps are damaged, as a weak reception, a failing disk or a broken muxer leaves them,
// converted through the main window's own path (the format chosen in the category menu and the format
// combo, the file added, the batch started from the rows): every conversion ends, and its output lasts
// about as long as the input's content, whatever the stamps claim. The stamps of a small clip are edited
// in the written file, or given to the muxer damaged; its pictures and sound stay whole.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using testing_support::ClipSpec;
using testing_support::ProbeResult;

constexpr double kClipSeconds = 6;
// Seconds an output may lie off the length its content makes.
constexpr double kLeeway = 2.5;
// Seconds the streams of an output may begin after it, or end apart: a frame or two of either.
constexpr double kInStep = 0.5;
// The outputs: H.264 and AAC in MP4, and MP3.
constexpr int kMp4 = 303, kMp3 = 2600;
// An output larger than this has run away (MP4, MP3): the clip at its presets' bit rates makes about a
// fifth of it.
constexpr std::int64_t kRunawayBytes[] = {4 << 20, 1 << 20};
// A conversion still running after this has run away: each takes about a second on its own.
constexpr int kRunawayMilliseconds = 90000;

// The clip whose stamps are edited: 6 s of 160x120 H.264 (B-frames as x264 writes them) and AAC.
ClipSpec CleanClip(const std::string& AFormat) {
  ClipSpec spec = testing_support::Mp4Clip();
  spec.Format = AFormat;
  spec.Duration = kClipSeconds;
  // Matroska: a cluster a second, so that there is one to damage amid the file.
  if (AFormat == "matroska") spec.FormatOptions = {{"cluster_time_limit", "1000"}};
  return spec;
}

// The PIDs FFmpeg's transport stream muxer gives the pictures and the sound.
constexpr int kPicturesPid = 0x100, kSoundPid = 0x101;
constexpr std::int64_t kTicks = 90000;  // of a transport stream's clock, a second

struct TDamage {
  const char* Name;
  const char* Format;
  const char* Extension;
  // The edit of the written file's stamps; nullptr: none (the muxer wrote them damaged, Damage).
  std::function<bool(const std::string& APath, std::string* AError)> Edit;
  // What differs from CleanClip: other encoders, stamps the muxer is given damaged (which it writes in
  // their order, a stream far from the others all before or after them); nullptr: nothing.
  std::function<void(ClipSpec& AClip)> Damage = nullptr;
  // The sound's stamps are damaged, not its samples: each output holds all of the clip's sound, with no
  // silence put in (kMostQuietInside) and no sample left out (about the clip's length, kSoundLeeway).
  bool WholeSound = false;
};

// Seconds of quiet an output's sound may hold inside it (the clip's tone has none), and seconds its
// length may lie off the clip's where the whole sound is kept.
constexpr double kMostQuietInside = 0.05;
constexpr double kSoundLeeway = 0.3;
// Below -30 dB of full scale: quiet.
constexpr double kQuiet = 0.0316;

void PrintTo(const TDamage& ADamage, std::ostream* AOut) { *AOut << ADamage.Name; }

// Random stamps, seeded, in 1 of 20 packets: their presentation and decoding times each anywhere in the
// 33 bits of a transport stream's clock.
bool RandomTransportStreamStamps(const std::string& APath, std::string* AError) {
  std::mt19937_64 random(7);
  return testing_support::EditTransportStreamStamps(
      APath,
      [&](int, int, std::int64_t& APts, std::int64_t& ADts) {
        if (random() % 20 != 0) return false;
        APts = static_cast<std::int64_t>(random() >> 31);
        if (ADts >= 0) ADts = static_cast<std::int64_t>(random() >> 31);
        return true;
      },
      AError);
}

// Every stamp of the sound ASeconds on (modulo the 33 bits of the clock).
bool ShiftTransportStreamSound(const std::string& APath, std::int64_t ASeconds, std::string* AError) {
  return testing_support::EditTransportStreamStamps(
      APath,
      [&](int APid, int, std::int64_t& APts, std::int64_t& ADts) {
        if (APid != kSoundPid) return false;
        APts += ASeconds * kTicks;
        if (ADts >= 0) ADts += ASeconds * kTicks;
        return true;
      },
      AError);
}

bool RandomFlvStamps(const std::string& APath, std::string* AError) {
  std::mt19937 random(5);
  return testing_support::EditFlvStamps(
      APath, [&](bool, std::uint32_t ATime) { return random() % 20 == 0 ? static_cast<std::uint32_t>(random()) : ATime; },
      AError);
}

// From 2 s on, every tag stamped ABy milliseconds on (modulo 2^32: a step back below 0 wraps).
bool StepFlvStamps(const std::string& APath, std::uint32_t ABy, std::string* AError) {
  return testing_support::EditFlvStamps(
      APath, [&](bool, std::uint32_t ATime) { return ATime >= 2000 ? ATime + ABy : ATime; }, AError);
}

// An MPEG-PS of APictures (an encoder) and MP2 whose pictures, or sound (AVideo false), the muxer is given
// ASeconds late for the whole file, every packet of the stream: the muxer, which writes the packets by
// their stamps, writes that stream wholly after the other.
std::function<void(ClipSpec&)> ProgramStreamOneStreamLate(const char* APictures, bool AVideo, double ASeconds) {
  return [=](ClipSpec& AClip) {
    AClip.Video.Codec = APictures;
    AClip.Audio[0].Codec = "mp2";
    AClip.Jump.At = 0;
    AClip.Jump.By = ASeconds;
    AClip.Jump.Video = AVideo;
    AClip.Jump.Audio = !AVideo;
    AClip.Jump.WholeStreams = true;
  };
}

// The samples of priming an AAC encoder puts before the sound, which an MP4's edit list leaves out.
constexpr std::int64_t kAacPriming = 1024;

// Seconds: 2^32 ticks of the 90 kHz clock, as one flipped bit of a broken muxer's clock moves a stream.
constexpr double kBit32Seconds = 4294967296.0 / kTicks;

// The clock stepping back 1.5 s at every second of the clip (from its first stamp), in both streams: a
// PES decoded ASecond into the clip is stamped 1.5 x ASecond earlier, so that the stamps soon wrap below
// 0 to the top of the clock's 33 bits.
struct TSteppingBack {
  std::int64_t First = -1;
  bool operator()(std::int64_t& APts, std::int64_t& ADts) {
    const std::int64_t decoded = ADts >= 0 ? ADts : APts;
    if (First < 0) First = decoded;
    const std::int64_t steps = decoded > First ? (decoded - First) / kTicks : 0;
    APts -= steps * kTicks * 3 / 2;
    if (ADts >= 0) ADts -= steps * kTicks * 3 / 2;
    return steps > 0;
  }
};

// The stamps of the middle third of the clip (both streams, by the decoding time) ASeconds earlier,
// as a broken recorder stamps a part of a recording; the clip's clock starts at AStart seconds.
bool MoveTransportStreamMiddleThird(const std::string& APath, std::int64_t AStart, std::int64_t ASeconds,
                                    std::string* AError) {
  std::int64_t first = -1, last = -1;
  auto decodedAt = [](std::int64_t APts, std::int64_t ADts) { return ADts >= 0 ? ADts : APts; };
  // A first pass finds the span of the stamps (it edits nothing, so it "fails").
  testing_support::EditTransportStreamStamps(APath, [&](int, int, std::int64_t& APts, std::int64_t& ADts) {
    const std::int64_t at = decodedAt(APts, ADts);
    if (first < 0 || at < first) first = at;
    last = std::max(last, at);
    return false;
  });
  const std::int64_t third = (last - first) / 3;
  return testing_support::EditTransportStreamStamps(
      APath,
      [&](int, int, std::int64_t& APts, std::int64_t& ADts) {
        const std::int64_t at = decodedAt(APts, ADts);
        const std::int64_t by = (AStart - (at >= first + third && at < first + 2 * third ? ASeconds : 0)) * kTicks;
        APts += by;
        if (ADts >= 0) ADts += by;
        return true;
      },
      AError);
}

const TDamage kDamages[] = {
    // One bit of one picture's decoding time (DTS + 2^32, the 31st PES of the pictures), as a random
    // byte flip hit it.
    {"TsOneBitOfADts", "mpegts", ".ts",
     [](const std::string& APath, std::string* AError) {
       return testing_support::EditTransportStreamStamps(
           APath,
           [](int APid, int APes, std::int64_t&, std::int64_t& ADts) {
             if (APid != kPicturesPid || APes != 31 || ADts < 0) return false;
             ADts += std::int64_t{1} << 32;
             return true;
           },
           AError);
     }},
    // The sound stamped 50,000 s after the pictures, for the whole file.
    {"TsSoundFarAfterThePictures", "mpegts", ".ts",
     [](const std::string& APath, std::string* AError) { return ShiftTransportStreamSound(APath, 50000, AError); }},
    // The sound stamped 3 s before the pictures, which start 1.4 s into the clock: across the wrap of
    // its 33 bits.
    {"TsSoundBackAcrossTheWrap", "mpegts", ".ts",
     [](const std::string& APath, std::string* AError) { return ShiftTransportStreamSound(APath, -3, AError); }},
    {"TsRandomStamps", "mpegts", ".ts", RandomTransportStreamStamps},
    // The time stamp of the third cluster (of about a second each) 2^50 ms on.
    {"MkvClusterFarOn", "matroska", ".mkv",
     [](const std::string& APath, std::string* AError) {
       return testing_support::ShiftMatroskaCluster(APath, 3, std::int64_t{1} << 50, AError);
     }},
    // The third cluster an hour on: within what a stamp may step by, but past the header's length, and
    // nothing read beside it bears it out (the sound and the pictures of the cluster moved alike).
    {"MkvClusterAnHourOn", "matroska", ".mkv",
     [](const std::string& APath, std::string* AError) {
       return testing_support::ShiftMatroskaCluster(APath, 3, 3600 * 1000, AError);
     }},
    {"FlvJumpToFFFF0000", "flv", ".flv",
     [](const std::string& APath, std::string* AError) { return StepFlvStamps(APath, 0xFFFF0000u - 2000u, AError); }},
    {"FlvBackBelowZero", "flv", ".flv",
     [](const std::string& APath, std::string* AError) { return StepFlvStamps(APath, 0u - 5000u, AError); }},
    {"FlvRandomStamps", "flv", ".flv", RandomFlvStamps},
    // MPEG-PS, MPEG-2 or H.264 pictures with MP2: the sound 50,000 s after or before the pictures, or the
    // pictures 2^32 ticks on, for the whole file.
    {"PsMpeg2SoundFarAfterThePictures", "mpeg", ".mpg", nullptr, ProgramStreamOneStreamLate("mpeg2video", false, 50000)},
    {"PsH264SoundFarAfterThePictures", "mpeg", ".mpg", nullptr, ProgramStreamOneStreamLate("libx264", false, 50000)},
    {"PsMpeg2SoundFarBeforeThePictures", "mpeg", ".mpg", nullptr, ProgramStreamOneStreamLate("mpeg2video", true, 50000)},
    {"PsH264SoundFarBeforeThePictures", "mpeg", ".mpg", nullptr, ProgramStreamOneStreamLate("libx264", true, 50000)},
    {"PsMpeg2PicturesMovedBy2To32Ticks", "mpeg", ".mpg", nullptr,
     ProgramStreamOneStreamLate("mpeg2video", true, kBit32Seconds)},
    {"PsH264PicturesMovedBy2To32Ticks", "mpeg", ".mpg", nullptr, ProgramStreamOneStreamLate("libx264", true, kBit32Seconds)},
    // The pictures stamped 14 s late, written after the sound: they begin 8 s after the sound's end, a
    // step no jump is made of, while the gap before them is longer than the file holds (its sound and
    // its pictures, 6 s each): the gap is closed, and the pictures keep their pace after it.
    {"PsMpeg2PicturesSoonAfterTheSoundsEnd", "mpeg", ".mpg", nullptr, ProgramStreamOneStreamLate("mpeg2video", true, 14)},
    {"PsH264PicturesSoonAfterTheSoundsEnd", "mpeg", ".mpg", nullptr, ProgramStreamOneStreamLate("libx264", true, 14)},
    // The clock stepping back 1.5 s every second: an MPEG-TS of H.264 and AAC, an MPEG-PS of MPEG-2 and MP2.
    {"TsSteppingBackEverySecond", "mpegts", ".ts",
     [](const std::string& APath, std::string* AError) {
       TSteppingBack step;
       return testing_support::EditTransportStreamStamps(
           APath, [&](int, int, std::int64_t& APts, std::int64_t& ADts) { return step(APts, ADts); }, AError);
     }},
    // MP4: the pictures' edit list starting at media time 0x7FFFFFFF, far past the track's own media (its
    // sample table holds every picture); and, beside it, the sound's edit list as the encoder wrote it
    // (the AAC priming left out), which stays as it is.
    {"Mp4PicturesEditListFarPastTheTrack", "mp4", ".mp4",
     [](const std::string& APath, std::string* AError) {
       return testing_support::SetMp4EditListStart(APath, "vide", 0x7FFFFFFF, nullptr, AError);
     }},
    {"Mp4SoundEditListAsWritten", "mp4", ".mp4",
     [](const std::string& APath, std::string* AError) {
       std::int64_t priming = 0;
       if (!testing_support::SetMp4EditListStart(APath, "soun", kAacPriming, &priming, AError)) return false;
       if (priming != kAacPriming) *AError = "the sound's edit list starts at " + std::to_string(priming);
       return priming == kAacPriming;
     }},
    // Ogg, Theora and Vorbis: the pictures stamped 1.9e14 s on (past what microseconds hold), for the
    // whole file; the muxer writes them after seconds of the sound. They are placed beside the sound, in
    // step with it: the output lasts the clip's length.
    {"OggPicturesFarOn", "ogg", ".ogg", nullptr,
     [](ClipSpec& AClip) {
       AClip.Video.Codec = "libtheora";
       AClip.Audio[0].Codec = "libvorbis";
       AClip.Jump.At = 0;
       AClip.Jump.By = 1.9e14;
       AClip.Jump.Video = true;
       AClip.Jump.Audio = false;
     }},
    {"PsSteppingBackEverySecond", "mpeg", ".mpg",
     [](const std::string& APath, std::string* AError) {
       TSteppingBack step;
       return testing_support::EditProgramStreamStamps(
           APath, [&](bool, int, std::int64_t& APts, std::int64_t& ADts) { return step(APts, ADts); }, AError);
     },
     [](ClipSpec& AClip) {
       AClip.Video.Codec = "mpeg2video";
       AClip.Audio[0].Codec = "mp2";
     }},
    // The sound stream header's rate field all ones: the sound's time base a few billionths of a second
    // for its 1024 samples' tick, so that its stamps stand still while its samples run 6 s.
    {"AviSoundRateFieldAllOnes", "avi", ".avi",
     [](const std::string& APath, std::string* AError) {
       return testing_support::SetAviStreamHeaderField(APath, "auds", testing_support::kAviRateField, 0xFFFFFFFFu,
                                                       AError);
     },
     nullptr, true},
    // Every second cluster 3 s back, where the clock holds that much: clusters of a second (a key frame
    // a second), longer than the sound a conversion looks ahead.
    {"MkvEverySecondClusterBack3s", "matroska", ".mkv",
     [](const std::string& APath, std::string* AError) {
       return testing_support::EditMatroskaClusters(
           APath,
           [](int ACluster, std::uint64_t& ATime) {
             if (ACluster % 2 != 0 || ATime < 3000) return false;
             ATime -= 3000;
             return true;
           },
           AError);
     },
     [](ClipSpec& AClip) { AClip.Video.GopSize = 25; }, true},
    // The middle third of the clip stamped 5 s earlier, its clock starting at 10 s.
    {"TsMiddleThird5sEarly", "mpegts", ".ts",
     [](const std::string& APath, std::string* AError) { return MoveTransportStreamMiddleThird(APath, 10, 5, AError); },
     nullptr, true},
};

std::int64_t FileBytes(const std::string& APath) {
  struct stat info {};
  return ::stat(APath.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

// Seconds of a list row's "hh:mm:ss"; -1 for another text.
int ListedSeconds(const std::string& AText) {
  int hours = 0, minutes = 0, seconds = 0;
  if (AText.size() != 8 || std::sscanf(AText.c_str(), "%d:%d:%d", &hours, &minutes, &seconds) != 3) return -1;
  return hours * 3600 + minutes * 60 + seconds;
}

class DamagedStampsConversionsTest : public TBatchWindowTest, public ::testing::WithParamInterface<TDamage> {
protected:
  // Seconds: the length the player told at its last open, as the window logs it ("duration: 6.02,
  // frame size: ..."); -1 before any.
  double PlayerLength() {
    double seconds = -1;
    for (const std::string& line : Main().mmoLog.Lines()) std::sscanf(line.c_str(), "duration: %lf,", &seconds);
    return seconds;
  }
};

// The damaged file converts to MP4 and to MP3 and each conversion ends: each output lasts about the
// clip's 6 s (every stream of it, decoded), its pictures and its sound in step (each begins with the
// output and they end together: the pictures at their own pace). A conversion whose output grows past a
// bound, or that runs on past a bounded wait, is stopped and fails the test.
TEST_P(DamagedStampsConversionsTest, ConvertsToAboutTheClipsLength) {
  const TDamage& damage = GetParam();
  const std::vector<int> codes = {kMp4, kMp3};
  ClipSpec clip = CleanClip(damage.Format);
  if (damage.Damage) damage.Damage(clip);
  const std::string input = testing_support::MakeClipOrFail(Media, std::string(damage.Name) + damage.Extension, clip);
  ASSERT_FALSE(input.empty());
  std::string error;
  if (damage.Edit) {
    ASSERT_TRUE(damage.Edit(input, &error)) << error;
  }
  Start();
  for (const int code : codes) {
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), code));
    Dialogs.AnswerOpenFiles({input});
    Main().btnAdd.Click();
  }
  for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  ASSERT_EQ(Main().lvFiles.Count(), static_cast<int>(codes.size()));
  // The length the list and the player (opened on the added file) tell: about the clip's, not the
  // span of the damaged stamps.
  for (int row = 0; row < Main().lvFiles.Count(); ++row)
    EXPECT_NEAR(ListedSeconds(Cell(row, file_row::siDuration)), kClipSeconds, kLeeway)
        << "the row's length reads " << Cell(row, file_row::siDuration);
  double played = -1;
  EXPECT_TRUE(testing_support::ServeMainThreadUntil([&] { return (played = PlayerLength()) >= 0; }, 20000))
      << "the player told no length";
  if (played >= 0) EXPECT_NEAR(played, kClipSeconds, kLeeway) << "the player's length";

  // The batch, both at once, watched for a runaway.
  Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
  Main().bsSkinComboBox7.SetItemIndex(3);
  Main().lvFiles.SetItemIndex(-1);
  Dialogs.ClearLog();
  Main().bsSkinButton2.Click();
  std::string runaway;
  const bool ended = testing_support::ServeMainThreadUntil(
      [&] {
        if (Main().Quellin->Terminated() && Main().btnClear.Enabled()) return true;
        for (std::size_t row = 0; row < codes.size(); ++row)
          if (FileBytes(OutputOf(static_cast<int>(row))) > kRunawayBytes[row]) {
            runaway = "under preset " + std::to_string(codes[row]) + " the output passed " +
                      std::to_string(kRunawayBytes[row]) + " bytes";
            return true;
          }
        return false;
      },
      kRunawayMilliseconds);
  if (!ended || !runaway.empty()) {
    ADD_FAILURE() << (runaway.empty() ? "the batch still ran after " + std::to_string(kRunawayMilliseconds) + " ms"
                                      : runaway);
    // Stopped; a conversion that does not even stop (a fill that never looks at the stop) ends the test
    // process, rather than the test waiting for it.
    Main().Quellin->Stop(false);
    if (!WaitForRunEnd(30000)) {
      std::fprintf(stdout, "a runaway conversion did not stop: the test process ends\n");
      std::fflush(stdout);
      std::_Exit(1);
    }
    return;
  }
  for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;

  for (std::size_t row = 0; row < codes.size(); ++row) {
    const std::string output = OutputOf(static_cast<int>(row));
    SCOPED_TRACE("preset " + std::to_string(codes[row]) + ", " + output);
    EXPECT_EQ(Cell(static_cast<int>(row), file_row::siProgress), "100%");
    const ProbeResult out = testing_support::ProbeFile(output);
    ASSERT_TRUE(out.Ok) << out.Error;
    EXPECT_GE(out.Duration, kClipSeconds - kLeeway) << out.Describe();
    EXPECT_LE(out.Duration, kClipSeconds + kLeeway) << out.Describe();
    const double start = std::max(out.StartTime, 0.0);
    double earliestEnd = std::numeric_limits<double>::infinity(), latestEnd = -earliestEnd;
    for (const testing_support::ProbedStream& stream : out.Streams) {
      const double end = stream.EndTime() - start;
      EXPECT_GE(end, kClipSeconds - kLeeway) << out.Describe();
      EXPECT_LE(end, kClipSeconds + kLeeway) << out.Describe();
      EXPECT_LE(stream.StartTime - start, kInStep) << out.Describe();
      earliestEnd = std::min(earliestEnd, end);
      latestEnd = std::max(latestEnd, end);
    }
    EXPECT_LE(latestEnd - earliestEnd, kInStep) << out.Describe();
    if (damage.WholeSound) {
      const testing_support::ProbedStream* sound = out.First(AVMEDIA_TYPE_AUDIO);
      ASSERT_NE(sound, nullptr) << out.Describe();
      EXPECT_NEAR(sound->EndTime() - std::max(out.StartTime, 0.0), kClipSeconds, kSoundLeeway) << out.Describe();
      EXPECT_LE(testing_support::LongestQuietInside(output, kQuiet), kMostQuietInside);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, DamagedStampsConversionsTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<TDamage>& AInfo) { return AInfo.param.Name; });

}  // namespace
