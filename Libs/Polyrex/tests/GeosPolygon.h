// GEOS polygons from Polyrex rings, for the tests' oracle and the comparison programs (GEOS is a peer:
// only they link it).
#pragma once

#include <vector>

#include <geos_c.h>

#include "Polyrex/PrxTypes.h"

namespace Polyrex::testing {

// A GEOS context for the lifetime of the holder.
class TGeosContext {
public:
  TGeosContext() : ctx_(GEOS_init_r()) {}
  ~TGeosContext() { GEOS_finish_r(ctx_); }
  TGeosContext(const TGeosContext&) = delete;
  TGeosContext& operator=(const TGeosContext&) = delete;

  GEOSContextHandle_t Ctx() const { return ctx_; }

private:
  GEOSContextHandle_t ctx_;
};

// The ring as a GEOS polygon the caller destroys; the ring is closed here.
inline GEOSGeometry* GeosPolygon(GEOSContextHandle_t ctx, const std::vector<PRX_XY>& ring) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(ring.size() + 1), 2);
  for (std::size_t i = 0; i <= ring.size(); ++i) {
    const PRX_XY& p = ring[i % ring.size()];
    GEOSCoordSeq_setXY_r(ctx, seq, static_cast<unsigned>(i), p.x, p.y);
  }
  return GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, seq), nullptr, 0);
}

inline double GeosArea(GEOSContextHandle_t ctx, const GEOSGeometry* geometry) {
  double area = 0;
  GEOSArea_r(ctx, geometry, &area);
  return area;
}

} // namespace Polyrex::testing
