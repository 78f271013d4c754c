// Stream choice at open and stream switching while playing.
#include "Src/AVProbe/AVProbe.h"
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "Src/InputOpening.h"
#include "tests/player/PlayerTestSupport.h"

using namespace player_test;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

class PlayerStreamTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadPlayerLibraries()); }
  TempDir FDir;
};

TEST_F(PlayerStreamTest, WantedAudioStreamAndSwitchingBetweenAudioStreams) {
  // Streams: 0 video, 1 aac stereo, 2 mp3 mono.
  std::string file = testing_support::MakeClipOrFail(FDir, "two.mkv", testing_support::TwoAudioClip());
  ASSERT_FALSE(file.empty());
  TFFPlayer player;
  player.wanted_audio_stream() = 1;  // the second audio stream
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  EXPECT_EQ(player.AudioStreamIndex(), 2);
  EXPECT_EQ(player.wanted_audio_stream(), 1);

  player.SetAudioStreamIndex(1);
  EXPECT_EQ(player.AudioStreamIndex(), 1);
  EXPECT_TRUE(player.LastErrMsg().empty());

  struct Refusal {
    int Index;
    const char* Message;
  };
  for (const Refusal& refusal : {Refusal{0, "the stream type is not matched."}, Refusal{7, "the stream index is not valid."},
                                 Refusal{-1, "the stream index is not valid."}}) {
    player.SetAudioStreamIndex(refusal.Index);
    EXPECT_EQ(player.LastErrMsg(), refusal.Message) << refusal.Index;
    EXPECT_EQ(player.AudioStreamIndex(), 1);
  }
  // Still playing after the switches.
  std::int64_t at = player.CurrentPTS();
  EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() > at + 100000; }, 10000ms));
  player.Stop(true);
  EXPECT_EQ(player.wanted_audio_stream(), -1);  // reset by the close
}

TEST_F(PlayerStreamTest, SubtitlesCanBeSwitchedOffAndOn) {
  // Streams: 0 video, 1 aac, 2 subrip.
  std::string file = testing_support::MakeClipOrFail(FDir, "subs.mkv", testing_support::SubtitleClip());
  ASSERT_FALSE(file.empty());
  TFFPlayer player;
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  EXPECT_EQ(player.SubtitleStreamIndex(), 2);
  player.SetSubtitleStreamIndex(-1);
  EXPECT_EQ(player.SubtitleStreamIndex(), -1);
  player.SetSubtitleStreamIndex(2);
  EXPECT_EQ(player.SubtitleStreamIndex(), 2);
  EXPECT_TRUE(player.LastErrMsg().empty());
  player.Stop(true);
}

TEST_F(PlayerStreamTest, DisabledVideoPlaysTheSoundOnly) {
  std::string file = testing_support::MakeClipOrFail(FDir, "numbers.mkv", testing_support::FrameNumberClip());
  ASSERT_FALSE(file.empty());
  TFFPlayer player;
  player.DisableVideo = true;
  ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
  EXPECT_EQ(player.VideoStreamIndex(), -1);
  EXPECT_EQ(player.AudioStreamIndex(), 1);
  EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() > 100000; }, 10000ms));
  player.Stop(true);
}

// A picture file is shown as a still picture: duration 0, no positions and no end, whichever demuxer
// (image2 or the content-probing png_pipe/jpeg_pipe) opens it.
TEST_F(PlayerStreamTest, PictureFilesAreStillPictures) {
  struct Case {
    const char* Name;
    testing_support::ClipSpec Spec;
  };
  for (const Case& c : {Case{"still.png", testing_support::PngImage()}, Case{"still.jpg", testing_support::JpegImage()}}) {
    std::string file = testing_support::MakeClipOrFail(FDir, c.Name, c.Spec);
    ASSERT_FALSE(file.empty());
    EventRecorder events;
    TFFPlayer player;
    events.Attach(player);
    ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
    EXPECT_EQ(events.Duration, 0) << c.Name;
    EXPECT_EQ(events.FrameWidth, 160) << c.Name;
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentFrame()->Width() == 160; }, 10000ms)) << c.Name;
    Serve(500ms);
    EXPECT_EQ(events.PositionCount(), 0u) << c.Name;
    EXPECT_FALSE(events.HasState(psEnd)) << c.Name;
    player.Stop(true);
  }
}

