// What the geometry comparison programs add to the shared timing (Fundal/testing/TComparison.h):
// both medians handed back, for growth exponents, and a report in a unit of one's choice, such as
// nanoseconds per call of a predicate.
#pragma once

#include <cstdio>
#include <vector>

#include "Fundal/testing/TComparison.h"

namespace Trigal::Comparison {

inline constexpr int kRepetitions = 7;

struct TMedians {
  double ours;
  double peer;
};

// Runs ours() and peer() alternately `repetitions` times; the median seconds of each.
template <class Ours, class Peer>
TMedians Measure(Ours&& ours, Peer&& peer, int repetitions = kRepetitions) {
  std::vector<double> a, b;
  for (int r = 0; r < repetitions; ++r) {
    a.push_back(OrtivexBench::Seconds(ours));
    b.push_back(OrtivexBench::Seconds(peer));
  }
  return {OrtivexBench::Median(a), OrtivexBench::Median(b)};
}

// One line: the work, both medians in `unit` (seconds per unit: 1e-9 for ns), and the ratio.
inline void Report(const char* work, const TMedians& m, double unitSeconds, const char* unit) {
  std::printf("%-46s ours %10.3f %-3s peer %10.3f %-3s ours/peer %7.2f\n", work, m.ours / unitSeconds, unit,
              m.peer / unitSeconds, unit, m.ours / m.peer);
  std::fflush(stdout);
}

} // namespace Trigal::Comparison
