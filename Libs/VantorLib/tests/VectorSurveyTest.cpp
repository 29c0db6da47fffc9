// The vector edits and measures on the same figures at survey coordinates (offsets up to 5e6) and sizes
// from 1e-3 to 1e6 (the survey set of Fundal/testing/SurveyGeometry.h), image and world points alike,
// against exact oracles: the area, mirror, quarter turn and scale of every figure, and the offset by a
// distance of the figures whose edges run along the axes and of their boxes as rectangles.
// Summed over absolute coordinates, a small figure's area far out rounded away and a rectangle's
// offset took the wrong side.
#include "Fundal/testing/SurveyGeometry.h"
#include "VantorLibFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::Testing::ExactOutwardOffset;
using Fundal::Testing::ExactTwiceArea;
using Fundal::Testing::IsAxisParallel;
using Fundal::Testing::kOffset;
using Fundal::Testing::PointFault;
using Fundal::Testing::SurveyPlaces;
using Fundal::Testing::TRing;
using Fundal::Testing::TSurveyFigure;
using Fundal::Testing::TSurveyPlace;
using Fundal::Testing::TSurveyTally;
using Testing::MakeVectors;
using Testing::VectorRef;
using Testing::VerticesOf;

// In grid units: the point the mirror, turn and scale go about.
constexpr T_POINT2D kPivot{4, 4};

// A vector whose image and world points are both the ring's.
VectorRef AddPlaced(IVantorVectors& vectors, int32_t kind, const TRing& ring) {
  const VantorVectorKind k{kind, 0};
  IVantorVector* made = nullptr;
  EXPECT_EQ(vectors.NewVector(&k, &made, nullptr, nullptr), kOk);
  VectorRef vector = VectorRef::Adopt(made);
  for (const T_POINT2D& p : ring) {
    const VantorVectorVertex v = Testing::Vertex(p, {p.x, p.y, 0});
    EXPECT_EQ(vector->AddVtx(&v, nullptr), kOk);
  }
  return vector;
}

// Every vertex's image and world point is the expected one within the tolerance.
std::string Compare(IVantorVector& vector, const TRing& expected, double tolerance, const char* what) {
  const std::vector<VantorVectorVertex> vertices = VerticesOf(vector);
  if (vertices.size() != expected.size()) return std::string(what) + ": another vertex count";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const T_POINT2D world{vertices[i].world.x, vertices[i].world.y};
    for (const T_POINT2D& got : {vertices[i].image, world}) {
      if (std::fabs(got.x - expected[i].x) > tolerance || std::fabs(got.y - expected[i].y) > tolerance)
        return PointFault(what, got, expected[i]);
    }
  }
  return {};
}

VantorVectorGFx Fx(int32_t operation, std::initializer_list<double> operands) {
  return Testing::Fx(operation, kGFxImage | kGFxWorld, operands);
}

// The figure mirrored in the vertical through the pivot, turned a quarter about it, scaled by 2 from it.
std::string CheckTransforms(const TRing& ring, const TSurveyPlace& place) {
  const T_POINT2D c = place.At(kPivot);
  const T_POINT2D above = place.At(T_POINT2D{kPivot.x, kPivot.y + 1});
  const double tolerance = 4 * place.Spacing();
  TRing mirrored, turned, scaled;
  for (const T_POINT2D& p : ring) {
    mirrored.push_back({2 * c.x - p.x, p.y});
    turned.push_back({c.x - (p.y - c.y), c.y + (p.x - c.x)});
    scaled.push_back({c.x + 2 * (p.x - c.x), c.y + 2 * (p.y - c.y)});
  }
  auto vectors = MakeVectors();
  struct TCase {
    const char* name;
    VantorVectorGFx fx;
    const TRing& expected;
  };
  const TCase cases[] = {
      {"mirror", Fx(kGFxMirror, {c.x, c.y, above.x, above.y, c.x, c.y, above.x, above.y}), mirrored},
      {"quarter turn", Fx(kGFxRotate, {c.x, c.y, c.x, c.y, std::numbers::pi / 2}), turned},
      {"scale", Fx(kGFxScale, {c.x, c.y, c.x, c.y, 2, 2}), scaled},
  };
  for (const TCase& t : cases) {
    VectorRef vector = AddPlaced(*vectors, kVectorPolygon, ring);
    if (vector->ApplyGeometricFx(&t.fx) != kOk) return std::string(t.name) + " failed";
    if (std::string fault = Compare(*vector, t.expected, tolerance, t.name); !fault.empty()) return fault;
  }
  return {};
}

