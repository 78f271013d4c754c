// The player's position of a time of the input's stamps, for times no 64-bit count of microseconds
// holds (stamps near the limits of 64 bits, none at all) and start times near those limits: within what
// 64 bits hold, never the unset time AV_NOPTS_VALUE, the ordinary ones rounded halves to even.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "Src/FFPlay/PlayerState.h"

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(PlayerPositionOfTimeTest, StaysWithinWhat64BitsHold) {
  struct TCase {
    double Seconds;
    std::int64_t Start;
    std::int64_t Position;
  };
  const TCase cases[] = {
      {12.5, 1400000, 11100000},
      {0.0000025, 0, 2},                              // halves to even
      {std::nan(""), 0, 0},                           // no time
      {1.9e14, 0, 9200000000000000000},               // 1.9e20 microseconds: the nearest held
      {-1.9e14, 0, -9200000000000000000},
      {1.9e14, -5000000000000000000, kMax},           // the start taken off past the limit
      {-1.9e14, 5000000000000000000, kMin + 1},
      {1.0, kMin + 1, kMax},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Seconds << " s from " << c.Start);
    EXPECT_EQ(PositionOfTime(c.Seconds, c.Start), c.Position);
  }
}

}  // namespace
