#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace Polyrex::testing {

TShape MakeShape(const std::vector<PRX_XY>& points, bool closed) {
  PRX_HSHP shape = nullptr;
  EXPECT_EQ(PrxShpAlloc(&shape, 0, 32), kPrxOk);
  for (const PRX_XY& p : points) {
    const PRX_POINT vertex{p.x, p.y, 0.0, 0};
    EXPECT_EQ(PrxShpAddVtx(shape, &vertex, nullptr, nullptr), kPrxOk);
  }
  PrxShpModifyFlags(shape, kPrxShapeClosed, closed ? 1 : 0);
  return TShape(shape);
}

std::vector<PRX_XY> Vertices(PRX_HSHP shape) {
  uint32_t n = 0;
  PrxShpGetSize(shape, &n);
  std::vector<PRX_XY> points;
  for (uint32_t i = 0; i < n; ++i) {
    PRX_POINT p{};
    PrxShpGetVtx(shape, i, &p, nullptr);
    points.push_back({p.x, p.y});
  }
  return points;
}

std::string Describe(PRX_HSHP shape, int decimals) {
  std::string text = PrxShpCheckFlags(shape, kPrxShapeClosed) == kPrxOk ? "closed" : "open";
  for (const PRX_XY& p : Vertices(shape)) {
    char buf[80];
    auto clean = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
    std::snprintf(buf, sizeof buf, " %.*f,%.*f", decimals, clean(p.x), decimals, clean(p.y));
    text += buf;
  }
  return text;
}

std::string Describe(PRX_HSHPSET set, int decimals) {
  uint32_t n = 0;
  PrxShpSetGetSize(set, &n);
  std::string text;
  for (uint32_t i = 0; i < n; ++i) {
    PRX_HSHP shape = nullptr;
    PrxShpSetGetShape(set, i, &shape, nullptr);
    text += i ? " | " : "";
    text += Describe(shape, decimals);
  }
  return text;
}

double AreaOf(PRX_HSHP shape) {
  double area = -1;
  EXPECT_EQ(PrxShpCalcArea(shape, &area), kPrxOk);
  return area;
}

} // namespace Polyrex::testing
