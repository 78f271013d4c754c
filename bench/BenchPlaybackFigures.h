// What one playback of the benchmark clip showed, and the figures made of it.
//
// The lag is measured against the sound's clock, not the wall clock: with SDL's dummy sound device on a
// loaded machine the sound's clock itself runs slower than real time, and the picture is to follow the
// sound. A positive lag is a picture behind the sound.
#pragma once

#include <string>
#include <vector>

#include "bench/BenchStatistics.h"

namespace bench {

// One look at the screen and the sound while the clip plays.
struct PlaybackSample {
  double At = 0;        // seconds after Open() was called
  int Shown = -1;       // number of the picture on the screen
  double Sound = 0;     // the sound's clock, seconds
};

// A playback from Open() to the end state; moments in seconds after Open() was called.
struct PlaybackRecord {
  std::vector<PlaybackSample> Samples;  // from the first picture on the screen to the end state
  double DurationSeconds = kNoFigure;   // the file's duration as the player reported it at the open
  double SoundReachedEndAt = kNoFigure; // first sample whose sound's clock was at the duration
  double EndAt = kNoFigure;             // the end state (psEnd) came
  double SoundAtEnd = kNoFigure;        // the sound's clock when the end state came
  int UnreadableSamples = 0;            // looks after the first picture with no number on the screen
  int DecoderThreads = 0;               // the video decoder's thread count after its open
  int DecoderThreadType = 0;            // FF_THREAD_FRAME | FF_THREAD_SLICE bits the decoder uses
  std::string Decoder;                  // the video decoder's name
};

struct PlaybackFigures {
  double FirstPictureSeconds = kNoFigure;     // Open() to the first picture on the screen
  double SoundAtFirstPicture = kNoFigure;     // the sound's clock then: sound heard without a picture
  double LagMedian = kNoFigure;               // sound's clock - shown picture's time, from 2 s on
  double LagP90 = kNoFigure;                  // 90th percentile of the same
  double LagMax = kNoFigure;
  double EndAfterSoundSeconds = kNoFigure;    // the sound's clock at the duration to the end state
  double EndSeconds = kNoFigure;              // Open() to the end state
  double SoundAtEnd = kNoFigure;
  double DurationSeconds = kNoFigure;
  // While the sound plays (up to the end of the file on its clock): different pictures seen (looking
  // every 20 ms) per second of the sound's clock, and seconds of the sound's clock per wall second.
  double PicturesPerSoundSecond = kNoFigure;
  double SoundSpeed = kNoFigure;
  double PicturesPerWallSecond = kNoFigure;   // different pictures seen per second, first picture to the end
  double PeakResidentMiB = kNoFigure;         // VmHWM of the playing process
  double LoadAverage = kNoFigure;             // one-minute load average at the end of the run
  double Samples = 0;
  double UnreadableSamples = 0;
  double BackwardSteps = 0;                   // samples showing an older picture than the one before
  double DecoderThreads = 0;
  double DecoderThreadType = 0;
  std::string Decoder;
};

// The sound's clock counts as at the end of a file of ADurationSeconds from the result on (within one
// picture of the end).
double SoundEndThreshold(double ADurationSeconds);

// The figures of ARecord for pictures of AFrameSeconds each; the lag counts the samples from
// ALagFromSeconds after the first picture on.
PlaybackFigures FiguresOf(const PlaybackRecord& ARecord, double AFrameSeconds, double ALagFromSeconds);

// The figures as "name value" lines, and back. False with AError set on failure.
bool WriteFigures(const std::string& APath, const PlaybackFigures& AFigures, std::string& AError);
bool ReadFigures(const std::string& APath, PlaybackFigures& AFigures, std::string& AError);

}  // namespace bench
