// Timing shared by the comparison programs: ours and the peer run in turn, repeatedly, on the same
// input, and each side's median wall time is reported with the ratio ours / peer.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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
  const auto seconds = [](auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (int r = 0; r < repetitions; ++r) {
    a.push_back(seconds(ours));
    b.push_back(seconds(peer));
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  return {median(a), median(b)};
}

// One line: the work, both medians scaled into `unit` (seconds per unit: 1e-9 for ns), the ratio.
inline void Report(const char* work, const TMedians& m, double unitSeconds, const char* unit) {
  std::printf("%-46s ours %10.3f %-3s peer %10.3f %-3s ours/peer %7.2f\n", work, m.ours / unitSeconds, unit,
              m.peer / unitSeconds, unit, m.ours / m.peer);
  std::fflush(stdout);
}

} // namespace Trigal::Comparison
