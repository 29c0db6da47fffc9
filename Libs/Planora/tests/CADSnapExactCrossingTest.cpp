// The intersection snap against the exact crossings of the same lines (GMP), at the survey offset
// (5e5, 5e6), where neighbouring doubles lie 1e-10 to 1e-9 apart, with apertures of 1e-3 to 1e3. A
// crossing the snap answers is the double nearest the exact one, and its distance from the cursor is
// taken from that double; so the oracle takes each line's crossings the same way and the judgement is
// exact, to the last bit: each of the ten answers is a crossing of its two lines, no crossing of its
// line lies nearer, and the ten are the lines whose nearest crossings lie nearest.
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/SurveyGeometry.h"
#include "Planora/testing/TSnapCrossingScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::T_POINT2D;
using TSegment = TSnapCrossingScene::TSegment;

constexpr T_POINT2D kSurveyCursor{5e5, 5e6};

double Dist2(const T_POINT2D& p, const T_POINT2D& cursor) {
  const double dx = p.x - cursor.x, dy = p.y - cursor.y;
  return dx * dx + dy * dy;
}

// Each line's nearest exact crossing with another within the aperture, as its squared distance (-1 for
// none).
std::vector<double> NearestExactCrossings(const TSnapCrossingScene& scene) {
  const double aperture2 = scene.aperture * scene.aperture;
  std::vector<size_t> near;
  for (size_t i = 0; i < scene.segments.size(); ++i) {
    const TSegment& s = scene.segments[i];
    if (Fundal::Testing::ExactSegmentDistance(s[0], s[1], scene.cursor) <= scene.aperture) near.push_back(i);
  }
  std::vector<double> nearest(scene.segments.size(), -1.0);
  for (size_t i = 0; i < near.size(); ++i) {
    for (size_t j = i + 1; j < near.size(); ++j) {
      const TSegment &a = scene.segments[near[i]], &b = scene.segments[near[j]];
      T_POINT2D at{};
      if (!Fundal::Testing::ExactMeeting(a[0], a[1], b[0], b[1], /*firstIsLine=*/false, &at)) continue;
      const double d2 = Dist2(at, scene.cursor);
      if (!(d2 < aperture2)) continue;
      for (const size_t line : {near[i], near[j]})
        if (nearest[line] < 0 || d2 < nearest[line]) nearest[line] = d2;
    }
  }
  return nearest;
}

// One search of the scene with the intersection alone; "" when every answer is exactly right.
std::string Judge(TSnapCrossingScene& scene) {
  TSnapCrossingSearch search(scene, /*intersectionOnly=*/true);
  if (const int32_t code = search.Find(); code != Fundal::kOk) return std::string("FindSnap answered ") + Fundal::ResultName(code);
  const std::vector<double> nearest = NearestExactCrossings(scene);
  std::vector<double> sorted;
  for (const double d2 : nearest)
    if (d2 >= 0) sorted.push_back(d2);
  std::sort(sorted.begin(), sorted.end());
  char text[200];
  if (search.Count() != std::min<size_t>(10, sorted.size())) {
    std::snprintf(text, sizeof text, "%u answers, the exact crossings give %zu", search.Count(), sorted.size());
    return text;
  }
  for (uint32_t k = 0; k < search.Count(); ++k) {
    const CADSnapResult& r = search.At(k);
    const int line = scene.IndexOf(r.EntityID), partner = scene.IndexOf(r.PartnerID);
    if (line < 0 || partner < 0 || line == partner) return "place " + std::to_string(k) + ": not two lines";
    const TSegment &a = scene.segments[line], &b = scene.segments[partner];
    T_POINT2D at{};
    if (!Fundal::Testing::ExactMeeting(a[0], a[1], b[0], b[1], /*firstIsLine=*/false, &at) || at.x != r.Pt.x ||
        at.y != r.Pt.y || r.Dist2 != Dist2(at, scene.cursor))
      return "place " + std::to_string(k) + ": " + Fundal::Testing::PointFault("not the exact crossing", r.Pt, at);
    if (r.Dist2 != nearest[line] || r.Dist2 != sorted[k]) {
      std::snprintf(text, sizeof text, "place %u: %.17g from the cursor, the line's nearest crossing %.17g, "
                    "the place's %.17g", k, std::sqrt(r.Dist2), std::sqrt(nearest[line]), std::sqrt(sorted[k]));
      return text;
    }
  }
  return "";
}

// Lines that all pass the circle of half the aperture about the cursor nearly at one point and nearly
// along its tangent, each moved off that point by a few spacings of the doubles there: their crossings and
// their own distances from the cursor differ by less than a spacing, so the rounding of a crossing
// decides which lies nearest.
std::vector<TSegment> TangentBundle(T_POINT2D cursor, double aperture, uint32_t seed) {
  const double spacing = std::nextafter(cursor.y, 1e300) - cursor.y;
  // A line turned by t from the tangent passes the cursor nearer than the point by a quarter of the
  // aperture times t^2: a few spacings at most.
  const double maxTurn = 2 * std::sqrt(spacing / aperture);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> turn(-maxTurn, maxTurn), along(-20, 20);
  std::uniform_int_distribution<int> shift(-4, 4);
  std::vector<TSegment> lines;
  for (int i = 0; i < 40; ++i) {
    const T_POINT2D at{cursor.x, cursor.y + aperture / 2 + shift(random) * spacing};
    const double angle = turn(random), from = along(random) * aperture / 20 - 10 * aperture, length = 20 * aperture;
    const T_POINT2D d{std::cos(angle), std::sin(angle)};
    lines.push_back({T_POINT2D{at.x + from * d.x, at.y + from * d.y},
                     T_POINT2D{at.x + (from + length) * d.x, at.y + (from + length) * d.y}});
  }
  return lines;
}

struct TTally {
  int searches = 0, wrong = 0;
  std::string first;
  void Add(const std::string& what, const std::string& fault) {
    ++searches;
    if (fault.empty()) return;
    if (wrong++ == 0) first = what + ": " + fault;
  }
};

// The snap's early end passed a figure over when no point of it could lie nearer than the best so far,
// judged from its distance lowered by a margin that did not grow with the coordinates: a crossing rounded
// to doubles may lie nearer than its lines by half a spacing, and at (5e5, 5e6) with an aperture of 1e-3
// a nearer crossing was skipped for one farther by less than a spacing: in most of these bundles, and in
// about one of 10,000 searches over ordinary dense drawings.
TEST(SnapIntersectionVsExact, NoNearerCrossingIsSkippedAtSurveyCoordinates) {
  for (const double aperture : {1e-3, 1.0, 1e3}) {
    TTally tally;
    for (uint32_t seed = 0; seed < 20; ++seed) {
      TSnapCrossingScene scene = MakeSnapCrossingScene(TangentBundle(kSurveyCursor, aperture, seed), kSurveyCursor, aperture);
      tally.Add("tangents seed " + std::to_string(seed), Judge(scene));
    }
    for (const TCrossingFamily family : kCrossingFamilies)
      for (const uint32_t count : {32u, 100u}) {
        TSnapCrossingScene scene = MakeSnapCrossingScene(family, count, 100 * count, kSurveyCursor, aperture);
        tally.Add(std::string(NameOf(family)) + " " + std::to_string(count), Judge(scene));
      }
    EXPECT_EQ(tally.wrong, 0) << "aperture " << aperture << ": " << tally.wrong << " of " << tally.searches
                              << " searches wrong, first " << tally.first;
  }
}

} // namespace
} // namespace Planora::Testing
