// Speed of the raster-to-vector kernel: thinning and chain acquisition of a 4000 x 3000 synthetic line
// drawing, and building the chain tree of 10^5 chains and joining them across their gaps.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Tarvel3/ITarvelBWImageImp.h"
#include "Tarvel3/ITarvelChainDBImp.h"
#include "Tarvel3/ITarvelChainImp.h"
#include "Tarvel3/ITarvelChainTreeImp.h"
#include "Tarvel3/ITarvelThinnerImp.h"
#include "Tarvel3/Tarvel3Steps.h"
#include "Win32/GlobalMemory.h"
#include "Win32/WinGdi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace Tarvel3 {
namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
// DIB rows are padded to whole 32-bit words: 4000 pixels take 125 words, or 500 bytes.
constexpr size_t kStride = (kWidth + 31) / 32 * 4;

// The bytes of a bottom-up DIB (foreground 1 bits) with `lines` random straight strokes of the given
// thickness.
std::vector<uint8_t> Drawing(int lines, int thickness, uint32_t seed) {
  // The pixels start at byte 48, after the 40-byte header and two 4-byte colour entries. Colour 1
  // stays at zero, which is black.
  std::vector<uint8_t> block(48 + kStride * kHeight, 0);
  Win32::BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = kWidth;
  header.biHeight = kHeight;
  header.biPlanes = 1;
  header.biBitCount = 1;
  std::memcpy(block.data(), &header, sizeof header);
  block[40] = block[41] = block[42] = 255; // colour 0 white: 0 bits are background
  auto set = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    // The bottom row is stored first and the highest bit of a byte is its leftmost pixel: (10,
    // 2999) is bit 0x20 of byte 49.
    block[48 + kStride * static_cast<size_t>(kHeight - 1 - y) + static_cast<size_t>(x / 8)] |=
        static_cast<uint8_t>(0x80 >> (x % 8));
  };
  // A fixed seed makes the generator repeat its sequence, so each run measures the same drawing.
  std::mt19937 random(seed);
  // One buffer serves all strokes: offsets are -400 to 400 on each axis, so a line has at most 400
  // steps, well below the 7000 entries.
  std::vector<uint32_t> steps(kWidth + kHeight);
  for (int i = 0; i < lines; ++i) {
    Fundal::T_IPOINT2D p{static_cast<int32_t>(random() % kWidth), static_cast<int32_t>(random() % kHeight)};
    // The end may lie outside the image; `set` drops the pixels that do.
    const Fundal::T_IPOINT2D to{p.x + static_cast<int32_t>(random() % 801) - 400,
                                p.y + static_cast<int32_t>(random() % 801) - 400};
    uint32_t count = 0;
    LinearStepsDDA(&p, &to, steps.data(), &count);
    // A line of `count` steps has count + 1 pixels, so the last pass draws the end point without
    // moving on.
    for (uint32_t k = 0; k <= count; ++k) {
      for (int dy = 0; dy < thickness; ++dy) {
        for (int dx = 0; dx < thickness; ++dx) set(p.x + dx, p.y + dy);
      }
      if (k < count) RelStep(&p, steps[k]);
    }
  }
  return block;
}

// An image over a copy of the bytes; Reset puts the bytes back for the next iteration.
struct TImage {
  // Only a reference to `bytes` is kept, so the vector must outlive this object. The block is
  // filled before the image receives it, and Reset goes on writing through the same handle
  // afterwards.
  explicit TImage(const std::vector<uint8_t>& bytes) : bytes_(bytes), dib_(Win32::GlobalAlloc(Win32::GMEM_MOVEABLE, bytes.size())) {
    Reset();
    image->SetHDIB(dib_, /*owned=*/1);
  }
  void Reset() {
    std::memcpy(Win32::GlobalLock(dib_), bytes_.data(), bytes_.size());
    Win32::GlobalUnlock(dib_);
  }
  const std::vector<uint8_t>& bytes_;
  Win32::HGLOBAL dib_;
  Fundal::TOwnedPtr<ITarvelBWImageImp> image{new ITarvelBWImageImp()};
};

