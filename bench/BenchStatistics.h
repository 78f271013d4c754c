// Figures shared by the benchmarks: quantiles of a set of measurements and the machine's load.
// Threads: any; nothing keeps state.
#pragma once

#include <limits>
#include <vector>

namespace bench {

// A figure that could not be had.
constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// The share AQuantile (0..1) of AValues lies at or below the result (between two values, interpolated);
// kNoFigure for no values.
double Quantile(std::vector<double> AValues, double AQuantile);
double Median(const std::vector<double>& AValues);

// The machine's one-minute load average; kNoFigure when it cannot be read.
double LoadAverage();

}  // namespace bench
