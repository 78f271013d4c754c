// The panel's handling of the end of a file (a seek to 0 with sfAny, then a pause) in every container,
// the position of sound-only files after a seek while paused, and clips of a fraction of a second, with a
// sound device and without one.
#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>

#include "Src/FFPlay/PlayerState.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

// Numbered pictures with one key frame at 0 (AOneKeyFrame false: one every 10) and, from H.264, with
// B-frames.
testing_support::ClipSpec NumberedClip(const std::string& AFormat, const std::string& AVideo, const std::string& AAudio,
                                       int ASampleRate, int AFrames, bool AOneKeyFrame) {
  return player_test::NumberedClip(AFormat, AVideo, AAudio, ASampleRate, AFrames, AOneKeyFrame ? AFrames + 1 : 10,
                                   AVideo == "libx264" ? 2 : 0);
}

// The panel's handling of the end of a file: back to the start, paused.
void RewindAsThePanelDoes(TCustomPlayer& APlayer) {
  APlayer.Seek(std::int64_t(0), TSeekFlags{sfAny}, false);
  APlayer.Pause();
}

// The player is paused and its position stays at APosition for a while (any other position it takes
// meanwhile is reported).
void ExpectStaysPausedAt(TCustomPlayer& APlayer, std::int64_t APosition) {
  std::int64_t other = APosition;
  WaitUntil([&] {
    if (APlayer.CurrentPTS() != APosition) other = APlayer.CurrentPTS();
    return false;
  }, 300ms);
  EXPECT_EQ(other, APosition);
  EXPECT_TRUE(APlayer.Paused());
}

struct RewindCase {
  const char* Name;
  const char* File;
  testing_support::ClipSpec Spec;
};

class PlayerRewindTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadPlayerLibraries()); }
  TempDir FDir;
};

// Played to its end, a file is rewound as the panel does it: the first picture is shown at position 0
// (also in the last position report), and play goes on from the start.
TEST_F(PlayerRewindTest, RewindAtTheEndShowsTheFirstPictureInEveryContainer) {
  const RewindCase cases[] = {
      {"H.264 in MPEG-TS, one key frame", "h264.ts", NumberedClip("mpegts", "libx264", "aac", 48000, 40, true)},
      {"MPEG-1 in a VCD program stream", "vcd.mpg", NumberedClip("vcd", "mpeg1video", "mp2", 44100, 30, false)},
      {"MPEG-2 in MPEG-TS", "mpeg2.ts", NumberedClip("mpegts", "mpeg2video", "mp2", 48000, 30, false)},
      {"MPEG-2 in MPEG-PS", "mpeg2.mpg", NumberedClip("mpeg", "mpeg2video", "mp2", 44100, 30, false)},
      {"H.264 in MP4", "h264.mp4", NumberedClip("mp4", "libx264", "aac", 44100, 30, true)},
      {"H.264 in Matroska", "h264.mkv", NumberedClip("matroska", "libx264", "libmp3lame", 44100, 30, true)},
      {"MPEG-4 in AVI", "mpeg4.avi", NumberedClip("avi", "mpeg4", "libmp3lame", 44100, 30, false)},
      {"Theora in Ogg", "theora.ogg", NumberedClip("ogg", "libtheora", "libvorbis", 44100, 30, false)},
  };
  for (const RewindCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file = testing_support::MakeClipOrFail(FDir, c.File, c.Spec);
    ASSERT_FALSE(file.empty());
    EventRecorder events;
    TFFPlayer player;
    events.Attach(player);
    ASSERT_TRUE(PlayToTheEnd(player, events, file));
    Serve(200ms);
    RewindAsThePanelDoes(player);
    EXPECT_TRUE(WaitUntil([&] { return !player.Seeking(); }, 10000ms)) << "no picture after the rewind";
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() == 0 && events.LastPosition() == 0; }, 3000ms))
        << player.CurrentPTS() << " " << events.LastPosition();
    Serve(200ms);
    std::int64_t pts = -1;
    EXPECT_EQ(testing_support::ReadFrameNumber(*player.CurrentFrame(pts)), 0);
    EXPECT_EQ(pts, 0);
    EXPECT_EQ(player.CurrentPTS(), 0);
    // Play goes on from the start.
    player.Resume();
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 200000; }, 10000ms)) << player.CurrentPTS();
    EXPECT_LT(player.CurrentPTS(), 800000);
    player.Stop(true);
  }
}

