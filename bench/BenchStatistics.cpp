/*
 * Sorts measurements to take interpolated quantiles, and reads the machine's load.
 */
#include "bench/BenchStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bench {

double Quantile(std::vector<double> AValues, double AQuantile) {
  if (AValues.empty()) return kNoFigure;
  std::sort(AValues.begin(), AValues.end());
  // Values 10, 20, 30, 40 at 0.9 give position 2.7, so the result is 30 + 10 * 0.7 = 37.
  const double position = std::clamp(AQuantile, 0.0, 1.0) * static_cast<double>(AValues.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(position));
  // The last value has none above it, so it is paired with itself.
  const std::size_t above = std::min(below + 1, AValues.size() - 1);
  return AValues[below] + (AValues[above] - AValues[below]) * (position - static_cast<double>(below));
}

double Median(const std::vector<double>& AValues) { return Quantile(AValues, 0.5); }

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : kNoFigure;
}

}  // namespace bench
