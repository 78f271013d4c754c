// The time line of an input (Src/TimeLine.h) on its own: packet sequences in, each packet's shift and the
// stamps it leaves out, for real holes and joins and for stamps the input cannot hold; and the move of a
// packet onto the continuous time line by shifts and stamps near the limits of 64 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/TimeLine.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kPictures = 0, kSound = 1;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A packet as the demuxer gives it: where it lies in the file (seconds of its content, which orders the
// packets: pictures first at a tie), its stamps (NaN: none) and its length.
struct TIn {
  int Stream;
  double At, Dts, Pts, Length;
};

// What the time line makes of it.
struct TOut {
  double Shift = 0;
  bool DropDecodeTime = false;
  bool DropPresentTime = false;
};

struct TStamps {
  double Dts, Pts;
};
using TStamping = std::function<TStamps(int AStream, double AAt)>;

// The stamps of an undamaged file: both the packet's time (the pictures decoded 0.08 s ahead, as two
// B-frames have it).
TStamps Clean(int AStream, double AAt) { return AStream == kPictures ? TStamps{AAt - 0.08, AAt} : TStamps{AAt, AAt}; }

// Pictures 25 a second and sound frames of 0.02 s over [AFrom, ATo) of the content, each stream only
// where AHas says, stamped by AStamping; in file order.
std::vector<TIn> Packets(double AFrom, double ATo, const TStamping& AStamping,
                         const std::function<bool(int, double)>& AHas = [](int, double) { return true; }) {
  std::vector<TIn> packets;
  for (const auto& [stream, step] : {std::pair{kPictures, 0.04}, std::pair{kSound, 0.02}})
    for (int i = 0; AFrom + i * step < ATo - 1e-9; ++i) {
      const double at = AFrom + i * step;
      if (!AHas(stream, at)) continue;
      const TStamps stamps = AStamping(stream, at);
      packets.push_back({stream, at, stamps.Dts, stamps.Pts, step});
    }
  std::stable_sort(packets.begin(), packets.end(), [](const TIn& A, const TIn& B) {
    return A.At < B.At - 1e-9 || (std::fabs(A.At - B.At) <= 1e-9 && A.Stream < B.Stream);
  });
  return packets;
}

struct TCase {
  const char* Name;
  bool JumpsPossible;
  double InputEnd;  // seconds; NaN unknown
  std::vector<TIn> In;
  std::function<TOut(const TIn&)> Out;
};