// Sound-only files have no picture to give the position: after a seek while paused the position is
// the seek's place at once (nothing is decoded before play goes on), both after the panel's rewind at
// the end and after a seek to the middle; play then goes on from there.
TEST_F(PlayerRewindTest, SoundOnlyPositionIsTheSeeksPlaceWhilePaused) {
  struct Case {
    const char* File;
    const char* Format;
    const char* Codec;
  };
  for (const Case& c : {Case{"tone.mp3", "mp3", "libmp3lame"}, Case{"tone.flac", "flac", "flac"},
                        Case{"tone.ac3", "ac3", "ac3"}}) {
    SCOPED_TRACE(c.File);
    testing_support::ClipSpec spec;
    spec.Format = c.Format;
    spec.HasVideo = false;
    spec.Duration = 1.5;
    testing_support::AudioTrackSpec audio;
    audio.Codec = c.Codec;
    audio.SampleRate = 44100;
    spec.Audio.push_back(audio);
    std::string file = testing_support::MakeClipOrFail(FDir, c.File, spec);
    ASSERT_FALSE(file.empty());
    EventRecorder events;
    TFFPlayer player;
    events.Attach(player);
    ASSERT_TRUE(PlayToTheEnd(player, events, file));
    Serve(100ms);
    ASSERT_GT(player.CurrentPTS(), 1000000);
    RewindAsThePanelDoes(player);
    ASSERT_TRUE(WaitUntil([&] { return !player.Seeking(); }, 10000ms));
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() == 0 && events.LastPosition() == 0; }, 3000ms))
        << player.CurrentPTS() << " " << events.LastPosition();

    player.Seek(std::int64_t(750000), TSeekFlags{}, true);
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() == 750000 && events.LastPosition() == 750000; }, 3000ms))
        << player.CurrentPTS() << " " << events.LastPosition();
    // It stays there while paused (the silence the device plays meanwhile is no sound of the file).
    ExpectStaysPausedAt(player, 750000);

    player.Resume();
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 900000; }, 10000ms)) << player.CurrentPTS();
    EXPECT_LT(player.CurrentPTS(), 1500000);
    player.Stop(true);
  }
}


// Clips of a fraction of a second, played to their end and rewound as the panel does, with a sound
// device and without one (the file's sound then is not played). An encoder's priming stamps the sound
// of an MPEG-TS a little before its first picture (VideoStart stands for it): the input starts with the
// sound, and the rewind stands at that start, position 0, with the first picture shown, as the open
// does; play then ends there again.
struct ShortClipCase {
  const char* Name;
  const char* File;
  int Frames;          // 0: sound only, for Seconds
  double Seconds;
  const char* Audio;   // "": none
  double VideoStart;
  bool SoundDevice;
};

