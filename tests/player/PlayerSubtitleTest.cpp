// Subtitles: a DVD-style bitmap subtitle decoded, converted to YUV and blended with exact values, its
// decoding during a seek while paused, and text subtitles (never drawn) left out of the queue.
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

class PlayerSubtitleTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadPlayerLibraries()); }
  TempDir FDir;
};

int QueuedSubtitles(TVideoState* is) {
  sdl::SDL_mutexP(is->subpq_mutex);
  int size = is->subpq_size;
  sdl::SDL_mutexV(is->subpq_mutex);
  return size;
}

// A 16 x 16 grey YUV420P picture: Y 100, U and V 128.
struct FlatPicture {
  std::uint8_t Y[16 * 16], U[8 * 8], V[8 * 8];
  FlatPicture() {
    std::fill(std::begin(Y), std::end(Y), 100);
    std::fill(std::begin(U), std::end(U), 128);
    std::fill(std::begin(V), std::end(V), 128);
  }
};

// 1.6 s of 160 x 120 pictures (a key frame every 10) with one red DVD subtitle from 0.8 s on: a
// 6 x 4 rectangle at the odd position (5, 3), so that its chroma blocks are covered by 1, 2 or 4 pixels.
TEST_F(PlayerSubtitleTest, BitmapSubtitleOfAPausedSeekIsBlendedWithExactValues) {
  testing_support::ClipSpec spec;
  spec.Format = "matroska";
  spec.FrameCount = 40;
  spec.Video.GopSize = 10;
  spec.HasSubtitle = true;
  spec.Subtitle.Codec = "dvdsub";
  testing_support::SubtitleCue cue;
  cue.Start = 0.8;
  cue.End = 1.6;
  cue.X = 5;
  cue.Y = 3;
  cue.Width = 6;
  cue.Height = 4;
  cue.Colour = 0xffff0000;
  spec.Subtitle.Cues = {cue};
  std::string file = testing_support::MakeClipOrFail(FDir, "dvdsub.mkv", spec);
  ASSERT_FALSE(file.empty());

  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  ASSERT_TRUE(OpenPausedAndWait(player, events, file));
  TVideoState* is = player.VideoState();
  ASSERT_NE(is, nullptr);
  ASSERT_GE(player.SubtitleStreamIndex(), 0);
  player.Seek(std::int64_t(800000), TSeekFlags{}, true);
  EXPECT_TRUE(player.Paused());
  ASSERT_TRUE(WaitUntil([&] { return QueuedSubtitles(is) > 0; }, 10000ms)) << "no subtitle after the paused seek";

  {
    sdl::SDL_mutexP(is->subpq_mutex);
    const AVSubtitle& sub = is->subpq[is->subpq_rindex].sub;
    ASSERT_EQ(sub.num_rects, 1u);
    const AVSubtitleRect* rect = sub.rects[0];
    EXPECT_EQ(rect->type, SUBTITLE_BITMAP);
    EXPECT_EQ(rect->x, 5);
    EXPECT_EQ(rect->y, 3);
    EXPECT_EQ(rect->w, 6);
    EXPECT_EQ(rect->h, 4);
    // The palette is YUV now: opaque red is Y 81, U 90, V 240.
    const auto* palette = reinterpret_cast<const std::uint32_t*>(rect->data[1]);
    EXPECT_EQ(palette[rect->data[0][0]], 0xff515af0u);

    FlatPicture picture;
    std::uint8_t* planes[3] = {picture.Y, picture.U, picture.V};
    const int linesizes[3] = {16, 8, 8};
    BlendSubtitleRect(planes, linesizes, rect, 16, 16);
    sdl::SDL_mutexV(is->subpq_mutex);

    // Luma: replaced inside the rectangle (columns 5..10, rows 3..6), untouched outside.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        EXPECT_EQ(picture.Y[y * 16 + x], (x >= 5 && x <= 10 && y >= 3 && y <= 6) ? 81 : 100) << x << "," << y;
    // Chroma per 2 x 2 block, by the number of covered pixels.
    struct Block {
      int X, Y, U, V;
    };
    for (const Block& b : {Block{2, 1, 118, 155},    // one pixel: a quarter of the way
                           Block{3, 1, 109, 183},    // two pixels
                           Block{3, 2, 90, 240},     // four pixels: the subtitle's colour
                           Block{5, 3, 118, 155},    // one pixel, the opposite corner
                           Block{5, 2, 109, 183},    // two pixels
                           Block{1, 1, 128, 128},    // outside
                           Block{6, 2, 128, 128}}) {
      EXPECT_EQ(picture.U[b.Y * 8 + b.X], b.U) << b.X << "," << b.Y;
      EXPECT_EQ(picture.V[b.Y * 8 + b.X], b.V) << b.X << "," << b.Y;
    }
  }

  // A redraw shows it on the paused picture, and the capture sees it.
  player.PostScreenExpose();
  EXPECT_TRUE(WaitUntil([&] {
    const testing_support::Rgb inside = testing_support::AverageColour(*player.CurrentFrame(), 7, 4, 9, 6);
    return inside.R > 180 && inside.G < 80 && inside.B < 80;
  }, 5000ms));
  player.Stop(true);
}

TEST_F(PlayerSubtitleTest, TextSubtitlesAreNotQueued) {
  // Streams: 0 video, 1 aac, 2 subrip with a cue from 0.1 s to 0.4 s.
  std::string file = testing_support::MakeClipOrFail(FDir, "subs.mkv", testing_support::SubtitleClip());
  ASSERT_FALSE(file.empty());
  TFFPlayer player;
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  TVideoState* is = player.VideoState();
  ASSERT_NE(is, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 150000; }, 10000ms));
  player.Pause();
  Serve(300ms);
  EXPECT_EQ(QueuedSubtitles(is), 0);
  player.Stop(true);
}

}  // namespace
