// A stored georeference is the map of the drawing stored with it. A project whose map a coefficient
// changed after the save (3e15, -3e15, 1e13 in turn, each coefficient the model uses, each model) opens
// with the map left out and named with how far it puts the drawing, the figures' and control points'
// numbers as stored, and a save writes no map again; sound maps at survey coordinates, with figures the
// program drew in pixels and in the world and control points a survey put within its error, open as
// they were. What used to go wrong: a first coefficient of 3e15 put a board surveyed at 5e6 m 2.7e12 m
// away, opened georeferenced and was saved back.
#include "Fundal/testing/NewFailure.h"
#include "Pictal/GfxPointMap.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/VantorDrawingMap.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VectorVertices.h"
#include "VantorPrjFixtures.h"
#include "VantorProjectFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using namespace Testing;
using Fundal::kOk;
using Fundal::T_POINT2D;

constexpr double kEps = std::numeric_limits<double>::epsilon();

// The maps a rectified image is georeferenced with: a similarity turned 20 degrees, affines of unequal
// and of mirrored axes, two axis scales (a scaling by known lengths, which has no offset) and a bilinear
// map, with pixels of 2 mm; `offset` moves the world (survey coordinates).
struct TMapCase {
  const char* name;
  int32_t model;
  int coefficients;  // those the map uses (a bilinear map's inverse only seeds its iteration)
  double c[8];
};

TMapCase Turned(const T_POINT2D& offset) {
  const double a = 0.002 * std::cos(20 * std::numbers::pi / 180), b = 0.002 * std::sin(20 * std::numbers::pi / 180);
  return {"similarity turned 20 degrees", 0, 6, {2000, 1500, b, a, offset.x, offset.y}};
}

std::vector<TMapCase> MapCases(const T_POINT2D& offset) {
  return {Turned(offset),
          {"affine, unequal scales", 1, 8, {2000, 1500, 0.002, 0.0003, 0.0026, -0.0001, offset.x, offset.y}},
          {"affine, mirrored axes", 1, 8, {2000, 1500, -0.002, 0.0001, 0.0025, 0.0002, offset.x, offset.y}},
          {"axis scales", 2, 2, {0.002, 0.0026}},
          {"bilinear", 3, 8, {offset.x, 0.002, 0.0001, 4e-9, offset.y, -0.0002, 0.0025, 6e-9}}};
}

// The map of the case: restored from its coefficients, a bilinear one fitted (forward and inverse) to
// its exact forward map on a grid, as the framing fits it.
Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> MapOf(const TMapCase& c) {
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> map(new Pictal::IGfxRotoTransImp());
  if (c.model != 3) {
    Pictal::GfxRotoTransStreamableCoeffs coeffs{};
    coeffs.size = sizeof coeffs;
    coeffs.mode = uint32_t(c.model);
    std::copy(c.c, c.c + c.coefficients, coeffs.coeffs);
    EXPECT_EQ(map->InitFromStreamableCoeffs(&coeffs), kOk);
    return map;
  }
  map->SetOption(0, 3);
  for (double x = 0; x <= 4000; x += 1000) {
    for (double y = 0; y <= 3000; y += 750) {
      Pictal::GfxRotoTransPoint pair{};
      pair.size = sizeof pair;
      pair.first = {x, y};
      pair.second = Pictal::GfxBilinearForward(c.c, pair.first);
      EXPECT_EQ(map->AddRefPoint(&pair, nullptr), kOk);
    }
  }
  EXPECT_EQ(map->Compute(), kOk);
  return map;
}

T_POINT2D Forward(Pictal::IGfxRotoTrans& map, const T_POINT2D& p) {
  T_POINT2D w{};
  EXPECT_EQ(map.ApplyRotoTrans(&p, &w), kOk);
  return w;
}

// A project with a rectified image of 4000 x 3000 pixels georeferenced by `map`: with `figures`, a
// polyline drawn in pixels over the image and beyond its edges by up to its size, a circle, and a
// rectangle typed in the world (its world corners exact, its pixels the inverse map of them); control
// points the survey put within 5 mm of the map, one left out of computations 100 km off and one used whose
// X was typed a digit too long (confirmed).
struct TDrawnProject {
  PrjPtr project = MakeCodecProject();
  uint32_t srcId = 0, cmpId = 0;

