// The clip the player benchmark plays: 3840x2160 at 25 pictures a second, 10-bit 4:2:0 HEVC (H.264
// High 10 where the libraries have no HEVC encoder), each picture carrying its number in the
// frame-number strip (testing_support::ReadFrameNumber), with stereo AAC sound, in Matroska.
//
// Needs the converter libraries loaded (testing_support::MakeClip encodes through them).
#pragma once

#include <string>
#include <vector>

namespace bench {

constexpr int kPlayerClipRate = 25;  // pictures a second: picture n is due at n / 25 s

// Writes a clip of ASeconds to APath; false with AError set on failure. ACodec gets the video
// encoder used.
bool MakePlayerClip(const std::string& APath, double ASeconds, std::string& ACodec, std::string& AError);

// The child mode that makes the clip: <path> <seconds>. Loads the converter libraries itself; prints
// the encoder used on standard error. Returns the process's exit status.
int RunPlayerClipChild(const std::vector<std::string>& AArgs);

}  // namespace bench