void PrintTo(const ShortClipCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

testing_support::ClipSpec ShortClip(const ShortClipCase& ACase) {
  const std::string file = ACase.File;
  const std::string format = file.ends_with(".ts") ? "mpegts" : file.ends_with(".mp4") ? "mp4" : file.ends_with(".mkv") ? "matroska" : "";
  testing_support::ClipSpec spec = player_test::NumberedClip(format, "libx264", ACase.Audio, 44100, ACase.Frames,
                                                             ACase.Frames + 1, 2);
  spec.HasVideo = ACase.Frames > 0;
  spec.Duration = ACase.Seconds;
  spec.VideoStart = ACase.VideoStart;
  return spec;
}

class PlayerShortClipRewindTest : public ::testing::TestWithParam<ShortClipCase> {
protected:
  void SetUp() override { ASSERT_TRUE(LoadPlayerLibraries()); }
  TempDir FDir;
};

TEST_P(PlayerShortClipRewindTest, EndsAndGoesBackToTheStart) {
  const ShortClipCase& c = GetParam();
  const std::string file = testing_support::MakeClipOrFail(FDir, c.File, ShortClip(c));
  ASSERT_FALSE(file.empty());
  std::optional<ScopedEnv> noDevice;
  if (!c.SoundDevice) noDevice.emplace("SDL_AUDIODRIVER", "no_such_device");
  EventRecorder events;
  TFFPlayer player;
  events.Attach(player);
  const char* const rounds[] = {"opened playing", "played again after the rewind", "sought to the middle and played"};
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(rounds[round - 1]);
    if (round == 1) {
      ASSERT_TRUE(PlayToTheEnd(player, events, file));
    } else {
      if (round == 3) player.Seek(events.Duration / 2, TSeekFlags{}, true);
      player.Resume();
      ASSERT_TRUE(WaitUntil([&] { return events.StateCount(psEnd) >= round; }, 20000ms)) << "no end";
    }
    RewindAsThePanelDoes(player);
    ASSERT_TRUE(WaitUntil([&] { return !player.Seeking(); }, 10000ms)) << "no picture after the rewind";
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() == 0 && events.LastPosition() == 0; }, 3000ms))
        << player.CurrentPTS() << " " << events.LastPosition() << " of " << events.Duration;
    ExpectStaysPausedAt(player, 0);
    if (c.Frames > 0) EXPECT_EQ(ShownNumber(player), 0);
  }
  player.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(
    ShortClips, PlayerShortClipRewindTest,
    ::testing::Values(
        ShortClipCase{"TS, 0.2 s with AAC a priming ahead", "aac-ahead.ts", 5, 0, "aac", 0.024, true},
        ShortClipCase{"TS, 0.2 s with AAC a priming ahead, no sound device", "aac-ahead.ts", 5, 0, "aac", 0.024, false},
        ShortClipCase{"TS, one picture with AAC a priming ahead", "one-picture.ts", 1, 0, "aac", 0.024, true},
        ShortClipCase{"TS, one picture with AAC a priming ahead, no sound device", "one-picture.ts", 1, 0, "aac", 0.024,
                      false},
        ShortClipCase{"TS, 0.5 s with AAC a priming ahead", "half-second.ts", 12, 0, "aac", 0.024, true},
        ShortClipCase{"TS, 0.2 s with MP2", "mp2.ts", 5, 0, "mp2", 0, true},
        ShortClipCase{"TS, 0.2 s without sound", "silent.ts", 5, 0, "", 0, true},
        ShortClipCase{"MP4, 0.2 s with AAC", "aac.mp4", 5, 0, "aac", 0, true},
        ShortClipCase{"MP4, 0.2 s with AAC, no sound device", "aac.mp4", 5, 0, "aac", 0, false},
        ShortClipCase{"MKV, 0.2 s with AAC", "aac.mkv", 5, 0, "aac", 0, true},
        ShortClipCase{"MKV, 0.2 s with AAC, no sound device", "aac.mkv", 5, 0, "aac", 0, false},
        ShortClipCase{"MKV, one picture without sound", "one-picture.mkv", 1, 0, "", 0, true},
        ShortClipCase{"ADTS, 0.2 s of AAC alone", "sound.aac", 0, 0.2, "aac", 0, true}),
    [](const ::testing::TestParamInfo<ShortClipCase>& AInfo) {
      // The case's name in letters and digits, each word capitalised.
      std::string name;
      bool wordStart = true;
      for (const char* p = AInfo.param.Name; *p != '\0'; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (std::isalnum(ch) == 0) {
          wordStart = true;
          continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
        wordStart = false;
      }
      return name;
    });

}  // namespace