  TDrawnProject(Pictal::IGfxRotoTransImp& map, bool figures) {
    srcId = AddSource(*project, "photo.jpg", 4000, 3000);
    SrcImageRef source = SourceAt(*project, 0);
    cmpId = AddComputed(*source, kCmpKindRectified, "rect.tif");
    CmpImageRef computed = ComputedByID(*source, cmpId);
    auto& image = *dynamic_cast<IVantorRectifiedImage*>(computed.get());
    const T_POINT2D corners[4] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    EXPECT_EQ(image.SetTrapezium(corners), kOk);
    const struct {
      const char* code;
      T_POINT2D photo, error;
      uint32_t flags;
    } points[] = {{"P1", {300, 200}, {0.004, -0.003}, 0},          {"P2", {3700, 250}, {-0.002, 0.001}, 0},
                  {"P3", {3600, 2800}, {0.003, 0.002}, 0},         {"P4", {400, 2750}, {-0.001, -0.004}, 0},
                  {"FAR", {2000, 1500}, {1e5, 0}, kGCPointNotUsed}, {"SLIP", {1000, 1000}, {4.5e7, 0}, 0}};
    for (const auto& p : points) {
      VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      std::strcpy(point.code, p.code);
      point.photoPt = p.photo;
      const T_POINT2D w = Forward(map, p.photo);
      point.objPt = {w.x + p.error.x, w.y + p.error.y, 1.5};
      point.flags = p.flags;
      EXPECT_EQ(image.AddGCPoint(&point, nullptr), kOk);
    }
    if (figures) Draw(map);
    EXPECT_EQ(image.SetRotoTrans(&map), kOk);
  }

  VS_CMPIMAGE& Record() {
    VS_CMPIMAGE* record = nullptr;
    EXPECT_EQ(project->GetCmpImageRecByID(srcId, cmpId, &record, nullptr), kOk);
    return *record;
  }

