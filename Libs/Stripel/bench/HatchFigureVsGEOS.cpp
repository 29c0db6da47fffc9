// Hatching a seeded 10^4-vertex star with two families of about 10^3 scanlines, ours against GEOS
// intersecting the same polygon with the same lines, in one run. GEOS gets each family's lines as one
// multi-line in one intersection, by far its faster way (one call per line costs about 25 times more
// on this polygon). Prints the medians of 5 runs, the ratio ours/GEOS and the hatched length of both.
#include "HatchBenchFigures.h"

#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace Stripel::bench {
namespace {

constexpr int kRuns = 5;
const std::vector<double> kFamiliesDeg = {30.0, 120.0};
constexpr double kSpacing = 2 * kStarRadius / 1000;

double MedianMs(const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[kRuns / 2];
}

struct TSum {
  double length = 0;
};

int32_t AddLength(HatchFigDrawProcParms* r) {
  if (r->kind == kHatchDrawSegment) reinterpret_cast<TSum*>(r->user)->length += std::hypot(r->p2.x - r->p1.x, r->p2.y - r->p1.y);
  return 0;
}

class TGeosRun {
public:
  explicit TGeosRun(const std::vector<HatchFigurePt>& star) : ctx_(GEOS_init_r()) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(star.size() + 1), 2);
    for (std::size_t i = 0; i <= star.size(); ++i) {
      GEOSCoordSeq_setXY_r(ctx_, seq, static_cast<unsigned>(i), star[i % star.size()].x, star[i % star.size()].y);
    }
    polygon_ = GEOSGeom_createPolygon_r(ctx_, GEOSGeom_createLinearRing_r(ctx_, seq), nullptr, 0);
    // The scanlines of each family, in the scan frame x = m * spacing, turned back to the figure.
    for (double deg : kFamiliesDeg) {
      const double rot = std::numbers::pi / 2 - deg * std::numbers::pi / 180;
      std::vector<GEOSGeometry*> family;
      for (double x = std::floor(-kStarRadius / kSpacing) * kSpacing; x <= kStarRadius; x += kSpacing) {
        GEOSCoordSequence* line = GEOSCoordSeq_create_r(ctx_, 2, 2);
        for (unsigned k = 0; k < 2; ++k) {
          const double y = k == 0 ? -2 * kStarRadius : 2 * kStarRadius;
          GEOSCoordSeq_setXY_r(ctx_, line, k, x * std::cos(rot) + y * std::sin(rot), -x * std::sin(rot) + y * std::cos(rot));
        }
        family.push_back(GEOSGeom_createLineString_r(ctx_, line));
      }
      lineCount_ += family.size();
      multis_.push_back(GEOSGeom_createCollection_r(ctx_, GEOS_MULTILINESTRING, family.data(),
                                                    static_cast<unsigned>(family.size())));
    }
  }
  ~TGeosRun() {
    for (GEOSGeometry* g : multis_) GEOSGeom_destroy_r(ctx_, g);
    GEOSGeom_destroy_r(ctx_, polygon_);
    GEOS_finish_r(ctx_);
  }
  std::size_t LineCount() const { return lineCount_; }

  // Answers the hatched length.
  double Intersect() const {
    double length = 0;
    for (GEOSGeometry* g : multis_) {
      GEOSGeometry* cut = GEOSIntersection_r(ctx_, polygon_, g);
      double l = 0;
      GEOSLength_r(ctx_, cut, &l);
      length += l;
      GEOSGeom_destroy_r(ctx_, cut);
    }
    return length;
  }

  GEOSContextHandle_t ctx_;
  GEOSGeometry* polygon_;
  std::size_t lineCount_ = 0;
  std::vector<GEOSGeometry*> multis_;
};

} // namespace
} // namespace Stripel::bench

int main() {
  using namespace Stripel::bench;
  const std::vector<Stripel::HatchFigurePt> star = StarFigure(10000);
  const TBenchPattern pattern(kFamiliesDeg, kSpacing);
  const TGeosRun geos(star);

  TSum ours;
  double geosLength = 0;
  const double oursMs = MedianMs([&] {
    ours = {};
    uint64_t unused = 0;
    Stripel::HatchFigureParms parms = FigureParms(pattern.Id(), star, &unused);
    parms.drawProc = &AddLength;
    parms.drawUser = reinterpret_cast<uintptr_t>(&ours);
    pattern.Registry()->HatchFigure(&parms);
  });
  const double geosMs = MedianMs([&] { geosLength = geos.Intersect(); });

  std::printf("Hatching a %zu-vertex star with %zu scanlines in %zu families (median of %d runs)\n", star.size(),
              geos.LineCount(), kFamiliesDeg.size(), kRuns);
  std::printf("  ours  %10.3f ms  hatched length %.6f\n", oursMs, ours.length);
  std::printf("  GEOS  %10.3f ms  hatched length %.6f\n", geosMs, geosLength);
  std::printf("  ratio ours/GEOS: %.4f\n", oursMs / geosMs);
  return 0;
}
