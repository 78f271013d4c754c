// A seek to a place past the pictures' end, in files shaped as an encoder and muxer leave them by
// default: a key frame every 10 s, B-frames, the sound minutes longer than the pictures, and the
// encoder's last pictures (with their last key frame) written late, at the file's end after all the
// sound, or in time order; also pictures whose last stretch, from their last key frame on, is larger
// than the player's read-ahead (15 MB), beside a minute of sound or an hour of sound in small packets.
// In every container the panel plays, sought while playing and while paused, the sound plays on from
// the place at once (the position with it), and the panel shows the pictures' last picture, decoded
// whole: no picture decoded without its references (it reads another number, and the decoder reports
// it), none from before the last key frame after it, and no error is logged for files that have none.
//
// Judged by the frame number on the screen, the player's record of what it showed, the run of the
// sound's clock against the wall clock from the place on, and the process's log; every wait is bounded
// by the event it waits for, with room for a busy machine.
#include <mutex>
#include <optional>
#include <thread>

#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;
using testing_support::TempDir;

namespace {

struct PastPicturesCase {
  const char* Name;
  const char* Format;       // muxer
  const char* File;
  const char* Video;        // encoder
  const char* Audio;        // encoder
  int SampleRate;
  double Pictures;          // seconds of pictures from 0 (25 a second)
  double KeyEvery;          // seconds between key frames
  int BFrames;              // B-frames in a row at most
  double WrittenLastFrom;   // pictures from this time on at the file's end; < 0: in time order
  double Place;             // the seek's place
  double Sound = 60;        // seconds of mono sound from 0
  int Width = 160, Height = 120;
  std::int64_t BitRate = 0; // of the pictures, with noise in them (0: the encoder's default, no noise)
  // Each picture's decoding is held up this long (0: not), as large pictures decode on a busy machine:
  // slower than they are read.
  int SlowDecodingMs = 0;
  std::int64_t SoundBitRate = 0;  // 0: the encoder's default
};

void PrintTo(const PastPicturesCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// 60 s of low-rate mono sound under 11 s of pictures (5 s for the short clip): key frames at 0 and 10 s
// (0, 2, 4 s), their last ones written late as the command line's x264 leaves them, from 9.6 s (3.6 s) on.
const PastPicturesCase kCases[] = {
    {"LateMkv", "matroska", "late.mkv", "libx264", "pcm_s16le", 8000, 11, 10, 2, 9.6, 40},
    {"FiveMkv", "matroska", "five.mkv", "libx264", "pcm_s16le", 8000, 5, 2, 2, 3.6, 40},
    {"FiveMkvJustPast", "matroska", "five.mkv", "libx264", "pcm_s16le", 8000, 5, 2, 2, 3.6, 5.03},
    {"LateAvi", "avi", "late.avi", "libx264", "libmp3lame", 22050, 11, 10, 2, 9.6, 40},
    {"LateMpg", "mpeg", "late.mpg", "mpeg2video", "mp2", 32000, 11, 10, 2, 9.6, 40},
    {"LateMp4", "mp4", "late.mp4", "libx264", "libmp3lame", 22050, 11, 10, 2, 9.6, 40},
    {"LateMov", "mov", "late.mov", "libx264", "pcm_s16le", 8000, 11, 10, 2, 9.6, 40},
    {"LateTs", "mpegts", "late.ts", "libx264", "mp2", 32000, 11, 10, 2, 9.6, 40},
    {"Mkv", "matroska", "inorder.mkv", "libx264", "pcm_s16le", 8000, 11, 10, 2, -1, 40},
    {"Avi", "avi", "inorder.avi", "libx264", "libmp3lame", 22050, 11, 10, 2, -1, 40},
    {"Mpg", "mpeg", "inorder.mpg", "mpeg2video", "mp2", 32000, 11, 10, 2, -1, 40},
    {"Mp4", "mp4", "inorder.mp4", "libx264", "libmp3lame", 22050, 11, 10, 2, -1, 40},
    {"Flv", "flv", "inorder.flv", "libx264", "libmp3lame", 22050, 11, 10, 2, -1, 40},
    {"Ts", "mpegts", "inorder.ts", "libx264", "mp2", 32000, 11, 10, 2, -1, 40},
    {"Wmv", "asf", "inorder.wmv", "wmv2", "wmav2", 22050, 11, 10, 0, -1, 40},
    // One key frame, the first (screen recordings, short clips): the search for it steps back to the
    // start, which a transport stream's search by time passes (its first picture's decoding time lies
    // before the start time).
    {"OneKeyFrameTs", "mpegts", "onekey.ts", "libx264", "mp2", 44100, 10, 1000, 2, -1, 20, 40},
    {"OneKeyFrameMkv", "matroska", "onekey.mkv", "libx264", "aac", 44100, 10, 1000, 2, -1, 20, 40},
    // As FFmpeg's command line writes FLV by default: x264's last pictures written late, AAC sound.
    {"LateFlv", "flv", "late.flv", "libx264", "aac", 44100, 21, 10, 3, 19.4, 40},
    // The last stretch, from the key frame at 10 s, holds 10 s of 20 Mbit/s pictures: 25 MB, decoded
    // slower than they are read.
    {"BigMkv", "matroska", "big.mkv", "libx264", "aac", 48000, 20, 10, 2, 19.6, 40, 60, 640, 360, 20000000, 8},
    // The same beside an hour of AAC in packets of an eighth of a second, sought near its end.
    {"BigMkvHourOfAac", "matroska", "hour.mkv", "libx264", "aac", 8000, 20, 10, 2, 19.6, 3500, 3600, 640, 360,
     20000000, 8, 16000},
};

// Error lines of the process's log (FFmpeg's and the player's own) while the object lives.
class TErrorLines {
public:
  TErrorLines() {
    DefaultLogger()->SetTriggerEventInMainThread(false);
    DefaultLogger()->SetOnLog([this](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
      if (ALevel > llError || ALevel == llQuiet) return;
      std::lock_guard<std::mutex> guard(FLock);
      FLines += AText;
      if (FLines.empty() || FLines.back() != '\n') FLines += '\n';
    });
  }
  ~TErrorLines() { DefaultLogger()->SetOnLog(nullptr); }
  TErrorLines(const TErrorLines&) = delete;
  TErrorLines& operator=(const TErrorLines&) = delete;
  std::string Lines() {
    std::lock_guard<std::mutex> guard(FLock);
    return FLines;
  }

private:
  std::mutex FLock;
  std::string FLines;
};

class PlayerSeekPastThePicturesTest : public ::testing::TestWithParam<std::tuple<PastPicturesCase, bool>> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override {
    FPlayer.Stop(true);
    FSlowDecoding.reset();  // once no engine thread is left
  }

  // The sound's clock, in seconds from the file's start (as the place).
  double Sound() { return SoundFromStart(FPlayer); }

  TempDir FDir;
  std::optional<TSlowVideoDecoding> FSlowDecoding;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

ClipSpec ShapeOf(const PastPicturesCase& ACase) {
  ClipSpec spec = Spans(ACase.Format, ACase.Video, ACase.Audio, 0, ACase.Pictures, 0, ACase.Sound);
  spec.Video.GopSize = static_cast<int>(std::lround(ACase.KeyEvery * 25));
  spec.Video.MaxBFrames = ACase.BFrames;
  spec.Video.WrittenLastFrom = ACase.WrittenLastFrom;
  spec.Video.Width = ACase.Width;
  spec.Video.Height = ACase.Height;
  spec.Video.BitRate = ACase.BitRate;
  spec.Video.Noise = ACase.BitRate > 0;
  spec.Audio[0].SampleRate = ACase.SampleRate;
  spec.Audio[0].Channels = 1;
  spec.Audio[0].BitRate = ACase.SoundBitRate;
  return spec;
}

TEST_P(PlayerSeekPastThePicturesTest, ShowsTheLastPictureWhole) {
  const PastPicturesCase& shape = std::get<0>(GetParam());
  const bool paused = std::get<1>(GetParam());
  // ASF tells the pictures' span as the whole file's: a paused seek within it shows the key frame before
  // the place, as it lands (see README).
  if (paused && std::string(shape.Format) == "asf") GTEST_SKIP() << "ASF tells no span of its pictures of their own";
  const std::string file = testing_support::MakeClipOrFail(FDir, shape.File, ShapeOf(shape));
  ASSERT_FALSE(file.empty());
  const int last = static_cast<int>(std::lround(shape.Pictures * 25)) - 1;
  const int gop = static_cast<int>(std::lround(shape.KeyEvery * 25));
  const double lastKey = (last / gop) * gop * 0.04;
  if (shape.SlowDecodingMs > 0) {
    FSlowDecoding.emplace(std::chrono::milliseconds(shape.SlowDecodingMs));
    TSlowVideoDecoding::Enabled = true;
  }
  TErrorLines errors;
  double seekAt = 0;  // WallClock
  double playFrom = 0;  // WallClock when the sound is to play on from the place
  // The last picture comes once its stretch is read and decoded (25 MB of pictures take a busy machine
  // seconds, a small file a fraction of one); the sound does not wait for it.
  const auto kPictureWait = shape.BitRate > 0 ? 15000ms : 3000ms;
  if (paused) {
    ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, file));
    ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 0; }, 5000ms)) << ShownNumber(FPlayer);
    seekAt = WallClock();
    ASSERT_TRUE(WaitingSeekEnds(FPlayer, shape.Place, 20000ms)) << "the paused seek did not end";
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == last; }, kPictureWait))
        << "the panel shows picture " << ShownNumber(FPlayer) << " of " << last << " after a paused seek";
    EXPECT_NEAR(Sound(), shape.Place, 0.05) << "paused at the place";
    playFrom = WallClock();
    FPlayer.Resume();
  } else {
    ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
    ASSERT_TRUE(WaitUntil([&] { return Sound() >= 1.0 && ShownNumber(FPlayer) >= 0; }, 10000ms)) << Sound();
    seekAt = playFrom = WallClock();
    FPlayer.Seek(static_cast<std::int64_t>(std::llround(shape.Place * 1e6)), TSeekFlags{}, false);
  }
  // The sound's clock runs from the place as the device plays: by the time it is a second on, little more
  // than a second has passed (it does not stand at the place while the pictures are read; SDL's dummy
  // device runs a few per cent slow on a busy machine), and the position runs with it.
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= shape.Place + 1.0; }, 20000ms)) << "the sound's clock at " << Sound();
  const double stood = WallClock() - playFrom - (Sound() - shape.Place);
  EXPECT_LT(stood, 1.5) << "the sound stood at the place for " << stood << " s";
  EXPECT_LE(Sound(), shape.Place + 3.0);
  EXPECT_NEAR(static_cast<double>(FPlayer.CurrentPTS()) / 1e6, Sound(), 0.25) << "the position beside the sound";
  if (!paused) {
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == last; }, kPictureWait))
        << "the panel shows picture " << ShownNumber(FPlayer) << " of " << last << " after a seek";
  }
  // Playing on from the place, the last picture stays (nothing decoded later takes its place).
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= shape.Place + 1.5; }, 10000ms)) << "the sound's clock at " << Sound();
  EXPECT_EQ(ShownNumber(FPlayer), last) << "while the sound plays on from the place";
  EXPECT_EQ(errors.Lines(), "");
  // By the player's record, once the pictures of the place came up (pictures of the old place may still
  // come while the seek is carried out), nothing from before their last key frame came after them.
  bool placeShown = false;
  for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer)) {
    if (entry.At < seekAt) continue;
    if (placeShown) {
      EXPECT_GE(entry.PTS, lastKey - 0.001) << "a picture shown after the last one";
    }
    placeShown = placeShown || entry.PTS >= lastKey - 0.001;
  }
  EXPECT_TRUE(placeShown);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerSeekPastThePicturesTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<PastPicturesCase, bool>>& AInfo) {
                           return std::string(std::get<0>(AInfo.param).Name) +
                                  (std::get<1>(AInfo.param) ? "Paused" : "Playing");
                         });

}  // namespace