void PrintTo(const TCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const double k2To50Ms = std::ldexp(1.0, 50) / 1000;  // 2^50 ms, in seconds
const double kFlvWrap = std::ldexp(1.0, 32) / 1000;  // a tag's 32 bits of milliseconds

const TCase kCases[] = {
    // Sound missing from 2 s to 5 s beside the pictures, in a file whose stamps cannot jump: a hole, kept.
    {"HoleInTheSoundStays", false, 10,
     Packets(0, 10, Clean, [](int AStream, double AAt) { return AStream == kPictures || AAt < 2 || AAt >= 5; }),
     [](const TIn&) { return TOut{}; }},
    // Two recordings joined, the second stamped 1000 s on: the jump closed, the second right after the
    // first's 8 s.
    {"JoinClosesTheJump", true, kNone,
     Packets(0, 16, [](int AStream, double AAt) {
       const TStamps stamps = Clean(AStream, AAt);
       const double by = AAt >= 8 ? 992 : 0;
       return TStamps{stamps.Dts + by, stamps.Pts + by};
     }),
     [](const TIn& AIn) { return TOut{AIn.At >= 8 ? 992.0 : 0.0}; }},
    // One bit of the 31st picture's decoding time (+2^32 ticks of 90 kHz): that decoding time is left
    // out, nothing moves.
    {"OneBitOfADecodingTime", true, kNone,
     Packets(0, 6, [](int AStream, double AAt) {
       TStamps stamps = Clean(AStream, AAt);
       if (AStream == kPictures && std::fabs(AAt - 1.2) < 1e-9) stamps.Dts += std::ldexp(1.0, 32) / 90000;
       return stamps;
     }),
     [](const TIn& AIn) { return TOut{0, AIn.Stream == kPictures && std::fabs(AIn.At - 1.2) < 1e-9}; }},
    // The sound stamped 50,000 s after the pictures all along: a stretch of its own, beside the pictures
    // (its first packet shown with the first picture).
    {"SoundFarAfterThePictures", true, kNone,
     Packets(0, 6, [](int AStream, double AAt) {
       const TStamps stamps = Clean(AStream, AAt);
       return AStream == kSound ? TStamps{stamps.Dts + 50000, stamps.Pts + 50000} : stamps;
     }),
     [](const TIn& AIn) { return TOut{AIn.Stream == kSound ? 50000.0 : 0.0}; }},
    // The same, written as a muxer that orders the packets by their stamps writes it (MPEG-PS): the whole
    // sound after the whole pictures. Still beside them, not after their end.
    {"SoundFarAfterThePicturesWrittenAfterThem", true, kNone,
     [] {
       std::vector<TIn> packets = Packets(0, 6, Clean, [](int AStream, double) { return AStream == kPictures; });
       for (TIn& sound : Packets(0, 6, Clean, [](int AStream, double) { return AStream == kSound; })) {
         sound.Dts += 50000;
         sound.Pts += 50000;
         packets.push_back(sound);
       }
       return packets;
     }(),
     [](const TIn& AIn) { return TOut{AIn.Stream == kSound ? 50000.0 : 0.0}; }},
    // The pictures stamped 2^32 ticks of 90 kHz on, written after the whole sound: beside it.
    {"PicturesFarAfterTheSoundWrittenAfterIt", true, kNone,
     [] {
       std::vector<TIn> packets = Packets(0, 6, Clean, [](int AStream, double) { return AStream == kSound; });
       for (TIn& picture : Packets(0, 6, Clean, [](int AStream, double) { return AStream == kPictures; })) {
         picture.Dts += std::ldexp(1.0, 32) / 90000;
         picture.Pts += std::ldexp(1.0, 32) / 90000;
         packets.push_back(picture);
       }
       return packets;
     }(),
     [](const TIn& AIn) { return TOut{AIn.Stream == kPictures ? std::ldexp(1.0, 32) / 90000 : 0.0}; }},
    // The pictures stamped 1.9e14 s on, which the muxer (ordering by the stamps, as Ogg's does) wrote after
    // 4 s of the sound: a stretch of their own, where the sound began, in step with it.
    {"PicturesFarOnWrittenAfterTheSound", true, kNone,
     [] {
       const TStamping farPictures = [](int AStream, double AAt) {
         const TStamps stamps = Clean(AStream, AAt);
         return AStream == kPictures ? TStamps{stamps.Dts + 1.9e14, stamps.Pts + 1.9e14} : stamps;
       };
       const auto sound = [](int AStream, double) { return AStream == kSound; };
       std::vector<TIn> packets = Packets(0, 4, farPictures, sound);
       const std::vector<TIn> pictures = Packets(0, 6, farPictures, [](int AStream, double) { return AStream == kPictures; });
       const std::vector<TIn> rest = Packets(4, 6, farPictures, sound);
       packets.insert(packets.end(), pictures.begin(), pictures.end());
       packets.insert(packets.end(), rest.begin(), rest.end());
       return packets;
     }(),
     [](const TIn& AIn) { return TOut{AIn.Stream == kPictures ? 1.9e14 : 0.0}; }},
    // Sound that starts 3 s after the pictures (within the jump threshold of their reading): no shift.
    {"SoundThatStartsLate", true, kNone,
     Packets(0, 6, Clean, [](int AStream, double AAt) { return AStream == kPictures || AAt >= 3; }),
     [](const TIn&) { return TOut{}; }},
    // A slideshow's first picture (of 12 s) written after 26 s of the sound, as a transport stream's
    // muxer holds it back: it stays at its time.
    {"PicturesMuxedLate", true, kNone,
     [] {
       std::vector<TIn> packets = Packets(0, 26, Clean, [](int AStream, double) { return AStream == kSound; });
       for (const double at : {0.0, 12.0, 24.0}) packets.push_back({kPictures, at, at, at, 12});
       const std::vector<TIn> rest = Packets(26, 36, Clean, [](int AStream, double) { return AStream == kSound; });
       packets.insert(packets.end(), rest.begin(), rest.end());
       return packets;
     }(),
     [](const TIn&) { return TOut{}; }},
    // A Matroska cluster (from 3 s to 4 s) stamped 2^50 ms on: past the input's end, its stamps are left
    // out.
    {"ClusterFarOn", false, 6,
     Packets(0, 6, [](int AStream, double AAt) {
       const TStamps stamps = Clean(AStream, AAt);
       const double by = AAt >= 3 && AAt < 4 ? k2To50Ms : 0;
       return TStamps{stamps.Dts + by, stamps.Pts + by};
     }),
     [](const TIn& AIn) {
       const bool far = AIn.At >= 3 && AIn.At < 4;
       return TOut{0, far, far};
     }},
    // A cluster (from 3 s to 4 s) stamped an hour on, within the error threshold: past the header's end,
    // and nothing read beside it bears it out (both streams moved alike): its stamps are left out.
    {"ClusterAnHourOnPastTheEnd", false, 6,
     Packets(0, 6, [](int AStream, double AAt) {
       const TStamps stamps = Clean(AStream, AAt);
       const double by = AAt >= 3 && AAt < 4 ? 3600 : 0;
       return TStamps{stamps.Dts + by, stamps.Pts + by};
     }),
     [](const TIn& AIn) {
       const bool far = AIn.At >= 3 && AIn.At < 4;
       return TOut{0, far, far};
     }},
    // A slideshow of 2 minutes, a picture every 30 s beside the sound, whose header tells 10 s and whose
    // pictures tell a frame's length: the sound read on to each picture bears its stamp out, nothing is
    // left out.
    {"SlidesPastAShortHeader", false, 10,
     [] {
       std::vector<TIn> packets = Packets(0, 120, Clean, [](int AStream, double) { return AStream == kSound; });
       for (const double at : {0.0, 30.0, 60.0, 90.0}) packets.push_back({kPictures, at, at, at, 0.04});
       std::stable_sort(packets.begin(), packets.end(), [](const TIn& A, const TIn& B) { return A.At < B.At - 1e-9; });
       return packets;
     }(),
     [](const TIn&) { return TOut{}; }},
    // Sound alone, 40 s, missing from 12 s to 24 s, whose header tells 5 s: the first stamp after the hole
    // has nothing to bear it out and is left out; the next ones, a frame after it, bear the hole out.
    {"SoundAloneResumesPastAShortHeader", false, 5,
     Packets(0, 40, Clean, [](int AStream, double AAt) { return AStream == kSound && (AAt < 12 || AAt >= 24); }),
     [](const TIn& AIn) {
       const bool first = std::fabs(AIn.At - 24) < 1e-9;
       return TOut{0, first, first};
     }},
    // FLV stamps from 2 s on stepped 5 s back, below 0, where its 32 bits wrap: left out from there.
    {"FlvBackBelowZero", false, 6,
     Packets(0, 6, [](int AStream, double AAt) {
       const TStamps stamps = Clean(AStream, AAt);
       const double by = AAt >= 2 ? kFlvWrap - 5 : 0;
       return TStamps{kNone, stamps.Pts + by};
     }),
     [](const TIn& AIn) { return TOut{0, false, AIn.At >= 2}; }},
    // The same with decoding times, their 32 bits wrapping as a tag's clock does: from 5 s the clock
    // comes back above 0, still 5 s behind, and stays left out in both streams.
    {"FlvBackBelowZeroAndAboveItAgain", false, 6,
     Packets(0, 6, [](int AStream, double AAt) {
       const TStamps stamps = Clean(AStream, AAt);
       const double by = AAt >= 5 ? -5 : AAt >= 2 ? kFlvWrap - 5 : 0;
       return TStamps{stamps.Dts + by, stamps.Pts + by};
     }),
     [](const TIn& AIn) { return TOut{0, AIn.At >= 2, AIn.At >= 2}; }},
    // An input that tells no end: a picture stamped 40 hours on is left out (past the error threshold),
    // one 20 hours on is a hole.
    {"StepsAgainstTheErrorThreshold", false, kNone,
     Packets(0, 4, [](int, double AAt) {
       const double by = std::fabs(AAt - 2) < 1e-9 ? 40 * 3600 : std::fabs(AAt - 3) < 1e-9 ? 20 * 3600 : 0;
       return TStamps{AAt + by, AAt + by};
     }, [](int AStream, double) { return AStream == kPictures; }),
     [](const TIn& AIn) {
       const bool far = std::fabs(AIn.At - 2) < 1e-9;
       return TOut{0, far, far};
     }},
    // Sound alone (Ogg) whose granules run 2e14 s on from 3 s: a jump, closed by a shift of 2e14 s.
    {"ShiftOf2e14Seconds", true, kNone,
     Packets(0, 6, [](int, double AAt) {
       const double by = AAt >= 3 - 1e-9 ? 2e14 : 0;
       return TStamps{AAt + by, AAt + by};
     }, [](int AStream, double) { return AStream == kSound; }),
     [](const TIn& AIn) { return TOut{AIn.At >= 3 - 1e-9 ? 2e14 : 0.0}; }},
};

class TimeLineTest : public ::testing::TestWithParam<TCase> {};

TEST_P(TimeLineTest, ShiftsAndStampsLeftOut) {
  const TCase& c = GetParam();
  TTimeLine line(c.JumpsPossible);
  line.SetInputEnd(c.InputEnd);
  line.Watch(kSound, kPictures);
  line.Restart();
  int failures = 0;
  for (const TIn& in : c.In) {
    const TTimeLine::TPlace place = line.Note(in.Stream, in.Dts, in.Pts, (std::isnan(in.Dts) ? in.Pts : in.Dts) + in.Length);
    const TOut want = c.Out(in);
    // (Shifts of 2e14 s are doubles to within a millisecond.)
    const bool right = std::fabs(place.Shift - want.Shift) <= std::max(1e-6, std::fabs(want.Shift) * 1e-15) &&
                       place.DropDecodeTime == want.DropDecodeTime && place.DropPresentTime == want.DropPresentTime;
    if (!right && failures++ < 3)
      ADD_FAILURE() << (in.Stream == kPictures ? "picture" : "sound") << " at " << in.At << " s (dts " << in.Dts
                    << ", pts " << in.Pts << "): shift " << place.Shift << " (want " << want.Shift
                    << "), decoding time left out " << place.DropDecodeTime << " (want " << want.DropDecodeTime
                    << "), presentation time left out " << place.DropPresentTime << " (want " << want.DropPresentTime
                    << ")";
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, TimeLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& AInfo) { return AInfo.param.Name; });

// Moving a packet onto the continuous time line: a shift of 2e14 s (beyond what microseconds in 64 bits
// hold) brings a packet stamped that far back to its place; a move that takes a stamp past the limits of
// 64 bits leaves the packet without that stamp; an unset stamp stays unset.
TEST(TimeLineMoveTest, MovesByHugeShiftsWithoutOverflow) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  AVStream stream{};
  stream.time_base = AVRational{1, 44100};
  AVPacket packet{};
  packet.pts = static_cast<std::int64_t>((2e14 + 3.5) * 44100);
  packet.dts = AV_NOPTS_VALUE;
  TTimeLine::MoveOntoTheLine(&stream, &packet, 2e14);
  EXPECT_NEAR(static_cast<double>(packet.pts) / 44100, 3.5, 0.05);
  EXPECT_EQ(packet.dts, AV_NOPTS_VALUE);

  packet.pts = std::numeric_limits<std::int64_t>::max() - 10;
  packet.dts = std::numeric_limits<std::int64_t>::min() + 10;
  TTimeLine::MoveOntoTheLine(&stream, &packet, -1.0);
  EXPECT_EQ(packet.pts, AV_NOPTS_VALUE);
  EXPECT_EQ(packet.dts, std::numeric_limits<std::int64_t>::min() + 10 + 44100);
  packet.dts = std::numeric_limits<std::int64_t>::min() + 10;
  TTimeLine::MoveOntoTheLine(&stream, &packet, 1.0);
  EXPECT_EQ(packet.dts, AV_NOPTS_VALUE);

  // A shift that no 64-bit stamp of the stream's time base can take.
  packet.pts = 1000;
  TTimeLine::MoveOntoTheLine(&stream, &packet, 1e300);
  EXPECT_EQ(packet.pts, AV_NOPTS_VALUE);
}

}  // namespace
