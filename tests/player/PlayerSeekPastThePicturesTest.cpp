// A seek to a place past the pictures' end, in files shaped as an encoder and muxer leave them by
// default: a key frame every 10 s, B-frames, the sound minutes longer than the pictures, and the
// encoder's last pictures (with their last key frame) written late, at the file's end after all the
// sound, or in time order. In every container the panel plays, sought while playing and while paused,
// the panel shows the pictures' last picture, decoded whole: no picture decoded without its references
// (it reads another number, and the decoder reports it), none from before the last key frame after it,
// and no error is logged for files that have none.
//
// Judged by the frame number on the screen, the player's record of what it showed, the sound's clock
// and the process's log; every wait is bounded by the event it waits for, with room for a busy machine.
#include <mutex>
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
  void TearDown() override { FPlayer.Stop(true); }

  double Sound() { return SoundClock(FPlayer); }
  // A waiting seek, as the panel's paused seek waits, on a thread of its own so that a seek that never
  // ends cannot hold the test: whether it returned within ATimeout (else the player is stopped).
  bool WaitingSeekEnds(double ASeconds, std::chrono::milliseconds ATimeout) {
    std::atomic<bool> returned{false};
    std::thread seeker([&] {
      FPlayer.Seek(static_cast<std::int64_t>(std::llround(ASeconds * 1e6)), TSeekFlags{}, true);
      returned = true;
    });
    const bool ended = WaitUntil([&] { return returned.load(); }, ATimeout);
    if (!ended) FPlayer.Stop(true);
    seeker.join();
    return ended;
  }

  TempDir FDir;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

ClipSpec ShapeOf(const PastPicturesCase& ACase) {
  ClipSpec spec = Spans(ACase.Format, ACase.Video, ACase.Audio, 0, ACase.Pictures, 0, 60);
  spec.Video.GopSize = static_cast<int>(std::lround(ACase.KeyEvery * 25));
  spec.Video.MaxBFrames = ACase.BFrames;
  spec.Video.WrittenLastFrom = ACase.WrittenLastFrom;
  spec.Audio[0].SampleRate = ACase.SampleRate;
  spec.Audio[0].Channels = 1;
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
  TErrorLines errors;
  double seekAt = 0;  // WallClock
  if (paused) {
    ASSERT_TRUE(OpenPausedAndWait(FPlayer, FEvents, file));
    ASSERT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == 0; }, 5000ms)) << ShownNumber(FPlayer);
    seekAt = WallClock();
    ASSERT_TRUE(WaitingSeekEnds(shape.Place, 10000ms)) << "the paused seek did not end";
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == last; }, 3000ms))
        << "the panel shows picture " << ShownNumber(FPlayer) << " of " << last << " after a paused seek";
    FPlayer.Resume();
  } else {
    ASSERT_TRUE(FPlayer.Open(file, 0, false)) << FPlayer.LastErrMsg();
    ASSERT_TRUE(WaitUntil([&] { return Sound() >= 1.0 && ShownNumber(FPlayer) >= 0; }, 10000ms)) << Sound();
    seekAt = WallClock();
    FPlayer.Seek(static_cast<std::int64_t>(std::llround(shape.Place * 1e6)), TSeekFlags{}, false);
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber(FPlayer) == last; }, 3000ms))
        << "the panel shows picture " << ShownNumber(FPlayer) << " of " << last << " after a seek";
  }
  // Playing on from the place, the last picture stays (nothing decoded later takes its place).
  ASSERT_TRUE(WaitUntil([&] { return Sound() >= shape.Place + 1.5; }, 10000ms)) << "the sound's clock at " << Sound();
  EXPECT_LE(Sound(), shape.Place + 4.0);
  EXPECT_EQ(ShownNumber(FPlayer), last) << "while the sound plays on from the place";
  EXPECT_EQ(errors.Lines(), "");
  // By the player's record, once the pictures of the place came up (pictures of the old place may still
  // come while the seek is carried out), nothing from before their last key frame came after them.
  bool placeShown = false;
  for (const TShownPicture::TShownEntry& entry : ShownLog(FPlayer)) {
    if (entry.At < seekAt) continue;
    if (placeShown) EXPECT_GE(entry.PTS, lastKey - 0.001) << "a picture shown after the last one";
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