// A movie whose first video stream is a cover stored as an ordinary track of one picture (as FFmpeg's
// command line writes a cover mapped first), in each container: the player plays the movie's pictures,
// as the conversions take them. The file-open event, the probe, the panel and a snapshot give the
// movie's size and pictures; a seek plays on from its place; the end comes when the sound ends.
TEST_F(PlayerStreamTest, AMovieBesideAOnePictureTrackPlaysTheMovie) {
  constexpr double kSeconds = 4.0;
  constexpr int kWidth = 176, kHeight = 144;
  constexpr double kSeekTo = 2.0;
  constexpr std::int64_t kFrameUs = 40000;  // 25 fps
  struct Case {
    const char* Name;
    const char* Format;
    const char* Cover;  // the one-picture track's encoder
    const char* Movie;
    const char* Sound;
  };
  const Case cases[] = {
      {"cover_first.mkv", "matroska", "mjpeg", "libx264", "aac"},
      {"cover_first.mp4", "mp4", "mjpeg", "libx264", "aac"},
      {"cover_first.mpg", "mpeg", "mjpeg", "mpeg2video", "mp2"},
      {"cover_first.ts", "mpegts", "libx264", "libx264", "mp2"},
      {"cover_first.wmv", "asf", "mjpeg", "wmv2", "wmav2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testing_support::ClipSpec spec;
    spec.Format = c.Format;
    spec.Duration = kSeconds;
    spec.Video.Codec = c.Cover;
    spec.Video.Width = spec.Video.Height = 96;
    spec.Video.PictureCount = 1;
    testing_support::VideoTrackSpec movie;
    movie.Codec = c.Movie;
    movie.Width = kWidth;
    movie.Height = kHeight;
    movie.FrameNumberPattern = true;
    spec.MoreVideo.push_back(movie);
    testing_support::AudioTrackSpec sound;
    sound.Codec = c.Sound;
    sound.SampleRate = 48000;
    spec.Audio.push_back(sound);
    const std::string file = testing_support::MakeClipOrFail(FDir, c.Name, spec);
    ASSERT_FALSE(file.empty());

    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(file)) << probe.LastErrMsg();
    EXPECT_EQ(probe.FirstVideoStreamInfo().Width, kWidth);
    EXPECT_EQ(probe.FirstVideoStreamInfo().Height, kHeight);

    EventRecorder events;
    TFFPlayer player;
    events.Attach(player);
    ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
    EXPECT_EQ(player.VideoStreamIndex(), 1);
    EXPECT_EQ(events.FrameWidth, kWidth);
    EXPECT_EQ(events.FrameHeight, kHeight);
    EXPECT_EQ(player.AVProbe()->FirstVideoStreamInfo().Width, kWidth);

    // The panel shows the movie's numbered pictures moving on, and a snapshot is the picture shown.
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber(player) >= 10; }, 10000ms)) << "shown: " << ShownNumber(player);
    std::int64_t pts = -1;
    const TBitmap snapshot = *player.CurrentFrame(pts);
    EXPECT_EQ(snapshot.Width(), kWidth);
    EXPECT_EQ(snapshot.Height(), kHeight);
    EXPECT_EQ(testing_support::ReadFrameNumber(snapshot), static_cast<int>(std::llround(static_cast<double>(pts) / kFrameUs)));

    // A seek plays on from its place, to the end on the sound's clock.
    player.Seek(static_cast<std::int64_t>(kSeekTo * 1e6), TSeekFlags{}, true);
    const int seekPicture = static_cast<int>(kSeekTo * 1e6 / kFrameUs);
    EXPECT_TRUE(WaitUntil([&] { return ShownNumber(player) >= seekPicture + 5; }, 10000ms))
        << "shown after the seek: " << ShownNumber(player);
    TPlaySamples play;
    if (play.Record(player, events, true, 20000ms)) {
      EXPECT_GE(play.Numbers().back(), static_cast<int>(kSeconds * 25) - 10);
      EXPECT_TRUE(EndedOnTime(play, kSeconds, true, 0.3, 1.0));
    } else {
      ADD_FAILURE() << "no end, or no picture of the movie after the seek";
    }
    player.Stop(true);
  }
}

