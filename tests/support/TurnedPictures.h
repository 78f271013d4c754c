// Clips stored turned, as phones record them: the picture as the camera saw it, sideways or upside
// down, and a display matrix in the MP4 track that says how to show it. The picture has four quadrants
// of known colours (VideoTrackSpec::Quadrants), so a reader can tell whether what it got is upright.
#pragma once

#include <array>
#include <ostream>
#include <vector>

#include "tests/support/MediaGenerator.h"

namespace testing_support {

struct TurnCase {
  const char* Name;
  int Turn;                  // clockwise degrees of the display matrix
  bool MirrorX, MirrorY;     // then mirrored left to right, top to bottom
  // Band colours (BandColour) of the upright picture's quadrants: top left, top right, bottom left,
  // bottom right. Stored, they are red (0), green (1), blue (2), yellow (3).
  std::array<int, 4> Upright;
  bool SwapsSides;           // upright, the picture is as wide as it is stored high
};

inline void PrintTo(const TurnCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// Every kind of turn a display matrix gives: a quarter, half and three-quarter turn, and mirror images.
inline const std::vector<TurnCase>& TurnCases() {
  static const std::vector<TurnCase> cases{
      {"Quarter", 90, false, false, {2, 0, 3, 1}, true},
      {"Half", 180, false, false, {3, 2, 1, 0}, false},
      {"ThreeQuarters", 270, false, false, {1, 3, 0, 2}, true},
      {"MirroredLeftRight", 0, true, false, {1, 0, 3, 2}, false},
      {"MirroredTopBottom", 0, false, true, {2, 3, 0, 1}, false},
      {"QuarterMirrored", 90, true, false, {0, 2, 1, 3}, true},
      {"ThreeQuartersMirrored", 270, true, false, {3, 1, 2, 0}, true},
  };
  return cases;
}

constexpr int kTurnedWidth = 160, kTurnedHeight = 96;  // the stored picture

// A short MP4 (mpeg4 video, no sound) of ACase's stored picture and display matrix.
inline ClipSpec TurnedClip(const TurnCase& ACase) {
  ClipSpec spec;
  spec.Format = "mp4";
  spec.FrameCount = 10;
  spec.Video.Width = kTurnedWidth;
  spec.Video.Height = kTurnedHeight;
  spec.Video.Quadrants = true;
  spec.Video.DisplayTurn = ACase.Turn;
  spec.Video.DisplayMirrorX = ACase.MirrorX;
  spec.Video.DisplayMirrorY = ACase.MirrorY;
  return spec;
}

}  // namespace testing_support
