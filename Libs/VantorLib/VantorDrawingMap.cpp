#include "VantorLib/VantorDrawingMap.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/GfxPointMap.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "StatLib/ChiSquare.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TVantorModelList.h"
#include "VantorLib/VantorDisagreement.h"
#include "VantorLib/VantorGeometry.h"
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

// The smaller of the world steps of a pixel along x and along y at `pixel`.
double PixelGroundSize(const Pictal::TGfxPointMap& map, const T_POINT2D& pixel) {
  const TMapTerms t = TermsAt(map, pixel);
  return std::min(std::hypot(t.j[0][0], t.j[0][1]), std::hypot(t.j[1][0], t.j[1][1]));
}

// The farthest a vertex of the image's figures lies from its stored world point where one lies beyond
// what tells two points apart there (a thousandth of a pixel beyond the map's rounding, as for the edits);
// -1 where none does.
double FarthestFigurePoint(const Pictal::TGfxPointMap& map, IVantorVectorsImp& vectors) {
  double farthest = -1.0;
  Contara::ForEachRecord<VS_VANTORVECTOR>(vectors.Records(), [&](VS_VANTORVECTOR& record) {
    ForEachVertex(record, [&](const VS_VANTORVECTORVERTEX& v) {
      const T_POINT2D world = map.Forward(v.image);
      const double off = std::max(std::fabs(world.x - v.world.x), std::fabs(world.y - v.world.y));
      if (!(off <= Fundal::IndistinctWithin(MapRounding(map, v.image), PixelGroundSize(map, v.image))))
        farthest = std::max(farthest, Distance(world, WorldXY(v)));
    });
  });
  return farthest;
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

double Squared(const T_POINT2D& a, const T_POINT2D& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The model fitted again on the pairs that `visitPairs` hands to the callable it is given, as the image
// fits it: false where that fit fails (the records fix no map of the model, or are more than its table
// holds), with `answer` kOutOfMemory where memory ran out.
template <class VisitPairs>
bool Refit(int32_t model, VisitPairs&& visitPairs, Pictal::TGfxPointMap& fitted, int32_t& answer) {
  Fundal::TOwnedPtr<Pictal::IGfxRotoTrans> fit;
  {
    Toolra::TMakeAllocSafe guard;
    fit.reset(Toolra::NewNoThrow<Pictal::IGfxRotoTransImp>());
  }
  if (fit == nullptr) return answer = Fundal::kOutOfMemory, false;
  int32_t code = fit->SetOption(0, model);
  visitPairs([&](const Pictal::GfxRotoTransPoint& pair) {
    if (code == Fundal::kOk) code = fit->AddRefPoint(&pair, nullptr);
  });
  if (code == Fundal::kOk) code = fit->Compute();
  if (code == Fundal::kOutOfMemory) answer = code;
  return code == Fundal::kOk && PointMapOf(*fit, fitted);
}

// Whether a stored map lies `apartSq` (the sum of its squared distances from the fit over the records)
// beyond what records whose fit left `residualSq` over `checks` can tell of a model of `unknowns`;
// `floor` is the least noise a record has (a pixel's ground size, or a length's two ends).
bool BeyondTheSurvey(double apartSq, double residualSq, int32_t checks, int32_t unknowns, double floor) {
  const double noiseSq = checks > 0 ? std::max(residualSq / checks, floor * floor)
                                    : kClickNoisePx * kClickNoisePx * floor * floor;
  return !(apartSq <= noiseSq * StatLib::ChiSquareQuantile(kAgreementLevel, unknowns));
}

// Where as many control points as the model needs are used but fix no map of it (a layout that fixes
// none, a survey past what the fit takes): the map is left out only when it puts every one of them farther
// from its X, Y than they lie apart (their X, Y's box), and than kClickNoisePx of its pixel: no survey of
// those points is that far off. Fewer points (others deleted after the fit) tell nothing. The verdict's
// `survey` is minus how far apart they lie.
template <class VisitUsed>
TDrawingMapVerdict JudgeOnPointsAlone(const Pictal::TGfxPointMap& map, int32_t needed, VisitUsed&& visitUsed) {
  double nearest = std::numeric_limits<double>::infinity(), farthest = 0.0;
  T_POINT2D low{HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL}, centre{};
  int32_t count = 0;
  visitUsed([&](const VantorRctfdGCPoint& point) {
    const T_POINT2D xy{point.objPt.x, point.objPt.y};
    const double off = Distance(map.Forward(point.photoPt), xy);
    nearest = std::min(nearest, off), farthest = std::max(farthest, off);
    low = {std::min(low.x, xy.x), std::min(low.y, xy.y)}, high = {std::max(high.x, xy.x), std::max(high.y, xy.y)};
    centre = {centre.x + point.photoPt.x, centre.y + point.photoPt.y};
    ++count;
  });
  if (count < needed) return {};
  const double apart = Distance(high, low);
  const double allowed = std::max(apart, kClickNoisePx * PixelGroundSize(map, {centre.x / count, centre.y / count}));
  if (!(nearest > allowed)) return {};
  return {kRotoTransControlPointsElsewhere, farthest, -apart};
}

// Each record of `list` that computations use: not flagged `notUsed`, every number finite.
template <class Record, class Take>
void ForEachUsed(const auto& list, const auto& rules, uint32_t notUsed, Take&& take) {
  TVantorModelList<Record>(list, nullptr, nullptr, rules).ForEach([&](const Record& record) {
    if ((record.flags & notUsed) == 0 && FiniteRecord(record)) take(record);
  });
}

// The framing judged on its control points used in computations (JudgeDrawingMap).
TDrawingMapVerdict JudgeOnControlPoints(const Pictal::TGfxPointMap& map, const VS_CMPIMAGE& image) {
  TDrawingMapVerdict verdict;
  const int32_t unknowns = map.model == kModelBilinear ? 8 : map.model == 1 ? 6 : 4;
  const auto visitUsed = [&](auto&& take) {
    ForEachUsed<VantorRctfdGCPoint>(image.gcPoints, kRctfdGCPointRules, kGCPointNotUsed, take);
  };
  Pictal::TGfxPointMap fitted;
  if (!Refit(map.model, [&](auto&& add) { visitUsed([&](const auto& point) { add(FramingPair(point)); }); },
             fitted, verdict.answer))
    return verdict.answer == Fundal::kOk ? JudgeOnPointsAlone(map, unknowns / 2, visitUsed) : verdict;
  double apartSq = 0.0, residualSq = 0.0;
  T_POINT2D centre{};
  int32_t count = 0;
  visitUsed([&](const VantorRctfdGCPoint& point) {
    const T_POINT2D xy{point.objPt.x, point.objPt.y};
    const T_POINT2D stored = map.Forward(point.photoPt), fit = fitted.Forward(point.photoPt);
    apartSq += Squared(stored, fit);
    residualSq += Squared(fit, xy);
    verdict.distance = std::max(verdict.distance, Distance(stored, xy));
    verdict.survey = std::max(verdict.survey, Distance(fit, xy));
    centre = {centre.x + point.photoPt.x, centre.y + point.photoPt.y};
    ++count;
  });
  const double pixel = PixelGroundSize(fitted, {centre.x / count, centre.y / count});
  if (BeyondTheSurvey(apartSq, residualSq, 2 * count - unknowns, unknowns, pixel))
    verdict.reason = kRotoTransControlPointsElsewhere;
  return verdict;
}

// The scaling judged on its known measures used in computations (JudgeDrawingMap).
TDrawingMapVerdict JudgeOnKnownMeasures(const Pictal::TGfxPointMap& map, const VS_CMPIMAGE& image) {
  TDrawingMapVerdict verdict;
  const auto visitUsed = [&](auto&& take) {
    ForEachUsed<VantorRctfdMeasure>(image.knownMeasures, kKnownMeasureRules, kMeasureNotUsed, take);
  };
  Pictal::TGfxPointMap fitted;
  if (!Refit(map.model, [&](auto&& add) { visitUsed([&](const auto& measure) { add(ScalingPair(measure)); }); },
             fitted, verdict.answer))
    return verdict;
  double apartSq = 0.0, residualSq = 0.0;
  int32_t count = 0;
  visitUsed([&](const VantorRctfdMeasure& measure) {
    const double stored = Distance(map.Forward(measure.p1), map.Forward(measure.p2));
    const double fit = Distance(fitted.Forward(measure.p1), fitted.Forward(measure.p2));
    apartSq += (stored - fit) * (stored - fit);
    residualSq += (fit - measure.length) * (fit - measure.length);
    verdict.distance = std::max(verdict.distance, std::fabs(stored - measure.length));
    verdict.survey = std::max(verdict.survey, std::fabs(fit - measure.length));
    ++count;
  });
  // One length fixes one scale for both axes; more fix each axis.
  const int32_t unknowns = std::min(count, 2);
  const double ends = std::sqrt(2.0) * PixelGroundSize(fitted, {});
  if (BeyondTheSurvey(apartSq, residualSq, count - unknowns, unknowns, ends))
    verdict.reason = kRotoTransMeasuresElsewhere;
  return verdict;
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
  if (image.image.vectors != nullptr) {
    const double farthest = FarthestFigurePoint(map, *image.image.vectors);
    if (farthest >= 0.0) return {kRotoTransFiguresElsewhere, farthest};
  }
  return Framed(map) ? JudgeOnControlPoints(map, image) : JudgeOnKnownMeasures(map, image);
}

}  // namespace VantorLib
