// Hatching a seeded 10^4-vertex star with two families of about 10^3 scanlines each, ours against GEOS
// intersecting the same polygon with the same lines. GEOS gets each family's lines as one multi-line
// in one intersection, by far its faster way here (one call per line costs about 25 times more). Both
// must hatch the same length.
#include "Fundal/testing/TComparison.h"
#include "HatchBenchFigures.h"

#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Stripel::bench {
namespace {

constexpr int kRepetitions = 5;
const std::vector<double> kFamiliesDeg = {30.0, 120.0};
constexpr double kSpacing = 2 * kStarRadius / 1000;

int32_t AddLength(HatchFigDrawProcParms* r) {
  if (r->kind == kHatchDrawSegment) {
    *reinterpret_cast<double*>(r->user) += std::hypot(r->p2.x - r->p1.x, r->p2.y - r->p1.y);
  }
  return 0;
}

class TGeosHatch {
public:
  explicit TGeosHatch(const std::vector<HatchFigurePt>& star) : ctx_(GEOS_init_r()) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(star.size() + 1), 2);
    for (std::size_t i = 0; i <= star.size(); ++i) {
      const HatchFigurePt& p = star[i % star.size()];
      GEOSCoordSeq_setXY_r(ctx_, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    polygon_ = GEOSGeom_createPolygon_r(ctx_, GEOSGeom_createLinearRing_r(ctx_, seq), nullptr, 0);
    // Each family's scanlines: x = m * spacing in its scan frame, turned back to the figure.
    for (double deg : kFamiliesDeg) {
      const double rot = std::numbers::pi / 2 - deg * std::numbers::pi / 180;
      std::vector<GEOSGeometry*> lines;
      for (double m = std::floor(-kStarRadius / kSpacing); m * kSpacing <= kStarRadius; ++m) {
        GEOSCoordSequence* line = GEOSCoordSeq_create_r(ctx_, 2, 2);
        for (unsigned k = 0; k < 2; ++k) {
          const double x = m * kSpacing;
          const double y = k == 0 ? -2 * kStarRadius : 2 * kStarRadius;
          GEOSCoordSeq_setXY_r(ctx_, line, k, x * std::cos(rot) + y * std::sin(rot),
                               -x * std::sin(rot) + y * std::cos(rot));
        }
        lines.push_back(GEOSGeom_createLineString_r(ctx_, line));
      }
      families_.push_back(GEOSGeom_createCollection_r(ctx_, GEOS_MULTILINESTRING, lines.data(),
                                                      static_cast<unsigned>(lines.size())));
    }
  }
  ~TGeosHatch() {
    for (GEOSGeometry* g : families_) GEOSGeom_destroy_r(ctx_, g);
    GEOSGeom_destroy_r(ctx_, polygon_);
    GEOS_finish_r(ctx_);
  }
  TGeosHatch(const TGeosHatch&) = delete;
  TGeosHatch& operator=(const TGeosHatch&) = delete;

  // Answers the hatched length.
  double Hatch() const {
    double length = 0;
    for (GEOSGeometry* family : families_) {
      GEOSGeometry* cut = GEOSIntersection_r(ctx_, polygon_, family);
      double l = 0;
      GEOSLength_r(ctx_, cut, &l);
      length += l;
      GEOSGeom_destroy_r(ctx_, cut);
    }
    return length;
  }

private:
  GEOSContextHandle_t ctx_;
  GEOSGeometry* polygon_;
  std::vector<GEOSGeometry*> families_;
};

} // namespace
} // namespace Stripel::bench

int main() {
  using namespace Stripel::bench;
  const std::vector<Stripel::HatchFigurePt> star = StarFigure(10000);
  const TBenchPattern pattern(kFamiliesDeg, kSpacing);
  const TGeosHatch geos(star);
  double ours = 0;
  double peer = 0;
  auto hatch = [&] {
    ours = 0;
    uint64_t unused = 0;
    Stripel::HatchFigureParms parms = FigureParms(pattern.Id(), star, &unused);
    parms.drawProc = &AddLength;
    parms.drawUser = reinterpret_cast<uintptr_t>(&ours);
    pattern.Registry()->HatchFigure(&parms);
  };
  OrtivexBench::Compare("HatchFigure 10^4-vertex star, 2x10^3 lines", kRepetitions, hatch,
                        [&] { peer = geos.Hatch(); });
  std::printf("hatched length: ours %.6f, GEOS %.6f\n", ours, peer);
  if (std::fabs(ours - peer) > 1e-6 * peer) {
    std::fprintf(stderr, "the hatched lengths differ\n");
    return 1;
  }
  return 0;
}