// Counts the player's calls of SDL's SDL_OpenAudio while the object lives (the loader's entry point is
// replaced: make and destroy it while no file plays).
class TSoundDeviceOpens {
public:
  TSoundDeviceOpens() : FOriginal(sdl::SDL_OpenAudio) {
    FOpens = 0;
    FPassOn = FOriginal;
    sdl::SDL_OpenAudio = &Open;
  }
  ~TSoundDeviceOpens() { sdl::SDL_OpenAudio = FOriginal; }
  TSoundDeviceOpens(const TSoundDeviceOpens&) = delete;
  TSoundDeviceOpens& operator=(const TSoundDeviceOpens&) = delete;
  int Count() const { return FOpens; }

private:
  static int Open(SDL_AudioSpec* AWanted, SDL_AudioSpec* AObtained) {
    ++FOpens;
    return FPassOn(AWanted, AObtained);
  }
  decltype(sdl::SDL_OpenAudio) FOriginal;
  static inline decltype(sdl::SDL_OpenAudio) FPassOn = nullptr;
  static inline std::atomic<int> FOpens{0};
};

// A transport stream that lists a sound but never carries it: no search finds the sound's sample rate
// and channels. The pictures play; no sound device is opened for that sound, and the log says why (it
// said "SDL_OpenAudio() failed: " and nothing more).
TEST_F(PlayerStreamTest, ASoundThatNoProbingFoundOpensNoSoundDeviceAndTheLogSaysWhy) {
  testing_support::ClipSpec spec;
  spec.Format = "mpegts";
  spec.Duration = 4;
  spec.Video.Codec = "mpeg4";
  spec.Video.Width = spec.Video.Height = 32;
  testing_support::AudioTrackSpec sound;
  sound.Codec = "mp2";
  spec.Audio.push_back(sound);
  const std::string file = testing_support::MakeClipOrFail(FDir, "sound_never_comes.ts", spec);
  ASSERT_FALSE(file.empty());
  std::string dropped;
  ASSERT_TRUE(testing_support::DropTransportStreamPid(file, 0x101, &dropped)) << dropped;

  std::mutex lock;
  std::string errors;
  DefaultLogger()->SetTriggerEventInMainThread(false);
  DefaultLogger()->SetOnLog([&](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
    std::lock_guard<std::mutex> guard(lock);
    if (ALevel == llError) errors += AText + "\n";
  });
  {
    TSoundDeviceOpens deviceOpens;
    TFFPlayer player;
    ASSERT_TRUE(player.Open(file, 0, false)) << player.LastErrMsg();
    EXPECT_EQ(player.VideoStreamIndex(), 0);
    EXPECT_EQ(player.AudioStreamIndex(), -1);
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() >= 1500000; }, 10000ms)) << player.CurrentPTS();
    player.Stop(true);
    EXPECT_EQ(deviceOpens.Count(), 0);
  }
  DefaultLogger()->SetOnLog(nullptr);
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_NE(errors.find("stream #1 holds sound that tells no sample rate or channel count"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("SDL_OpenAudio"), std::string::npos) << errors;
}

// The component's error recognition level reaches the decoders as their error-detection flags.
TEST_F(PlayerStreamTest, DecodersGetTheErrorRecognitionLevel) {
  std::string file = testing_support::MakeClipOrFail(FDir, "clip.mkv", testing_support::FrameNumberClip());
  ASSERT_FALSE(file.empty());
  struct Case {
    int Level;
    int Flags;
  };
  const int all = AV_EF_CAREFUL | AV_EF_COMPLIANT | AV_EF_AGGRESSIVE;
  for (const Case& c : {Case{0, 0}, Case{1, AV_EF_CAREFUL}, Case{2, AV_EF_CAREFUL | AV_EF_COMPLIANT}, Case{3, all}}) {
    TFFPlayer player;
    player.error_recognition = c.Level;
    ASSERT_TRUE(player.Open(file, 0, true)) << player.LastErrMsg();
    ASSERT_NE(player.VideoState(), nullptr);
    EXPECT_EQ(player.VideoState()->video_ctx->err_recognition & all, c.Flags) << c.Level;
    player.Stop(true);
  }
}

}  // namespace
