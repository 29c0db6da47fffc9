// A window select over a drawing against Boost.Geometry's R-tree on the same boxes, in one run.
// First a window that holds every entity, so both report all of them: ours visits every record (a layer
// status and a call of the bench's box selector per record, which reads records only and so gets no
// entity object) and rebuilds the selection set; the peer answers from its packed tree. Then a window of
// 1 % of the drawing's area with the drawing's standard selector, the program's own: ours asks its box
// index and tests the records it offers; the peer answers the boxes the window covers, which include the
// texts and construction lines that the standard selector never finds in a window, so ours may report
// fewer, never more. Prints the medians of 7 timed batches (per run) and ours/peer for 10^3, 10^4 and
// 10^5 records (the whole window) and 10^4, 10^5 and 10^6 records (1 %), after 20 runs of each that are
// not timed: over freshly built data both start up to three times slower and settle within about 20
// runs. Timed by the thread's processor time (the machine is shared, so wall time would measure the
// neighbours), each sample a batch of runs long enough for the clock's cost to vanish.
#include "PlanoraBenchDrawings.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BoostPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostValue = std::pair<BoostBox, uint32_t>;

namespace {

using BoostTree = bgi::rtree<BoostValue, bgi::rstar<16>>;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor time of one run of `work`, as the mean of a batch of `batch` runs.
template <class Work>
double SecondsPerRun(Work& work, int batch) {
  const double start = CpuSeconds();
  for (int i = 0; i < batch; ++i) work();
  return (CpuSeconds() - start) / batch;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs batches of ours and the peer alternately `repetitions` times each, both batches as many runs as
// make the peer's take about a millisecond; prints the medians per run and ours/peer, which it answers.
template <class Ours, class Peer>
double Compare(const char* work, int repetitions, Ours& ours, Peer& peer) {
  constexpr double kBatchSeconds = 1e-3;
  constexpr int kTrialRuns = 16; // one run alone may be a slow one
  const double trial = SecondsPerRun(peer, kTrialRuns);
  const int batch = static_cast<int>(std::clamp(kBatchSeconds / std::max(trial, 1e-9), 1.0, 1e4));
  std::vector<double> oursSeconds, peerSeconds;
  for (int i = 0; i < repetitions; ++i) {
    oursSeconds.push_back(SecondsPerRun(ours, batch));
    peerSeconds.push_back(SecondsPerRun(peer, batch));
  }
  const double oursMedian = Median(oursSeconds), peerMedian = Median(peerSeconds);
  const double ratio = oursMedian / peerMedian;
  std::printf("%-36s ours %10.4f ms   peer %10.4f ms   ours/peer %.3f   (medians of %d, batches of %d, thread "
              "time)\n",
              work, oursMedian * 1e3, peerMedian * 1e3, ratio, repetitions, batch);
  std::fflush(stdout);
  return ratio;
}

BoostTree PeerTree(const Planora::Bench::TBenchDrawing& bench) {
  std::vector<BoostValue> values;
  values.reserve(bench.boxes.size());
  for (uint32_t i = 0; i < bench.boxes.size(); ++i) {
    const Trigal::T_BBOX3D& b = bench.boxes[i];
    values.emplace_back(BoostBox({b.min.x, b.min.y}, {b.max.x, b.max.y}), i);
  }
  return BoostTree(values.begin(), values.end());
}

// Times Select of `window` (the selection replaced) against the peer's covered_by query of the same
// window after 20 untimed runs of each; prints the line of `work` and answers the ratio and both counts.
struct TWindowRun {
  double ratio;
  uint32_t selected;
  size_t covered;
};

TWindowRun CompareWindow(const char* work, Planora::Bench::TBenchDrawing& bench,
                         const Planora::CADSelectParams& window) {
  const BoostTree tree = PeerTree(bench);
  const BoostBox query({window.Pt1.x, window.Pt1.y}, {window.Pt2.x, window.Pt2.y});
  uint32_t selected = 0;
  std::vector<BoostValue> found;
  found.reserve(bench.boxes.size());
  const auto ours = [&] {
    Planora::CADSelectParams params = window;
    bench.drawing->Select(&params);
    bench.drawing->GetSelectedCount(&selected);
  };
  const auto peer = [&] {
    found.clear();
    tree.query(bgi::covered_by(query), std::back_inserter(found));
  };
  for (int i = 0; i < 20; ++i) {
    ours();
    peer();
  }
  const double ratio = Compare(work, 7, ours, peer);
  return {ratio, selected, found.size()};
}

// The window of 1 % of the drawing's area about its centre, at 10^4, 10^5 and 10^6 records; false on a
// mismatch.
bool CompareOnePercentWindows() {
  using namespace Planora;
  for (uint32_t count : {10000u, 100000u, 1000000u}) {
    Bench::TBenchDrawing bench = Bench::MakeBenchDrawing(count, 2024, /*boxSelector=*/false);
    CADSelectParams window = Bench::WindowOverEverything();
    constexpr double kSide = Bench::kExtent / 10;
    window.Pt1 = {Bench::kExtent / 2 - kSide / 2, Bench::kExtent / 2 - kSide / 2};
    window.Pt2 = {Bench::kExtent / 2 + kSide / 2, Bench::kExtent / 2 + kSide / 2};
    char work[64];
    std::snprintf(work, sizeof work, "1 %% window, %u records", count);
    const TWindowRun run = CompareWindow(work, bench, window);
    std::printf("  selected: ours %u, peer's covered boxes %zu\n", run.selected, run.covered);
    if (run.selected == 0 || run.selected > run.covered) return false;
  }
  return true;
}

} // namespace

int main() {
  using namespace Planora;
  double ratioAtLargest = 0;
  for (uint32_t count : {1000u, 10000u, 100000u}) {
    Bench::TBenchDrawing bench = Bench::MakeBenchDrawing(count);
    char work[64];
    std::snprintf(work, sizeof work, "window select, %u records", count);
    const TWindowRun run = CompareWindow(work, bench, Bench::WindowOverEverything());
    if (count == 100000) ratioAtLargest = run.ratio;
    if (run.selected != count || run.covered != count) {
      std::printf("mismatch: ours %u, peer %zu, expected %u\n", run.selected, run.covered, count);
      return 1;
    }
  }
  std::printf("ours/peer at 10^5 records: %.2f (target <= 3)\n", ratioAtLargest);
  if (!CompareOnePercentWindows()) {
    std::printf("mismatch in the 1 %% window\n");
    return 1;
  }
  return 0;
}
