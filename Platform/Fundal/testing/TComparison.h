// Timing for the comparison programs (Libs/<Lib>/bench/<Work>Vs<Peer>.cpp): each runs our work and a
// peer's on the same input, several times in one process, and prints the medians and the ratio
// ours/peer. Medians, and runs that alternate between the two, because the machine may be shared.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace OrtivexBench {

// The wall time of one run of `work`, in seconds.
template <class Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs ours and the peer alternately `repetitions` times each and prints one line: the work, both
// medians in milliseconds and the ratio ours/peer, which it also answers.
template <class Ours, class Peer>
double Compare(const char* work, int repetitions, Ours&& ours, Peer&& peer) {
  std::vector<double> oursSeconds, peerSeconds;
  for (int i = 0; i < repetitions; ++i) {
    oursSeconds.push_back(Seconds(ours));
    peerSeconds.push_back(Seconds(peer));
  }
  const double oursMedian = Median(oursSeconds);
  const double peerMedian = Median(peerSeconds);
  const double ratio = oursMedian / peerMedian;
  std::printf("%-36s ours %10.3f ms   peer %10.3f ms   ours/peer %.3f   (medians of %d)\n", work,
              oursMedian * 1e3, peerMedian * 1e3, ratio, repetitions);
  std::fflush(stdout);
  return ratio;
}

} // namespace OrtivexBench