  void Draw(Pictal::IGfxRotoTransImp& map) {
    IVantorVectorsImp& vectors = *Record().image.vectors;
    const auto inPixels = [&](int32_t kind, const char* code, const std::vector<T_POINT2D>& pixels) {
      VS_VANTORVECTOR& vector = AddVectorRecord(vectors, kind, code, pixels);
      ForEachVertex(vector, [&](VS_VANTORVECTORVERTEX& v) { SetWorldXY(v, Forward(map, v.image)); });
    };
    inPixels(kVectorPolyline, "PL", {{10, 20}, {2500, 1700}, {3990, 2990}, {-3000, 5000}, {8000, -2000}});
    inPixels(kVectorCircle, "CI", {{1200, 900}, {1450, 900}});
    // Typed in the world: exact world corners around the middle of the image, their pixels the inverse.
    const T_POINT2D centre = Forward(map, {2000, 1500});
    VS_VANTORVECTOR& typed = AddVectorRecord(vectors, kVectorRectangle, "RW", {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    const T_POINT2D world[4] = {{centre.x - 1.25, centre.y - 0.75},
                                {centre.x + 1.25, centre.y - 0.75},
                                {centre.x + 1.25, centre.y + 0.75},
                                {centre.x - 1.25, centre.y + 0.75}};
    int k = 0;
    ForEachVertex(typed, [&](VS_VANTORVECTORVERTEX& v) {
      SetWorldXY(v, world[k]);
      EXPECT_EQ(map.ApplyRotoTransInv(&world[k], &v.image), kOk);
      ++k;
    });
  }
};

// Every number of the image's figures and control points, as stored.
std::vector<double> StoredNumbers(VS_CMPIMAGE& record) {
  std::vector<double> out;
  if (record.image.vectors != nullptr)
    Contara::ForEachRecord<VS_VANTORVECTOR>(record.image.vectors->Records(), [&](VS_VANTORVECTOR& vector) {
      ForEachVertex(vector, [&](const VS_VANTORVECTORVERTEX& v) {
        out.insert(out.end(), {v.image.x, v.image.y, v.world.x, v.world.y, v.world.z});
      });
    });
  TVantorModelList<VantorRctfdGCPoint>(record.gcPoints, nullptr, nullptr, kRctfdGCPointRules)
      .ForEach([&](const VantorRctfdGCPoint& p) {
        out.insert(out.end(), {p.photoPt.x, p.photoPt.y, p.objPt.x, p.objPt.y, p.objPt.z});
      });
  return out;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The stored record of the first roto-translation of the file: its coefficients from 52.
size_t CoefficientsAt(const Bytes& bytes) { return FindChunk(bytes, "RRoT").offset + PrjFormat::kStdHeaderSize + 12 + 52; }

// The project read from `path`, with what its opening left out.
struct TOpened {
  PrjPtr project = MakeCodecProject();
  std::vector<IVantorProjectImp::TLoadOmission> omissions;

  explicit TOpened(const std::string& path) {
    EXPECT_EQ(project->LoadFromFile(path.c_str(), nullptr), kOk);
    omissions = project->TakeLoadOmissions();
  }
  VS_CMPIMAGE& Record(uint32_t srcId, uint32_t cmpId) {
    VS_CMPIMAGE* record = nullptr;
    EXPECT_EQ(project->GetCmpImageRecByID(srcId, cmpId, &record, nullptr), kOk);
    return *record;
  }
};

// -- The rounding a stored world point may carry ----------------------------------------------------------

// World points made from pixels by the map, and pixels made from exact world points by its inverse (an
// edit or a figure typed in the world), lie within MapRounding of the map of their pixel, at the origin and
// at survey coordinates, from the image's middle to its size beyond its edges; a world point a tenth of a
// millimetre off does not, at any of them.
TEST(MapRounding, HoldsWhatTheProgramStoresAndNothingATenthOfAMillimetreOff) {
  for (const T_POINT2D& offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    for (const TMapCase& c : MapCases(offset)) {
      if (c.model == 2 && offset.x != 0) continue;  // axis scales have no offset
      SCOPED_TRACE(std::string(c.name) + (offset.x == 0 ? " at 0" : " at (5e5, 5e6)"));
      const auto map = MapOf(c);
      Pictal::TGfxPointMap plain;
      ASSERT_TRUE(PointMapOf(*map.get(), plain));
      double worst = 0, largest = 0;
      for (double x = -4000; x <= 8000; x += 997) {
        for (double y = -3000; y <= 6000; y += 751) {
          const T_POINT2D pixel{x, y}, world = Forward(*map.get(), pixel);
          // Typed in the world: a world point a third of a millimetre from the map of the pixel.
          const T_POINT2D typed{world.x + 3.3e-4, world.y - 2.7e-4};
          T_POINT2D back{};
          ASSERT_EQ(map->ApplyRotoTransInv(&typed, &back), kOk);
          const T_POINT2D again = Forward(*map.get(), back);
          const double rounding = MapRounding(plain, back);
          const double off = std::max(std::fabs(again.x - typed.x), std::fabs(again.y - typed.y));
          EXPECT_LE(off, rounding) << x << ", " << y;
          worst = std::max(worst, off / rounding);
          largest = std::max(largest, rounding);
          EXPECT_LT(MapRounding(plain, pixel), 1e-4) << "a tenth of a millimetre off would pass at " << x << ", " << y;
        }
      }
      std::printf("[ map rounding ] %s%s: the round trip at most %.3g of the rounding, which is at most %.3g m\n",
                  c.name, offset.x == 0 ? " at 0" : " at (5e5, 5e6)", worst, largest);
    }
  }
}

// -- The drawing's verdict -------------------------------------------------------------------------------

TEST(JudgeDrawingMap, NamesTheFarthestFigurePointOrControlPointWhenTheMapIsNotTheirs) {
  const T_POINT2D offset{5e5, 5e6};
  const TMapCase c = Turned(offset);
  const auto map = MapOf(c);
  {
    TDrawnProject drawn(*map.get(), true);
    EXPECT_EQ(JudgeDrawingMap(*map.get(), drawn.Record()).reason, kRotoTransSound)
        << "figures in pixels and in the world, a survey's errors, a slip confirmed, a point left out";
    // A world point 3 mm from where the map puts its pixel is no rounding.
    VS_VANTORVECTOR& first = *Contara::RecordAt<VS_VANTORVECTOR>(drawn.Record().image.vectors->Records(), 0);
    ForEachVertex(first, [](VS_VANTORVECTORVERTEX& v) {
      if (v.image.x == 2500) v.world.y += 0.003;
    });
    const TDrawingMapVerdict verdict = JudgeDrawingMap(*map.get(), drawn.Record());
    EXPECT_EQ(verdict.reason, kRotoTransFiguresElsewhere);
    EXPECT_NEAR(verdict.distance, 0.003, 1e-9);
  }
  {
    TDrawnProject drawn(*map.get(), false);
    EXPECT_EQ(JudgeDrawingMap(*map.get(), drawn.Record()).reason, kRotoTransSound)
        << "the framing's points agree within their survey, whose slip confirmed tells little";
    // The slip left out, every used point moved 20 m: a survey within 5 mm tells that is not its map.
    TVantorModelList<VantorRctfdGCPoint>(drawn.Record().gcPoints, nullptr, nullptr, kRctfdGCPointRules)
        .ForEach([](VantorRctfdGCPoint& p) {
          if (std::strcmp(p.code, "SLIP") == 0) p.flags |= kGCPointNotUsed;
          p.objPt.x += (p.flags & kGCPointNotUsed) != 0 ? 0 : 20;
        });
    const TDrawingMapVerdict verdict = JudgeDrawingMap(*map.get(), drawn.Record());
    EXPECT_EQ(verdict.reason, kRotoTransControlPointsElsewhere);
    EXPECT_NEAR(verdict.distance, 20, 0.01) << "the farthest";
    EXPECT_LT(verdict.survey, 0.01) << "the map they fix puts them within their survey's error";
  }
}

// Axis scales are fitted on known lengths: a scaled image's control points keep the survey's coordinates
// far from its pixels' map, and say nothing of it.
TEST(JudgeDrawingMap, LeavesAScalingToItsKnownLengths) {
  const TMapCase scales = MapCases({0, 0})[3];
  const auto map = MapOf(scales);
  TDrawnProject drawn(*map.get(), false);
  TVantorModelList<VantorRctfdGCPoint>(drawn.Record().gcPoints, nullptr, nullptr, kRctfdGCPointRules)
      .ForEach([](VantorRctfdGCPoint& p) { p.objPt.x += 5e5, p.objPt.y += 5e6; });
  EXPECT_EQ(JudgeDrawingMap(*map.get(), drawn.Record()).reason, kRotoTransSound);
}

// -- A georeference judged by what fixed it -------------------------------------------------------------

// A survey of a 4000 x 3000 pixel image of 2 mm pixels (an 8 x 6 m facade): ten control points whose
// clicks lie 0.5 to 3 pixels off in turning directions, their X, Y the true world points within 3 mm;
// four known lengths, clicked alike, taped within 3 mm.
struct TSurvey {
  T_POINT2D offset;
  std::vector<VantorRctfdGCPoint> points;
  std::vector<VantorRctfdMeasure> measures;

  explicit TSurvey(const T_POINT2D& at) : offset(at) {
    const T_POINT2D pixels[] = {{150, 120},  {2050, 90},   {3880, 160},  {3920, 1480}, {3850, 2890},
                                {1980, 2930}, {110, 2870}, {140, 1530},  {1200, 800},  {2900, 2200}};
    int k = 0;
    for (const T_POINT2D& truth : pixels) {
      VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      std::snprintf(point.code, sizeof point.code, "P%d", k + 1);
      point.photoPt = Clicked(truth, k);
      const T_POINT2D world = True(truth);
      point.objPt = {world.x + 0.003 * std::sin(k), world.y - 0.003 * std::cos(3 * k), 1.0};
      points.push_back(point);
      ++k;
    }
    const T_POINT2D ends[][2] = {{{300, 300}, {3700, 300}}, {{300, 2700}, {3700, 2700}},
                                 {{200, 400}, {200, 2600}}, {{3800, 400}, {3800, 2600}}};
    for (const auto& [a, b] : ends) {
      VantorRctfdMeasure measure{};
      measure.size = sizeof measure;
      measure.id = 0xFFFFFFFF;
      std::snprintf(measure.code, sizeof measure.code, "K%d", k);
      measure.p1 = Clicked(a, k), measure.p2 = Clicked(b, k + 5);
      const T_POINT2D wa = True(a), wb = True(b);
      measure.length = std::hypot(wb.x - wa.x, wb.y - wa.y) + 0.003 * std::sin(2 * k);
      measures.push_back(measure);
      ++k;
    }
  }
  // The facade's true map: 2 mm pixels turned 12 degrees (a similarity frames it too).
  T_POINT2D True(const T_POINT2D& p) const {
    const double c = 0.002 * std::cos(0.21), s = 0.002 * std::sin(0.21);
    return {offset.x + c * p.x - s * p.y, offset.y + s * p.x + c * p.y};
  }
  // A click `k` lands 0.5 to 3 pixels from the truth.
  static T_POINT2D Clicked(const T_POINT2D& p, int k) {
    const double off = 0.5 + 2.5 * ((k * 7) % 10) / 9.0, angle = 2.4 * k;
    return {p.x + off * std::cos(angle), p.y + off * std::sin(angle)};
  }
};

// How a stored georeference is changed in the file: each coefficient `c` a model uses becomes change(c).
struct TAlteration {
  const char* name;
  double factor;    // of the scales; 1: none
  double turnRad;   // of the world about the map's centre (bilinear: about the world's origin)
  double shiftM;    // added to the world's offset (axis scales: to their relative size)
  bool leftOut;
};

// The coefficients of `model` (as the file stores them) changed by `a`.
void Alter(int32_t model, double* c, const TAlteration& a) {
  const double cs = std::cos(a.turnRad), sn = std::sin(a.turnRad);
  const auto turn = [&](double& u, double& v) {
    const double x = u * cs - v * sn, y = u * sn + v * cs;
    u = a.factor * x, v = a.factor * y;
  };
  switch (model) {
    case 0:  // centre, (b, a), offset: (a, b) turns as a vector
      turn(c[3], c[2]);
      c[4] += a.shiftM;
      break;
    case 1:  // centre, the columns (c2, c3) and (c5, c4), offset
      turn(c[2], c[3]), turn(c[5], c[4]);
      c[6] += a.shiftM;
      break;
    case 2:  // the shift over the 12 m the farthest figure reaches
      c[0] *= a.factor * (1 + a.shiftM / 12), c[1] *= a.factor * (1 + a.shiftM / 12);
      break;
    default:  // bilinear: the offset and the columns of x, y and xy
      turn(c[0], c[4]), turn(c[1], c[5]), turn(c[2], c[6]), turn(c[3], c[7]);
      c[0] = c[0] / a.factor + a.shiftM, c[4] /= a.factor;
  }
}

const TAlteration kAlterations[] = {
    {"sound", 1, 0, 0, false},
    // Half a micrometre, an eighth of a thousandth of a pixel: no survey tells it.
    {"moved half a micrometre", 1, 0, 5e-7, false},
    {"x1.01", 1.01, 0, 0, true},
    {"x1.1", 1.1, 0, 0, true},
    {"x1.5", 1.5, 0, 0, true},
    {"x1000", 1000, 0, 0, true},
    {"x1e6", 1e6, 0, 0, true},
    {"turned 1 degree", 1, std::numbers::pi / 180, 0, true},
    {"turned a quarter", 1, std::numbers::pi / 2, 0, true},
};

// A rectified image georeferenced on the survey by `model` (0 similarity, 1 affine, 3 bilinear framed on
// the control points; 2 scaled on the known lengths) as the program fits it, with the figures drawn as
// the map of their pixels when `figures`.
struct TSurveyedProject {
  PrjPtr project = MakeCodecProject();
  uint32_t srcId = 0, cmpId = 0;

  TSurveyedProject(const TSurvey& survey, int32_t model, bool figures) {
    srcId = AddSource(*project, "facade.jpg", 4000, 3000);
    SrcImageRef source = SourceAt(*project, 0);
    cmpId = AddComputed(*source, kCmpKindRectified, "facade_R1.tif");
    CmpImageRef computed = ComputedByID(*source, cmpId);
    auto& image = *dynamic_cast<IVantorRectifiedImage*>(computed.get());
    const T_POINT2D corners[4] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    EXPECT_EQ(image.SetTrapezium(corners), kOk);
    for (VantorRctfdGCPoint point : survey.points) EXPECT_EQ(image.AddGCPoint(&point, nullptr), kOk);
    for (VantorRctfdMeasure measure : survey.measures) EXPECT_EQ(image.AddKnownMeasure(&measure, nullptr), kOk);
    if (model == 0) {
      // No command frames by a similarity; earlier versions saved them.
      Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> map(new Pictal::IGfxRotoTransImp());
      map->SetOption(0, 0);
      for (const VantorRctfdGCPoint& point : survey.points) {
        const Pictal::GfxRotoTransPoint pair = FramingPair(point);
        EXPECT_EQ(map->AddRefPoint(&pair, nullptr), kOk);
      }
      EXPECT_EQ(map->Compute(), kOk);
      EXPECT_EQ(image.SetRotoTrans(map.get()), kOk);
    } else {
      const uint32_t method = model == 1   ? kRotoTransByPointsAffine
                              : model == 3 ? kRotoTransByPointsBilinear
                                           : kRotoTransScaleByMeasures;
      EXPECT_EQ(image.CalcRotoTrans(method, nullptr), kOk);
    }
    if (!figures) return;
    VS_CMPIMAGE* record = nullptr;
    EXPECT_EQ(project->GetCmpImageRecByID(srcId, cmpId, &record, nullptr), kOk);
    MapWorldPoints(AddVectorRecord(*record->image.vectors, kVectorPolyline, "PL",
                                   {{10, 20}, {2500, 1700}, {3990, 2990}, {-3000, 5000}}),
                   *record->rotoTrans);
  }
};

// Where the stored map `coeffs` puts the survey: the farthest control point from its X, Y, or (axis
// scales) known length from its length.
double FarthestFromSurvey(const Pictal::GfxRotoTransStreamableCoeffs& coeffs, const TSurvey& survey) {
  Pictal::IGfxRotoTransImp map;
  EXPECT_EQ(map.InitFromStreamableCoeffs(&coeffs), kOk);
  double farthest = 0;
  if (coeffs.mode == 2) {
    for (const VantorRctfdMeasure& m : survey.measures) {
      const T_POINT2D a = Forward(map, m.p1), b = Forward(map, m.p2);
      farthest = std::max(farthest, std::fabs(std::hypot(b.x - a.x, b.y - a.y) - m.length));
    }
    return farthest;
  }
  for (const VantorRctfdGCPoint& p : survey.points) {
    const T_POINT2D w = Forward(map, p.photoPt);
    farthest = std::max(farthest, std::hypot(w.x - p.objPt.x, w.y - p.objPt.y));
  }
  return farthest;
}

// Framings (similarity, affine, bilinear) and scalings fitted on a real survey, at the origin and at
// survey coordinates, with figures and without, stored altered: scaled x1.01 to x1e6, turned, or moved
// by half a micrometre. A sound map, and one changed far below what the survey can tell, opens as it was
// without a word; every other is left out and named: by its figures where there are, else by its control
// points or known lengths, with how far the map puts them (the oracle: the altered map read back) and how
// far the map they fix does; the survey's records keep their numbers. What used to go wrong: a framing
// without figures was judged against the image's size through the same map, so x1.5 to x1e6 opened, and
// a scaling was never judged (x1000 measured a 5.2 m length 5,200 m).
TEST(ProjectFileLoad, AGeoreferenceIsJudgedByTheControlPointsOrLengthsThatFixedIt) {
  TPrjTempDir dir;
  int rows = 0;
  for (const T_POINT2D& offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    const TSurvey survey(offset);
    for (const int32_t model : {0, 1, 3, 2}) {
      if (model == 2 && offset.x != 0) continue;  // axis scales have no offset
      for (const bool figures : {false, true}) {
        const TSurveyedProject made(survey, model, figures);
        const std::string path = dir.File("facade.vpr");
        ASSERT_EQ(made.project->SaveToFile(path.c_str(), 0), kOk);
        const Bytes saved = ReadBytes(path);
        for (const TAlteration& alteration : kAlterations) {
          if (model == 2 && alteration.turnRad != 0) continue;  // axis scales have no turn
          SCOPED_TRACE(std::string("model ") + std::to_string(model) + (offset.x == 0 ? " at 0" : " at (5e5, 5e6)") +
                       (figures ? ", figures" : ", no figures") + ", " + alteration.name);
          Bytes bytes = saved;
          Pictal::GfxRotoTransStreamableCoeffs coeffs{};
          ASSERT_EQ(Pictal::ReadRotoTransCoeffs(bytes.data() + CoefficientsAt(bytes) - 52, 308, &coeffs), kOk);
          ASSERT_EQ(coeffs.mode, model);
          Alter(model, coeffs.coeffs, alteration);
          Pictal::WriteRotoTransCoeffs(coeffs, bytes.data() + CoefficientsAt(bytes) - 52);
          WriteBytes(path, bytes);
          TOpened opened(path);
          ++rows;
          VS_CMPIMAGE& record = opened.Record(made.srcId, made.cmpId);
          if (!alteration.leftOut) {
            EXPECT_TRUE(opened.omissions.empty());
            EXPECT_NE(record.rotoTrans, nullptr);
            continue;
          }
          ASSERT_EQ(opened.omissions.size(), 1u);
          const IVantorProjectImp::TLoadOmission& omission = opened.omissions[0];
          EXPECT_EQ(omission.part, IVantorProjectImp::kOmittedGeoreference);
          EXPECT_EQ(record.rotoTrans, nullptr);
          const int32_t expected = figures       ? kRotoTransFiguresElsewhere
                                   : model == 2 ? kRotoTransMeasuresElsewhere
                                                : kRotoTransControlPointsElsewhere;
          EXPECT_EQ(omission.reason, expected);
          if (!figures) {
            const double farthest = FarthestFromSurvey(coeffs, survey);
            EXPECT_NEAR(omission.distance, farthest, 1e-9 * farthest + 1e-6);
            EXPECT_LT(omission.survey, 0.05) << "the map the survey fixes puts it within its errors";
          }
          uint32_t points = 0, measures = 0;
          record.gcPoints->GetCount(&points), record.knownMeasures->GetCount(&measures);
          EXPECT_EQ(points, survey.points.size());
          EXPECT_EQ(measures, survey.measures.size());
        }
      }
    }
  }
  EXPECT_EQ(rows, 7 * 2 * int(std::size(kAlterations)) - 2 * 2);
}

// Records edited after the fit, as the image window lets a user: a control point dragged 20 pixels, one
// added 2 pixels off, one taken out of computations; a known length added. The survey still tells the
// stored map is theirs within what it can tell, and it opens as it was.
TEST(ProjectFileLoad, AGeoreferenceWhoseRecordsWereEditedAfterItsFitStays) {
  TPrjTempDir dir;
  const TSurvey survey({5e5, 5e6});
  for (const int32_t model : {1, 3, 2}) {
    SCOPED_TRACE(model);
    const TSurveyedProject made(survey, model, false);
    VS_CMPIMAGE* record = nullptr;
    ASSERT_EQ(made.project->GetCmpImageRecByID(made.srcId, made.cmpId, &record, nullptr), kOk);
    TVantorModelList<VantorRctfdGCPoint> points(record->gcPoints, &record->nextGCPointId, nullptr,
                                                kRctfdGCPointRules);
    points.ForEach([](VantorRctfdGCPoint& p) {
      if (std::strcmp(p.code, "P9") == 0) p.photoPt.x += 20;
      if (std::strcmp(p.code, "P4") == 0) p.flags |= kGCPointNotUsed;
    });
    VantorRctfdGCPoint added = survey.points[0];
    added.photoPt = {2500, 1000};
    const T_POINT2D world = survey.True({2501.5, 999});
    added.objPt = {world.x, world.y, 1};
    std::strcpy(added.code, "P11");
    ASSERT_EQ(points.Add(&added, nullptr), kOk);
    VantorRctfdMeasure length = survey.measures[0];
    length.p1 = {1000, 1000}, length.p2 = {3000, 1001};
    length.length = 2000 * 0.002 + 0.004;
    std::strcpy(length.code, "K9");
    ASSERT_EQ(TVantorModelList<VantorRctfdMeasure>(record->knownMeasures, &record->nextKnownMeasureId, nullptr,
                                                   kKnownMeasureRules)
                  .Add(&length, nullptr),
              kOk);
    const std::string path = dir.File("edited.vpr");
    ASSERT_EQ(made.project->SaveToFile(path.c_str(), 0), kOk);
    TOpened opened(path);
    EXPECT_TRUE(opened.omissions.empty());
    EXPECT_NE(opened.Record(made.srcId, made.cmpId).rotoTrans, nullptr);
  }
}

// Each single allocation of a load that fits a framing again to judge it, leaves out another, resets
// the search parameters and opens a copy cut in its thumbnails fails with kOutOfMemory, nothing thrown or
// leaked; the load succeeds otherwise.
TEST(ProjectFileLoad, EachFailingAllocationOfALoadThatJudgesByTheSurveyAnswersOutOfMemory) {
  TPrjTempDir dir;
  const TSurvey survey({5e5, 5e6});
  const TSurveyedProject made(survey, 1, false);
  {
    SrcImageRef source = SourceAt(*made.project, 0);
    const uint32_t second = AddComputed(*source, kCmpKindRectified, "facade_R2.tif");
    CmpImageRef computed = ComputedByID(*source, second);
    auto& image = *dynamic_cast<IVantorRectifiedImage*>(computed.get());
    const T_POINT2D corners[4] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    ASSERT_EQ(image.SetTrapezium(corners), kOk);
    for (VantorRctfdGCPoint point : survey.points) ASSERT_EQ(image.AddGCPoint(&point, nullptr), kOk);
    ASSERT_EQ(image.CalcRotoTrans(kRotoTransByPointsAffine, nullptr), kOk);
  }
  const std::string path = dir.File("facade.vpr");
  ASSERT_EQ(made.project->SaveToFile(path.c_str(), 0), kOk);
  Bytes bytes = ReadBytes(path);
  // The second image's map x1.5; the smallest focal distance NaN; the file cut in its thumbnails.
  size_t maps = 0;
  for (const TChunkAt& chunk : Chunks(bytes)) {
    if (chunk.tag != PrjFormat::kTagRotoTrans || maps++ == 0) continue;
    const size_t at = chunk.offset + PrjFormat::kStdHeaderSize + 12 + 52;
    for (size_t k = 2; k < 6; ++k) {
      double c = 0;
      std::memcpy(&c, bytes.data() + at + 8 * k, sizeof c);  // little-endian, as the file
      PutF64At(bytes, at + 8 * k, 1.5 * c);
    }
  }
  ASSERT_EQ(maps, 2u);
  PutF64At(bytes, FindChunk(bytes, "?Rec").offset + PrjFormat::kStdHeaderSize + 4, std::nan(""));
  bytes.resize(FindChunk(bytes, "SThL").offset + PrjFormat::kStdHeaderSize + 6);
  WriteBytes(path, bytes);
  PrjPtr project = MakeCodecProject();
  ASSERT_EQ(project->LoadFromFile(path.c_str(), nullptr), kOk);
  const auto omissions = project->TakeLoadOmissions();
  ASSERT_EQ(omissions.size(), 3u);
  EXPECT_EQ(omissions[0].part, IVantorProjectImp::kOmittedSearchParms);
  EXPECT_EQ(omissions[1].part, IVantorProjectImp::kOmittedThumbnails);
  EXPECT_EQ(omissions[2].reason, kRotoTransControlPointsElsewhere);
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter([&] { project = MakeCodecProject(); }, [&] {
    const int32_t answer = project->LoadFromFile(path.c_str(), nullptr);
    return answer == kOk && project->TakeLoadOmissions().size() != 3 ? Fundal::kFailed : answer;
  });
}

// -- Files ----------------------------------------------------------------------------------------------

struct TPatch {
  int coefficient;
  double value;
};

// Each coefficient a map uses patched to 3e15, -3e15 and 1e13 in turn, with figures and without, at 0
// and at survey coordinates: left out and named (as not the drawing's map, or as a map the image cannot
// use), every stored number kept, and a save writes no map; unpatched, it opens georeferenced without a
// word.
TEST(ProjectFileLoad, AGeoreferenceThatIsNotTheDrawingsMapIsLeftOutAndNamed) {
  TPrjTempDir dir;
  int leftOut = 0, asElsewhere = 0;
  for (const T_POINT2D& offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    for (const TMapCase& c : MapCases(offset)) {
      if (c.model == 2 && offset.x != 0) continue;  // axis scales have no offset
      for (const bool figures : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (offset.x == 0 ? " at 0" : " at (5e5, 5e6)") +
                     (figures ? ", figures" : ", control points alone"));
        const auto map = MapOf(c);
        TDrawnProject drawn(*map.get(), figures);
        const std::vector<double> stored = StoredNumbers(drawn.Record());
        const std::string path = dir.File("site.vpr");
        ASSERT_EQ(drawn.project->SaveToFile(path.c_str(), 0), kOk);
        const Bytes saved = ReadBytes(path);
        {
          TOpened sound(path);
          EXPECT_TRUE(sound.omissions.empty()) << "a sound map opens as it was";
          EXPECT_NE(sound.Record(drawn.srcId, drawn.cmpId).rotoTrans, nullptr);
        }
        std::vector<TPatch> patches;
        for (int k = 0; k < c.coefficients; ++k)
          for (const double value : {3e15, -3e15, 1e13}) patches.push_back({k, value});
        for (const TPatch& patch : patches) {
          SCOPED_TRACE("c" + std::to_string(patch.coefficient) + " = " + std::to_string(patch.value));
          Bytes bytes = saved;
          PutF64At(bytes, CoefficientsAt(bytes) + 8 * size_t(patch.coefficient), patch.value);
          WriteBytes(path, bytes);
          TOpened opened(path);
          ASSERT_EQ(opened.omissions.size(), 1u);
          const IVantorProjectImp::TLoadOmission& omission = opened.omissions[0];
          EXPECT_EQ(omission.part, IVantorProjectImp::kOmittedGeoreference);
          EXPECT_EQ(omission.cmpImageId, drawn.cmpId);
          ++leftOut;
          if (omission.reason == kRotoTransFiguresElsewhere || omission.reason == kRotoTransControlPointsElsewhere) {
            ++asElsewhere;
            EXPECT_GT(omission.distance, 1e6) << "how far it puts the drawing";
          }
          VS_CMPIMAGE& record = opened.Record(drawn.srcId, drawn.cmpId);
          EXPECT_EQ(record.rotoTrans, nullptr);
          EXPECT_TRUE(SameBits(StoredNumbers(record), stored)) << "the figures' and points' numbers as stored";
          // Saved again once a coefficient (a save goes to the disk, the test's slow part).
          if (patch.value != patches.front().value) continue;
          const std::string again = dir.File("again.vpr");
          ASSERT_EQ(opened.project->SaveToFile(again.c_str(), 0), kOk);
          const Bytes written = ReadBytes(again);
          for (const TChunkAt& chunk : Chunks(written)) EXPECT_NE(chunk.tag, PrjFormat::kTagRotoTrans) << "a map saved";
          TOpened reopened(again);
          EXPECT_TRUE(reopened.omissions.empty());
          EXPECT_TRUE(SameBits(StoredNumbers(reopened.Record(drawn.srcId, drawn.cmpId)), stored));
        }
      }
    }
  }
  std::printf("%d maps left out, %d of them as not the drawing's map (the rest the image cannot use)\n", leftOut,
              asElsewhere);
}

// A bilinear map's inverse terms only seed world-to-image (a small object's at survey coordinates pass
// 1E15): patched, the map is the same, the drawing's, and it opens as it was.
TEST(ProjectFileLoad, ABilinearMapsInverseTermsPastTheLimitStay) {
  TPrjTempDir dir;
  const TMapCase c = MapCases({5e5, 5e6})[4];
  const auto map = MapOf(c);
  TDrawnProject drawn(*map.get(), true);
  const std::string path = dir.File("site.vpr");
  ASSERT_EQ(drawn.project->SaveToFile(path.c_str(), 0), kOk);
  const Bytes saved = ReadBytes(path);
  for (int k = 8; k < 16; ++k) {
    for (const double value : {3e15, -3e15}) {
      SCOPED_TRACE("c" + std::to_string(k) + " = " + std::to_string(value));
      Bytes bytes = saved;
      PutF64At(bytes, CoefficientsAt(bytes) + 8 * size_t(k), value);
      WriteBytes(path, bytes);
      TOpened opened(path);
      EXPECT_TRUE(opened.omissions.empty());
      Pictal::IGfxRotoTrans* restored = opened.Record(drawn.srcId, drawn.cmpId).rotoTrans;
      ASSERT_NE(restored, nullptr);
      for (const T_POINT2D& pixel : {T_POINT2D{0, 0}, T_POINT2D{4000, 3000}, T_POINT2D{1234, 567}}) {
        const T_POINT2D world = Forward(*restored, pixel);
        T_POINT2D back{};
        ASSERT_EQ(restored->ApplyRotoTransInv(&world, &back), kOk);
        EXPECT_NEAR(back.x, pixel.x, 1e-6);
        EXPECT_NEAR(back.y, pixel.y, 1e-6);
      }
    }
  }
}

}  // namespace
}  // namespace VantorLib
