// Timing for the comparison programs (Libs/<Lib>/bench/<Work>Vs<Peer>.cpp): each runs our work and a
// peer's on the same input, several times in one process, and prints the medians and the ratio
// ours/peer. Medians, and runs that alternate between the two, because the machine may be shared.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// The scratch folder of a comparison program that works on files: a fresh folder under the one named
// by the program's first argument, else under /dev/shm when there is one (so that the disk does not
// time itself), else under the temporary folder. Removed with its files at the end.
class TBenchFolder {
public:
  TBenchFolder(int argc, char** argv) {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (argc > 1) base = argv[1];
    else if (std::filesystem::exists("/dev/shm")) base = "/dev/shm";
    std::string pattern = (base / "ortivex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
    std::printf("folder %s\n", path_.c_str());
  }
  ~TBenchFolder() { std::filesystem::remove_all(path_); }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;

  std::string File(const char* name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

} // namespace OrtivexBench
