// Files whose stamps are damaged so that a stream's pictures lie nowhere near its sound: an MP4 whose
// pictures' edit list starts far past the track's own media (0x7FFFFFFF), and an Ogg whose pictures are
// stamped 1.9e14 s on (past what a position in microseconds holds; its muxer writes them after seconds
// of the sound), an MPEG-PS whose sound is stamped 50,000 s after its pictures. The player plays their pictures in step with the sound, its position goes on with the
// play, and it ends.
//
// Judged by the sound's clock (SDL's dummy sound device), the number on the picture shown and the
// player's position; every wait is bounded by the event it waits for, with room for a busy machine.
#include <cmath>

#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::ClipSpec;

namespace {

constexpr int kPictures = 150;  // 6 s at 25 a second

// The sound's clock on the input's continuous time line (the playing time, where a stream stamped far
// apart was placed beside the others); NaN while no file is open.
double PlayingTime(TCustomPlayer& APlayer) {
  std::lock_guard<std::recursive_mutex> guard(APlayer.FStateLock);
  TVideoState* is = APlayer.VideoState();
  return is != nullptr && is->audio_st != nullptr ? GetAudioClock(is) : std::numeric_limits<double>::quiet_NaN();
}

struct TDamagedFile {
  const char* Name;
  const char* File;
  const char* Format;
  const char* Pictures;
  const char* Sound;
  // The stamps given to the muxer damaged (nullptr: none), the written file's edit (nullptr: none).
  void (*Damage)(ClipSpec&);
  bool (*Edit)(const std::string&, std::string*);
};

void PrintTo(const TDamagedFile& AFile, std::ostream* AOut) { *AOut << AFile.Name; }

// The muxer given the pictures (AVideo) or the sound ABy seconds late for the whole file; AWhole: its
// first packets too (else the first ones stay at their time).
void StampApart(ClipSpec& AClip, bool AVideo, double ABy, bool AWhole) {
  AClip.Jump.At = 0;
  AClip.Jump.By = ABy;
  AClip.Jump.Video = AVideo;
  AClip.Jump.Audio = !AVideo;
  AClip.Jump.WholeStreams = AWhole;
}
// The pictures stamped 1.9e14 s on: the Ogg muxer writes them after seconds of the sound.
void OggPicturesFarOn(ClipSpec& AClip) { StampApart(AClip, true, 1.9e14, false); }
// The sound stamped 50,000 s after the pictures: the MPEG-PS muxer writes it after them.
void MpgSoundFarAfterThePictures(ClipSpec& AClip) { StampApart(AClip, false, 50000, true); }

const TDamagedFile kFiles[] = {
    {"Mp4PicturesEditListFarPastTheTrack", "elst.mp4", "mp4", "libx264", "aac", nullptr,
     [](const std::string& APath, std::string* AError) {
       return testing_support::SetMp4EditListStart(APath, "vide", 0x7FFFFFFF, nullptr, AError);
     }},
    {"OggPicturesFarOn", "far.ogg", "ogg", "libtheora", "libvorbis", OggPicturesFarOn, nullptr},
    {"MpgSoundFarAfterThePictures", "far.mpg", "mpeg", "mpeg2video", "mp2", MpgSoundFarAfterThePictures, nullptr},
};

class PlayerDamagedStampsTest : public ::testing::TestWithParam<TDamagedFile> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadPlayerLibraries());
    const TDamagedFile& f = GetParam();
    ClipSpec spec = NumberedClip(f.Format, f.Pictures, f.Sound, 48000, kPictures, 12);
    if (f.Damage != nullptr) f.Damage(spec);
    FFile = testing_support::MakeClipOrFail(FDir, f.File, spec);
    ASSERT_FALSE(FFile.empty());
    std::string error;
    if (f.Edit != nullptr) {
      ASSERT_TRUE(f.Edit(FFile, &error)) << error;
    }
    FEvents.Attach(FPlayer);
    FPlayer.TriggerEventInMainThread = false;
  }
  void TearDown() override { FPlayer.Stop(true); }

  testing_support::TempDir FDir;
  std::string FFile;
  EventRecorder FEvents;  // before the player, which calls it until it is gone
  TFFPlayer FPlayer;
};

// Played from the start: 4.5 s into the sound (on the playing time), the picture shown is the one of that time (within a
// second: the number is read a moment after the clock) and the position stands at that time; the file
// then plays to its end.
TEST_P(PlayerDamagedStampsTest, PlaysThePicturesInStepAndEnds) {
  ASSERT_TRUE(FPlayer.Open(FFile, 0, false)) << FPlayer.LastErrMsg();
  const double at = 4.5;
  ASSERT_TRUE(WaitUntil([&] { return PlayingTime(FPlayer) >= at; }, 20000ms))
      << "the sound's clock stood at " << PlayingTime(FPlayer) << " s";
  const double sound = PlayingTime(FPlayer);
  const int shown = ShownNumber(FPlayer);
  const double position = static_cast<double>(FPlayer.CurrentPTS()) / 1e6;
  EXPECT_GE(shown, 0) << "no picture shown";
  EXPECT_NEAR(shown / 25.0, sound, 1.0) << "picture " << shown << " shown at " << sound << " s of the sound";
  EXPECT_NEAR(position, sound, 1.0) << "the position stood at " << position << " s";
  EXPECT_TRUE(WaitUntil([&] { return FEvents.HasState(psEnd); }, 20000ms)) << "no end";
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerDamagedStampsTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<TDamagedFile>& AInfo) { return AInfo.param.Name; });

}  // namespace