// Thinning alters the pixels, so without the Reset later iterations would work on lines that are
// already thin. The restoring copy runs with the timer paused.
void BM_Thinning(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Drawing(400, 4, 1);
  TImage image(bytes);
  Fundal::TOwnedPtr<ITarvelThinnerImp> thinner(new ITarvelThinnerImp());
  thinner->SetBitmap(image.image.get());
  for (auto _ : state) {
    state.PauseTiming();
    image.Reset();
    state.ResumeTiming();
    benchmark::DoNotOptimize(thinner->Execute(kThinnerFourPass, nullptr, nullptr));
  }
  thinner->SetBitmap(nullptr);
}
BENCHMARK(BM_Thinning)->Unit(benchmark::kMillisecond);

// The strokes are one pixel thick, so acquisition is measured without a thinning pass first. Each
// iteration gets restored pixels and an empty database, both prepared with the timer paused.
void BM_AcquireChainsByROI(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Drawing(2000, 1, 2);
  TImage image(bytes);
  size_t chains = 0;
  for (auto _ : state) {
    state.PauseTiming();
    image.Reset();
    Fundal::TOwnedPtr<ITarvelChainDBImp> db(new ITarvelChainDBImp());
    state.ResumeTiming();
    benchmark::DoNotOptimize(image.image->AcquireChainsByROI(nullptr, db.get()));
    state.PauseTiming();
    uint32_t count = 0;
    db->GetChainCount(&count);
    chains = count;
    db.reset(); // freeing the chains is not part of the acquisition
    // The timer must be running again when the loop turns, because the next iteration begins by
    // pausing it.
    state.ResumeTiming();
  }
  // Reports the count of the last iteration, not a sum over all of them.
  state.counters["chains"] = static_cast<double>(chains);
}
BENCHMARK(BM_AcquireChainsByROI)->Unit(benchmark::kMillisecond);

// 10^5 chains: paths cut into chains whose facing ends lie within 2 pixels of each other.
Fundal::TOwnedPtr<ITarvelChainDBImp> SplitPaths(uint32_t chains) {
  Fundal::TOwnedPtr<ITarvelChainDBImp> db(new ITarvelChainDBImp());
  std::mt19937 random(3);
  // `made` alone ends the loops, and the inner test on it keeps the total exact: 100000 chains
  // come from 10000 paths of 10 pieces, while 25 would leave the third path with 5.
  for (uint32_t made = 0, path = 0; made < chains; ++path) {
    Fundal::T_IPOINT2D p{static_cast<int32_t>(random() % 100000), static_cast<int32_t>(random() % 100000)};
    for (int piece = 0; piece < 10 && made < chains; ++piece, ++made) {
      Fundal::TOwnedPtr<ITarvelChainImp> chain(new ITarvelChainImp());
      chain->SetStartPt(&p);
      const uint32_t direction = random() % 8;
      // All 20 steps share one direction, so each chain is straight and the bends fall between
      // chains.
      for (int k = 0; k < 20; ++k) chain->AddStep(direction);
      if (random() % 2 != 0) chain->Invert();
      db->AddChain(chain.get());
      chain->GetEndPt(&p);
      // The next piece starts from the end point reported after the possible Invert, shifted by -2
      // to 2 on each axis.
      p.x += static_cast<int32_t>(random() % 5) - 2;
      p.y += static_cast<int32_t>(random() % 5) - 2;
    }
  }
  return db;
}

// The database is built once, outside the loop, and shared by all iterations. The tree is a local
// of the loop body, so its release counts towards the measured time.
void BM_ChainTreeBuild(benchmark::State& state) {
  const auto db = SplitPaths(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    Fundal::TOwnedPtr<ITarvelChainTreeImp> tree(new ITarvelChainTreeImp());
    benchmark::DoNotOptimize(tree->BuildFromChainDB(db.get()));
  }
}
BENCHMARK(BM_ChainTreeBuild)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ChainTreeBuildAndJoin(benchmark::State& state) {
  Fundal::TOwnedPtr<ITarvelChainDBImp> db;
  Fundal::TOwnedPtr<ITarvelChainTreeImp> tree;
  for (auto _ : state) {
    state.PauseTiming();
    // The old tree goes before the database it was built from is replaced, and both are released
    // while the timer is paused.
    tree.reset();
    db = SplitPaths(static_cast<uint32_t>(state.range(0))); // joins change the chains: fresh ones each time
    state.ResumeTiming();
    tree.reset(new ITarvelChainTreeImp());
    tree->BuildFromChainDB(db.get());
    // The argument 2 matches the largest shift per axis that SplitPaths puts between consecutive
    // pieces.
    benchmark::DoNotOptimize(tree->JoinSplittedChains(2));
  }
}
BENCHMARK(BM_ChainTreeBuildAndJoin)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Tarvel3
