// Which video stream of a file shows its pictures, and which video track counts as a cover though not
// marked as one: a track of one picture beside longer sound, told from the container's frame count or
// the track's length, or where the headers tell neither (ASF) from its packets counted at the opening,
// in the file shapes that carry one, and never a slide show, a short video, a track of two pictures or
// a picture file; an input whose packets were counted reads on from its first packet.
#include <gtest/gtest.h>

#include <memory>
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
  sound.Codec = AFormat == "mp4" ? "aac" : AFormat == "asf" ? "wmav2" : AFormat == "avi" ? "pcm_s16le" : AFormat == "mpegts" ? "mp2" : "flac";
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

// An input of AFileName opened with its stream information, as the library leaves it.
std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> OpenedInput(const std::string& AFileName) {
  AVFormatContext* input = nullptr;
  if (ff::avformat_open_input(&input, AFileName.c_str(), nullptr, nullptr) < 0) input = nullptr;
  if (input != nullptr && ff::avformat_find_stream_info(input, nullptr) < 0) ff::avformat_close_input(&input);
  return {input, [](AVFormatContext* AInput) { ff::avformat_close_input(&AInput); }};
}

// The stream, time and size of the first packets AInput reads, one line each.
std::string FirstPackets(AVFormatContext* AInput) {
  if (AInput == nullptr) return "no input";
  std::string text;
  AVPacket* packet = ff::av_packet_alloc();
  for (int i = 0; i < 12 && packet != nullptr && ff::av_read_frame(AInput, packet) >= 0; ++i) {
    text += std::to_string(packet->stream_index) + " " + std::to_string(packet->pts) + " " +
            std::to_string(packet->size) + "\n";
    ff::av_packet_unref(packet);
  }
  ff::av_packet_free(&packet);
  return text;
}

VideoTrackSpec Encoded(VideoTrackSpec ATrack, const char* ACodec) {
  ATrack.Codec = ACodec;
  return ATrack;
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
      {"a song's one-picture track, ASF", "song.wma", WithSound("asf", Pictures(1), false, 2.0), true, 0},
      {"one picture before a movie, ASF", "movie.wmv", WithSound("asf", Pictures(1), true, 2.0), true, 1},
      {"a song's one-picture track, Ogg", "song.ogv", WithSound("ogg", Encoded(Pictures(1), "libtheora"), false, 2.0), true, 0},
      {"a song's one-picture track, MPEG-TS", "song.ts", WithSound("mpegts", Encoded(Pictures(1), "libx264"), false, 2.0), true, 0},
      {"two pictures beside a song, MPEG-TS", "two.ts", WithSound("mpegts", Encoded(Pictures(2), "libx264"), false, 2.0), false, 0},
      {"two pictures beside a song, ASF", "two.wma", WithSound("asf", Pictures(2), false, 2.0), false, 0},
      {"two pictures beside a song, Ogg", "two.ogv", WithSound("ogg", Encoded(Pictures(2), "libtheora"), false, 2.0), false, 0},
      {"a slide every 2 s, ASF", "slides.wma", WithSound("asf", Pictures(0, {1, 2}), false, 6.0), false, 0},
      {"a slide every 2 s, Ogg", "slides.ogv", WithSound("ogg", Encoded(Pictures(0, {1, 2}), "libtheora"), false, 6.0), false, 0},
      {"a slide every 2 s, AVI", "slides.avi", WithSound("avi", Pictures(0, {1, 2}), false, 6.0), false, 0},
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
    // Whatever the probe read to count pictures, its input reads on from the file's first packets.
    EXPECT_EQ(FirstPackets(input), FirstPackets(OpenedInput(file).get())) << file;
  }
}

}  // namespace
