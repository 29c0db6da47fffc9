/*
 * Runs the intersection snap over generated line scenes and compares its answers with crossings
 * computed by Boost.Geometry. The sweep builds a fresh scene for each combination of layout,
 * count, aperture, cursor and seed, and derives one tolerance per place that is used in all later
 * comparisons. The judge runs the search first, then works out each line's nearest crossing
 * independently and checks the number, the points and the order of the results. Right and wrong
 * verdicts go to the tally, while undecidable ones only raise a counter.
 */
#include "CADSnapCrossingCases.h"

#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <cmath>
#include <cstdio>
#include <string>

namespace Planora::Testing {

namespace {

namespace bg = boost::geometry;
using BoostPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BoostSegment = bg::model::segment<BoostPoint>;
using Fundal::T_POINT2D;
using Fundal::Testing::TSurveyPlace;

BoostSegment SegmentOf(const TSnapCrossingScene::TSegment& s) {
  return {BoostPoint(s[0].x, s[0].y), BoostPoint(s[1].x, s[1].y)};
}

// Boost's one crossing of two lines; false for none and for a collinear overlap (two points), which the
// snap never counts as a meeting.
bool BoostCrossing(const BoostSegment& a, const BoostSegment& b, T_POINT2D& at) {
  std::vector<BoostPoint> points;
  bg::intersection(a, b, points);
  if (points.size() != 1) return false;
  at = {points[0].get<0>(), points[0].get<1>()};
  return true;
}

// While found is false the distance of 0 means nothing, so it must not be read as a crossing at
// the cursor.
struct TNearest {
  bool found = false;
  double distance = 0;
};

// Each line's nearest crossing with another within the aperture (and `tolerance` beyond it). Only lines
// that pass within it can hold such a crossing: the others are left out before pairing.
std::vector<TNearest> NearestCrossings(const TSnapCrossingScene& scene, double tolerance) {
  const BoostPoint cursor(scene.cursor.x, scene.cursor.y);
  std::vector<BoostSegment> segments;
  std::vector<size_t> near;
  for (size_t i = 0; i < scene.segments.size(); ++i) {
    segments.push_back(SegmentOf(scene.segments[i]));
    // A crossing lies on both of its lines, so a line farther from the cursor than the limit
    // cannot have one within it. This keeps the quadratic pairing below to few lines in scattered
    // scenes.
    if (bg::distance(cursor, segments.back()) < scene.aperture + tolerance) near.push_back(i);
  }
  std::vector<TNearest> nearest(scene.segments.size());
  const auto keep = [&](size_t line, double distance) {
    if (!nearest[line].found || distance < nearest[line].distance) nearest[line] = {true, distance};
  };
  for (size_t i = 0; i < near.size(); ++i) {
    // Starting at i + 1 visits each pair once, and the crossing is then offered to both lines, as
    // it may be the nearest for either.
    for (size_t j = i + 1; j < near.size(); ++j) {
      T_POINT2D at{};
      if (!BoostCrossing(segments[near[i]], segments[near[j]], at)) continue;
      const double distance = std::hypot(at.x - scene.cursor.x, at.y - scene.cursor.y);
      // Crossings slightly outside the aperture are kept on purpose: the judge needs to see them
      // to know that a result is in doubt.
      if (distance >= scene.aperture + tolerance) continue;
      keep(near[i], distance);
      keep(near[j], distance);
    }
  }
  return nearest;
}

// Open means that rounding at the aperture's edge could change the number of results, so the
// search counts as neither right nor wrong.
enum class TVerdict { Right, Wrong, Open };

// The format must take exactly two doubles; integer arguments such as a result count are converted
// by the parameters. Longer text is cut at the buffer's size.
std::string Text(const char* format, double a, double b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// One search of the scene, the intersection alone, against Boost's crossings.
TVerdict Judge(TSnapCrossingScene& scene, double tolerance, std::string& fault) {
  TSnapCrossingSearch search(scene, /*intersectionOnly=*/true);
  if (const int32_t code = search.Find(); code != Fundal::kOk) {
    fault = std::string("FindSnap answered ") + Fundal::ResultName(code);
    return TVerdict::Wrong;
  }
  const std::vector<TNearest> nearest = NearestCrossings(scene, tolerance);
  // The answers within the aperture, nearest first; those within the tolerance of its edge may go either way.
  std::vector<double> inside;
  size_t atTheEdge = 0;
  for (const TNearest& n : nearest) {
    if (!n.found) continue;
    // With an aperture of 100 and a tolerance of 0.01, a distance of 99.98 is surely inside,
    // 99.995 or 100.005 is at the edge, and 100.02 was already dropped by NearestCrossings.
    if (n.distance < scene.aperture - tolerance)
      inside.push_back(n.distance);
    else
      ++atTheEdge;
  }
  std::sort(inside.begin(), inside.end());
  constexpr size_t kPlaces = 10;
  // Edge distances are larger than those in inside, so they matter only while places are free.
  // Nine sure lines and one at the edge could give nine or ten results, but with ten sure ones the
  // list is full without it.
  if (atTheEdge != 0 && inside.size() < kPlaces) return TVerdict::Open;
  const size_t expected = std::min(kPlaces, inside.size());
  if (search.Count() != expected) {
    fault = Text("%g results, Boost's crossings give %g", search.Count(), static_cast<double>(expected));
    return TVerdict::Wrong;
  }
  for (uint32_t k = 0; k < search.Count(); ++k) {
    const CADSnapResult& r = search.At(k);
    const int line = scene.IndexOf(r.EntityID), partner = scene.IndexOf(r.PartnerID);
    const double distance = std::sqrt(r.Dist2);
    T_POINT2D at{};
    // This has to come first: IndexOf gives a negative number for an ID it does not know, and both
    // values index the segments below.
    if (r.Mode != CADSNAP_INTERSECTION || r.SubIndex != 0 || line < 0 || partner < 0 || line == partner) {
      fault = "place " + std::to_string(k) + ": not a proper crossing of two lines";
      return TVerdict::Wrong;
    }
    if (!BoostCrossing(SegmentOf(scene.segments[line]), SegmentOf(scene.segments[partner]), at) ||
        !Fundal::Testing::Near(at, r.Pt, tolerance)) {
      fault =
          "place " + std::to_string(k) + ": " + Fundal::Testing::PointFault("not Boost's crossing", r.Pt, at);
      return TVerdict::Wrong;
    }
    // The point may be a true crossing of the two lines and still be wrong, if this line has a
    // nearer one with another partner.
    if (!nearest[line].found || std::fabs(nearest[line].distance - distance) > tolerance) {
      fault = "place " + std::to_string(k) +
              Text(": %.17g from the cursor, the line's nearest crossing %.17g", distance,
                   nearest[line].distance);
      return TVerdict::Wrong;
    }
    // Compares distances by rank and not the lines themselves, because two lines within the
    // tolerance of each other may swap places. The index is in range, as the count was found equal
    // to the expected one, which is at most inside.size().
    if (std::fabs(inside[k] - distance) > tolerance) {
      fault = "place " + std::to_string(k) +
              Text(": %.17g from the cursor, Boost's answer in that place %.17g", distance, inside[k]);
      return TVerdict::Wrong;
    }
  }
  return TVerdict::Right;
}

} // namespace

// Each crossing layout gets 3 counts x 3 apertures x 2 cursors x 2 seeds = 36 searches, and so do
// the scattered lines.
TCrossingSweep CrossingSample() {
  return {{32, 100, 300}, {100, 1000, 10000}, {1e-3, 1.0, 1e3}, {{0, 0}, {5e5, 5e6}}, 2};
}

TCrossingSweep CrossingSweep() {
  return {{32, 100, 300, 1000, 3000},
          {100, 1000, 10000, 100000},
          {1e-3, 1.0, 1e3},
          {{0, 0}, {1e3, 2e3}, {5e5, 5e6}, {1.5e6, 5e6}},
          3};
}

// Adds to the tally and to *openCases without resetting them, so the caller must set the counter
// first.
void SweepCrossings(const TCrossingSweep& sweep, Fundal::Testing::TSurveyTally& tally, int* openCases) {
  const auto run = [&](TCrossingFamily family, uint32_t count) {
    for (const double aperture : sweep.apertures) {
      for (const T_POINT2D& cursor : sweep.cursors) {
        // The lines reach 20 apertures from the cursor; Boost rounds each crossing its own way, by a few
        // spacings of the doubles there over the sine between the lines.
        const TSurveyPlace place{cursor, aperture, aperture / 8};
        const TSurveyPlace reach{cursor, 32 * aperture, 4 * aperture};
        // The first part scales with the aperture, 1e-6 for an aperture of 100, and the second
        // with the spacing over the wider reach, as the lines' ends lie far outside the aperture.
        const double tolerance = 1e-8 * aperture + 1024 * reach.Spacing();
        for (uint32_t seed = 0; seed < sweep.seeds; ++seed) {
          // The count is part of the seed, so 32 lines use 3200 and 3201 while 100 lines use 10000
          // and 10001. Seeds of different counts stay apart as long as a sweep has at most 100 per
          // count.
          TSnapCrossingScene scene =
              MakeSnapCrossingScene(family, count, 100 * count + seed, cursor, aperture);
          std::string fault;
          const TVerdict verdict = Judge(scene, tolerance, fault);
          if (verdict == TVerdict::Open) {
            ++*openCases;
            continue;
          }
          tally.Add(std::string(NameOf(family)) + " " + std::to_string(count), place,
                    verdict == TVerdict::Right, "seed " + std::to_string(seed) + ": " + fault);
        }
      }
    }
  };
  for (const TCrossingFamily family : kCrossingFamilies)
    for (const uint32_t count : sweep.crossingCounts) run(family, count);
  // Scattered lines run apart from the loop above because they have their own, larger counts.
  for (const uint32_t count : sweep.scatteredCounts) run(TCrossingFamily::ScatteredShort, count);
}

} // namespace Planora::Testing
