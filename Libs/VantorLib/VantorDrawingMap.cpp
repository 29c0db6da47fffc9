#include "VantorLib/VantorDrawingMap.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/GfxPointMap.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TVantorModelList.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorProjectRecords.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VectorVertices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

constexpr int32_t kModelAxisScales = 2, kModelBilinear = 3;

bool Framed(const Pictal::TGfxPointMap& map) { return map.model != kModelAxisScales; }

double Largest(const T_POINT2D& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

// The forward map's Jacobian at a pixel (columns: the world steps of a pixel along x and along y) and the
// sums of the magnitudes of the terms each world coordinate adds up.
struct TMapTerms {
  double j[2][2];
  double sumX, sumY;
};

TMapTerms TermsAt(const Pictal::TGfxPointMap& map, const T_POINT2D& p) {
  const double* c = map.c;
  switch (map.model) {
  case 0: {
    const double dx = p.x - c[0], dy = p.y - c[1];
    return {{{c[3], -c[2]}, {c[2], c[3]}},
            std::fabs(c[3] * dx) + std::fabs(c[2] * dy) + std::fabs(c[4]),
            std::fabs(c[3] * dy) + std::fabs(c[2] * dx) + std::fabs(c[5])};
  }
  case 1: {
    const double dx = p.x - c[0], dy = p.y - c[1];
    return {{{c[2], c[3]}, {c[5], c[4]}},
            std::fabs(c[2] * dx) + std::fabs(c[3] * dy) + std::fabs(c[6]),
            std::fabs(c[4] * dy) + std::fabs(c[5] * dx) + std::fabs(c[7])};
  }
  case kModelAxisScales:
    return {{{c[0], 0.0}, {0.0, c[1]}}, std::fabs(p.x * c[0]), std::fabs(p.y * c[1])};
  case kModelBilinear:
    return {{{c[1] + c[3] * p.y, c[2] + c[3] * p.x}, {c[5] + c[7] * p.y, c[6] + c[7] * p.x}},
            std::fabs(c[0]) + std::fabs(c[1] * p.x) + std::fabs(c[2] * p.y) + std::fabs(c[3] * p.x * p.y),
            std::fabs(c[4]) + std::fabs(c[5] * p.x) + std::fabs(c[6] * p.y) + std::fabs(c[7] * p.x * p.y)};
  default: return {{{1.0, 0.0}, {0.0, 1.0}}, std::fabs(p.x), std::fabs(p.y)};
  }
}

double Distance(const T_POINT2D& a, const T_POINT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The farthest a vertex of the image's figures lies from its stored world point where one lies beyond
// MapRounding; -1 where none does.
double FarthestFigurePoint(const Pictal::TGfxPointMap& map, IVantorVectorsImp& vectors, bool& anyFigure) {
  double farthest = -1.0;
  Contara::ForEachRecord<VS_VANTORVECTOR>(vectors.Records(), [&](VS_VANTORVECTOR& record) {
    ForEachVertex(record, [&](const VS_VANTORVECTORVERTEX& v) {
      anyFigure = true;
      const T_POINT2D world = map.Forward(v.image);
      const double off = std::max(std::fabs(world.x - v.world.x), std::fabs(world.y - v.world.y));
      if (!(off <= MapRounding(map, v.image))) farthest = std::max(farthest, Distance(world, WorldXY(v)));
    });
  });
  return farthest;
}

// The nearest a control point used in computations lies from its X, Y where every one (one at least)
// lies farther than `size`; -1 otherwise.
double NearestControlPointBeyond(const Pictal::TGfxPointMap& map, const VS_CMPIMAGE& image, double size) {
  double nearest = std::numeric_limits<double>::infinity();
  bool allBeyond = true;
  TVantorModelList<VantorRctfdGCPoint>(image.gcPoints, nullptr, nullptr, kRctfdGCPointRules)
      .ForEach([&](const VantorRctfdGCPoint& point) {
        if ((point.flags & kGCPointNotUsed) != 0) return;
        const double off = Distance(map.Forward(point.photoPt), {point.objPt.x, point.objPt.y});
        allBeyond = allBeyond && off > size;
        nearest = std::min(nearest, off);
      });
  return allBeyond && std::isfinite(nearest) ? nearest : -1.0;
}

// The diagonal of the world box of the pixels' box through the map; 0 for no pixels or a map that cannot
// be applied at a corner.
template <class VisitPixels>
double WorldSizeOfBox(Pictal::IGfxRotoTrans& map, VisitPixels&& visitPixels) {
  bool any = false;
  T_POINT2D low{}, high{};
  visitPixels([&](const T_POINT2D& p) {
    low = any ? T_POINT2D{std::min(low.x, p.x), std::min(low.y, p.y)} : p;
    high = any ? T_POINT2D{std::max(high.x, p.x), std::max(high.y, p.y)} : p;
    any = true;
  });
  if (!any) return 0.0;
  T_POINT2D worldLow{HUGE_VAL, HUGE_VAL}, worldHigh{-HUGE_VAL, -HUGE_VAL};
  for (const T_POINT2D& corner : {low, high, T_POINT2D{low.x, high.y}, T_POINT2D{high.x, low.y}}) {
    T_POINT2D world{};
    if (map.ApplyRotoTrans(&corner, &world) != Fundal::kOk) return 0.0;
    worldLow = {std::min(worldLow.x, world.x), std::min(worldLow.y, world.y)};
    worldHigh = {std::max(worldHigh.x, world.x), std::max(worldHigh.y, world.y)};
  }
  const double size = Distance(worldHigh, worldLow);
  return std::isfinite(size) ? size : 0.0;
}

// WorldSizeOfBox of the trapezium's corners, or where they coincide, of the pixels `visitControlPoints`
// hands to the callable it is given.
template <class VisitControlPoints>
double WorldSizeOfOutline(Pictal::IGfxRotoTrans& map, const T_POINT2D (&trapezium)[4],
                          VisitControlPoints&& visitControlPoints) {
  const bool spans = std::any_of(trapezium + 1, trapezium + 4, [&](const T_POINT2D& c) {
    return c.x != trapezium[0].x || c.y != trapezium[0].y;
  });
  if (spans)
    return WorldSizeOfBox(map, [&](const auto& visit) {
      for (const T_POINT2D& corner : trapezium) visit(corner);
    });
  return WorldSizeOfBox(map, visitControlPoints);
}

}  // namespace

double MapRounding(const Pictal::TGfxPointMap& map, const T_POINT2D& pixel) {
  const TMapTerms t = TermsAt(map, pixel);
  const double norm = std::hypot(std::hypot(t.j[0][0], t.j[0][1]), std::hypot(t.j[1][0], t.j[1][1]));
  const double det = std::fabs(t.j[0][0] * t.j[1][1] - t.j[0][1] * t.j[1][0]);
  if (!(det > 0.0) || !std::isfinite(norm)) return std::numeric_limits<double>::infinity();
  // A pixel of models 0 and 1 is taken as its offset from the centre the coefficients hold.
  const double centre = map.model == 0 || map.model == 1 ? Largest({map.c[0], map.c[1]}) : 0.0;
  const double condition = norm * norm / det;
  return kRoundTripRoundings * std::numeric_limits<double>::epsilon() *
         (condition * std::max(t.sumX, t.sumY) + norm * (Largest(pixel) + centre));
}

double ImageWorldSize(Pictal::IGfxRotoTrans& map, const VS_CMPIMAGE& image) {
  return WorldSizeOfOutline(map, image.trapezium, [&](const auto& visit) {
    TVantorModelList<VantorRctfdGCPoint>(image.gcPoints, nullptr, nullptr, kRctfdGCPointRules)
        .ForEach([&](const VantorRctfdGCPoint& point) { visit(point.photoPt); });
  });
}

double ImageWorldSize(IVantorRectifiedImage& image) {
  Pictal::IGfxRotoTrans* held = nullptr;
  T_POINT2D trapezium[4]{};
  if (image.GetRotoTrans(&held) != Fundal::kOk || held == nullptr) return 0.0;
  const auto map = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(held);
  if (image.GetTrapezium(trapezium) != Fundal::kOk) return 0.0;
  return WorldSizeOfOutline(*map.get(), trapezium, [&](const auto& visit) {
    uint32_t count = 0;
    image.GetGCPointCount(&count);
    for (uint32_t i = 0; i < count; ++i) {
      VantorRctfdGCPoint point{};
      point.size = sizeof point;
      if (image.GetGCPoint(i, &point) == Fundal::kOk) visit(point.photoPt);
    }
  });
}

bool FramedOnControlPoints(Pictal::IGfxRotoTrans& rotoTrans) {
  Pictal::TGfxPointMap map;
  return PointMapOf(rotoTrans, map) && Framed(map);
}

TDrawingMapVerdict JudgeDrawingMap(Pictal::IGfxRotoTrans& rotoTrans, const VS_CMPIMAGE& image) {
  Pictal::TGfxPointMap map;
  if (!PointMapOf(rotoTrans, map)) return {};
  bool anyFigure = false;
  if (image.image.vectors != nullptr) {
    const double farthest = FarthestFigurePoint(map, *image.image.vectors, anyFigure);
    if (farthest >= 0.0) return {kRotoTransFiguresElsewhere, farthest};
  }
  if (anyFigure || !Framed(map)) return {};
  const double size = ImageWorldSize(rotoTrans, image);
  if (!(size > 0.0)) return {};
  const double nearest = NearestControlPointBeyond(map, image, size);
  if (nearest >= 0.0) return {kRotoTransControlPointsElsewhere, nearest};
  return {};
}

}  // namespace VantorLib
