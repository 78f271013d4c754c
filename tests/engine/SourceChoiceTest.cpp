// Which video stream of a file shows its pictures, and which video track counts as a cover though not
// marked as one: a track of one picture beside longer sound, told from the container's frame count or
// the track's length, in the file shapes that carry one, and never a slide show, a short video, a track
// of two pictures or a picture file.
#include <gtest/gtest.h>

#include <string>

#include "Src/AVProbe/AVProbe.h"
#include "Src/SourceChoice.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// A clip of AFormat: the first video track AFirst, then (AMovie) moving pictures of 176x144, and a tone
// lasting ASeconds.
ClipSpec WithSound(const std::string& AFormat, const VideoTrackSpec& AFirst, bool AMovie, double ASeconds) {
  ClipSpec spec;
  spec.Format = AFormat;
  spec.Duration = ASeconds;
  spec.Video = AFirst;
  if (AMovie) {
    VideoTrackSpec movie;
    movie.Width = 176;
    movie.Height = 144;
    spec.MoreVideo.push_back(movie);
  }
  AudioTrackSpec sound;
  sound.Codec = AFormat == "mp4" ? "aac" : "flac";
  spec.Audio.push_back(sound);
  return spec;
}

VideoTrackSpec Pictures(int ACount, AVRational ARate = {25, 1}) {
  VideoTrackSpec track;
  track.Codec = "mjpeg";
  track.FrameRate = ARate;
  track.PictureCount = ACount;
  return track;
}

struct TChoiceCase {
  const char* Name;
  const char* FileName;
  ClipSpec Spec;
  bool FirstIsCover;  // the first video stream counts as a cover
  int Pictures;       // PictureSourceOf
};

TEST(SourceChoice, AOnePictureTrackBesideLongerSoundIsACoverAndTheMoviesPicturesAreChosen) {
  ASSERT_TRUE(LoadLibrariesForTest(ConverterLibraries));
  ClipSpec shortVideo = WithSound("matroska", Pictures(0), false, 3.0);
  shortVideo.VideoLength = 0.2;
  ClipSpec song = WithSound("matroska", Pictures(0), false, 2.0);
  song.HasVideo = false;
  song.Cover.Codec = "mjpeg";  // Matroska writes a cover as an ordinary track after the sound
  const TChoiceCase cases[] = {
      {"one picture before a movie, Matroska", "movie.mkv", WithSound("matroska", Pictures(1), true, 2.0), true, 1},
      {"one picture before a movie, MP4", "movie.mp4", WithSound("mp4", Pictures(1), true, 2.0), true, 1},
      {"a song's one-picture track, MP4", "song.mp4", WithSound("mp4", Pictures(1), false, 2.0), true, 0},
      {"a song's cover written as a track, Matroska", "song.mka", song, true, 1},
      {"two pictures, Matroska", "two.mkv", WithSound("matroska", Pictures(2), true, 2.0), false, 0},
      {"two pictures, MP4", "two.mp4", WithSound("mp4", Pictures(2), true, 2.0), false, 0},
      {"a slide every 2 s, Matroska", "slides.mkv", WithSound("matroska", Pictures(0, {1, 2}), false, 6.0), false, 0},
      {"a slide every 2 s, MP4", "slides.mp4", WithSound("mp4", Pictures(0, {1, 2}), false, 6.0), false, 0},
      {"a short video beside longer sound", "short.mkv", shortVideo, false, 0},
      {"a picture file", "still.jpg", JpegImage(), false, 0},
  };
  TempDir dir{"source_choice"};
  for (const TChoiceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = MakeClipOrFail(dir, c.FileName, c.Spec);
    ASSERT_FALSE(file.empty());
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(file)) << probe.LastErrMsg();
    AVFormatContext* input = probe.FileHandle();
    const int first = probe.FirstVideoStreamIndex();
    ASSERT_GE(first, 0);
    EXPECT_FALSE(IsAttachedPicture(input->streams[first]));
    EXPECT_EQ(IsCoverStream(input, input->streams[first]), c.FirstIsCover);
    EXPECT_EQ(PictureSourceOf(input), c.Pictures);
    EXPECT_EQ(probe.PictureStreamIndex(), c.Pictures);
  }
}

}  // namespace