// Offset outwards by a distance towards a point just outside the first edge (nearer its line than any
// other edge's: those run on whole grid units, at least 0.04 from 0.37 of an edge's length).
std::string CheckOffset(const TRing& ring, int32_t kind, const TSurveyPlace& place, const char* what) {
  const double d = place.Length(kOffset);
  const double turn = ExactTwiceArea(ring) > 0 ? 1.0 : -1.0;
  const T_POINT2D& a = ring[0];
  const T_POINT2D& b = ring[1];
  const double length = std::hypot(b.x - a.x, b.y - a.y), beside = place.Length(0.02);
  const T_POINT2D side{a.x + 0.37 * (b.x - a.x) + turn * beside * (b.y - a.y) / length,
                       a.y + 0.37 * (b.y - a.y) - turn * beside * (b.x - a.x) / length};
  auto vectors = MakeVectors();
  VectorRef vector = AddPlaced(*vectors, kind, ring);
  const VantorVectorGFx fx = Testing::OffsetFx(1, {d, 0}, {d, 0}, side, side);
  if (vector->ApplyGeometricFx(&fx) != kOk) return std::string(what) + " failed";
  TRing expected = ExactOutwardOffset(ring, d);
  // A rectangle's corner k becomes the meeting point of its moved edges k and k + 1.
  if (kind == kVectorRectangle) std::rotate(expected.begin(), expected.begin() + 1, expected.end());
  return Compare(*vector, expected, place.PointTolerance(4), what);
}

void Survey(const std::vector<TSurveyFigure>& figures, TSurveyTally* tally) {
  const std::vector<TSurveyPlace> places = SurveyPlaces();
  for (const TSurveyFigure& figure : figures) {
    double xMin = 8, yMin = 8, xMax = 0, yMax = 0;
    for (const T_POINT2D& p : figure.ring) {
      xMin = std::min(xMin, p.x);
      yMin = std::min(yMin, p.y);
      xMax = std::max(xMax, p.x);
      yMax = std::max(yMax, p.y);
    }
    const bool clockwise = ExactTwiceArea(figure.ring) < 0;
    TRing box{{xMin, yMin}, {xMax, yMin}, {xMax, yMax}, {xMin, yMax}};
    if (clockwise) std::reverse(box.begin(), box.end());
    for (std::size_t p = 0; p < places.size(); ++p) {
      const TSurveyPlace& place = places[p];
      const TRing ring = place.At(figure.ring);
      auto vectors = MakeVectors();
      double area = -1;
      const int32_t answer = AddPlaced(*vectors, kVectorPolygon, ring)->GetArea(&area);
      const double exact = std::fabs(ExactTwiceArea(ring)) / 2;
      char text[160];
      std::snprintf(text, sizeof text, "%s: area %.17g, exact %.17g", figure.name.c_str(), area, exact);
      tally->Add("area", p, answer == kOk && std::fabs(area - exact) <= 1e-9 * exact, text);
      const std::string transforms = CheckTransforms(ring, place);
      tally->Add("mirror, turn and scale", p, transforms.empty(), figure.name + " " + transforms);
      if (!IsAxisParallel(figure.ring)) continue;
      const std::string offset = CheckOffset(ring, kVectorPolygon, place, "polygon offset");
      tally->Add("offset", p, offset.empty(), figure.name + " " + offset);
      const std::string quad = CheckOffset(place.At(box), kVectorRectangle, place, "rectangle offset");
      tally->Add("offset", p, quad.empty(), figure.name + " box " + quad);
    }
  }
}

TEST(IVantorVectorSurvey, EditsAndMeasuresAtSurveyOffsetsAndSizesMatchExactOnes) {
  TSurveyTally tally;
  Survey(Fundal::Testing::SurveySample(68, 1, 1), &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

} // namespace
} // namespace VantorLib
