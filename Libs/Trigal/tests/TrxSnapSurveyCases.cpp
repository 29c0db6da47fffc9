#include "TrxSnapSurveyCases.h"

#include "Trigal/TrxSnap.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace Trigal::Testing {

namespace {

using Fundal::T_POINT2D;
using Fundal::Testing::ExactCrossing;
using Fundal::Testing::ExactMeeting;
using Fundal::Testing::LineSine;
using Fundal::Testing::Near;
using Fundal::Testing::PointFault;
using Fundal::Testing::TSurveyPlace;
using Fundal::Testing::TSurveyTally;

// The segment that crosses the line of the tested one.
struct TAcross {
  T_POINT2D c;
  T_POINT2D d;
};

// The three intersection tests of segment a-b with the segment c-d: each answers, and each point found is
// within the rounding of the lines' crossing `at` (when given). Empty when all agree with `expected`; a
// crossing where there is none is shown against the segment's start.
std::string CheckCrossing(const T_POINT2D& a, const T_POINT2D& b, const TAcross& across, bool expected,
                          const T_POINT2D* at, const TSurveyPlace& place) {
  const double tolerance = place.PointTolerance(4) / LineSine(a, b, across.c, across.d);
  struct TCall {
    const char* name;
    bool found;
    T_POINT2D out;
  };
  TCall calls[] = {{"segments", false, {}}, {"segments swapped", false, {}}, {"line and segment", false, {}}};
  calls[0].found = snapUtSegSegIntersect(&a, &b, &across.c, &across.d, &calls[0].out, nullptr, nullptr);
  calls[1].found = snapUtSegSegIntersect(&across.c, &across.d, &a, &b, &calls[1].out, nullptr, nullptr);
  calls[2].found = snapUtLnSegIntersect(&across.c, &across.d, &a, &b, &calls[2].out, nullptr, nullptr);
  for (const TCall& call : calls) {
    if (!expected && call.found) return std::string(call.name) + PointFault(": a crossing", call.out, a);
    if (expected && !call.found) return std::string(call.name) + ": no crossing";
    if (expected && at != nullptr && !Near(call.out, *at, tolerance))
      return std::string(call.name) + PointFault(": crossing", call.out, *at);
  }
  return {};
}

// The snap functions on a-b and c-d against ExactMeeting: the segments in both orders and each one's line
// against the other segment. Each call is a case of `operation` (whether they meet) and, where they do, of
// `operation` ", point" (the point the exact one).
void CheckMeeting(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d,
                  const std::string& operation, const std::string& name, const TSurveyPlace& place,
                  TSurveyTally* tally) {
  using Fn = bool (*)(const T_POINT2D*, const T_POINT2D*, const T_POINT2D*, const T_POINT2D*, T_POINT2D*,
                      const T_POINT2D*, long double*);
  struct TCall {
    const char* name;
    Fn fn;
    const T_POINT2D *p1, *p2, *q1, *q2;
    bool line;
  };
  const TCall calls[] = {{"segments", snapUtSegSegIntersect, &a, &b, &c, &d, false},
                         {"segments swapped", snapUtSegSegIntersect, &c, &d, &a, &b, false},
                         {"first's line", snapUtLnSegIntersect, &a, &b, &c, &d, true},
                         {"second's line", snapUtLnSegIntersect, &c, &d, &a, &b, true}};
  for (const TCall& call : calls) {
    T_POINT2D exact{}, got{};
    const bool meet = ExactMeeting(*call.p1, *call.p2, *call.q1, *call.q2, call.line, &exact);
    const bool answered = call.fn(call.p1, call.p2, call.q1, call.q2, &got, nullptr, nullptr);
    const std::string what = name + call.name;
    std::string fault;
    if (answered && !meet) fault = PointFault(": met at", got, *call.q1);
    if (!answered && meet) fault = PointFault(": missed", exact, exact);
    tally->Add(operation, place, fault.empty(), what + fault);
    if (meet && answered)
      tally->Add(operation + ", point", place, got.x == exact.x && got.y == exact.y,
                 what + PointFault(": at", got, exact));
  }
}

} // namespace

void SurveySnapCrossings(const std::vector<double>& lengths, int directionStride, TSurveyTally* tally) {
  const T_POINT2D offsets[] = {{0, 0}, {5e5, 5e6}};
  const double gaps[] = {1e-4, 3e-4, 1e-3, 5e-3, 2.5e-2};
  const double crossingDegrees[] = {90, 30, 10, 2};
  for (const double length : lengths) {
    for (const T_POINT2D& offset : offsets) {
      const TSurveyPlace place{offset, length, length / 8};
      for (int k = 0; k < 36; k += directionStride) {
        const double direction = k * std::numbers::pi / 18;
        const T_POINT2D a{offset.x + length / 3, offset.y + length / 7};
        const T_POINT2D b{a.x + length * std::cos(direction), a.y + length * std::sin(direction)};
        // Along the segment as the doubles lie.
        const double run = std::hypot(b.x - a.x, b.y - a.y);
        const double ux = (b.x - a.x) / run, uy = (b.y - a.y) / run;
        auto along = [&](double s) { return T_POINT2D{a.x + s * ux, a.y + s * uy}; };
        for (const double degrees : crossingDegrees) {
          const double turn = degrees * std::numbers::pi / 180;
          const double vx = ux * std::cos(turn) - uy * std::sin(turn);
          const double vy = ux * std::sin(turn) + uy * std::cos(turn);
          const double h = length / 2;
          auto through = [&](const T_POINT2D& x) {
            return TAcross{{x.x + h * vx, x.y + h * vy}, {x.x - h * vx, x.y - h * vy}};
          };
          char name[96];
          std::snprintf(name, sizeof name, "at %d degrees, across at %g: ", 10 * k, degrees);
          for (const double gap : gaps) {
            for (const T_POINT2D& x : {along(-gap), along(run + gap)}) {
              const TAcross across = through(x);
              T_POINT2D exact{};
              std::string fault = ExactCrossing(a, b, across.c, across.d, &exact)
                                      ? "the case crosses"
                                      : CheckCrossing(a, b, across, false, nullptr, place);
              if (!fault.empty()) fault = std::to_string(gap * 1e3) + " mm past an end, " + fault;
              tally->Add("snap past an end", place, fault.empty(), name + fault);
            }
          }
          for (const double t : {0.3, 0.7}) {
            const TAcross across = through({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
            T_POINT2D exact{};
            const std::string fault = ExactCrossing(a, b, across.c, across.d, &exact)
                                          ? CheckCrossing(a, b, across, true, &exact, place)
                                          : "the case does not cross";
            tally->Add("snap inside and at the ends", place, fault.empty(),
                       std::string(name) + "inside, " + fault);
          }
          for (const T_POINT2D& end : {a, b}) {
            // A segment ending at the end meets it there; one drawn through it, rounded, passes a hair
            // to either side of it, and meets the segment where the exact answer says.
            const TAcross ending{end, {end.x + h * vx, end.y + h * vy}};
            const std::string fault = CheckCrossing(a, b, ending, true, &end, place);
            tally->Add("snap inside and at the ends", place, fault.empty(), std::string(name) + "at an end, " + fault);
            const TAcross across = through(end);
            T_POINT2D exact{};
            const bool meet = ExactMeeting(a, b, across.c, across.d, false, &exact);
            const std::string through = CheckCrossing(a, b, across, meet, &exact, place);
            tally->Add("snap inside and at the ends", place, through.empty(),
                       std::string(name) + "through an end, " + through);
          }
        }
      }
    }
  }
}

void SurveyNearParallelCrossings(const std::vector<double>& lengths, int directionStride, TSurveyTally* tally) {
  const T_POINT2D offsets[] = {{0, 0}, {5e5, 5e6}};
  const double angles[] = {1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12};
  const double gaps[] = {1e-3, 1e-2, 1.0, 10.0, 1e3};
  for (const double length : lengths) {
    for (const T_POINT2D& offset : offsets) {
      const TSurveyPlace place{offset, length, length / 8};
      for (int k = 0; k < 36; k += directionStride) {
        // A little off the tenths of a turn, so that the directions have full mantissas.
        const double direction = k * std::numbers::pi / 18 + 0.0123;
        const double ux = std::cos(direction), uy = std::sin(direction);
        const T_POINT2D a{offset.x + length / 3, offset.y + length / 7};
        const T_POINT2D b{a.x + length * ux, a.y + length * uy};
        for (const double angle : angles) {
          const double vx = ux * std::cos(angle) - uy * std::sin(angle);
          const double vy = ux * std::sin(angle) + uy * std::cos(angle);
          const auto from = [&](const T_POINT2D& p, double s) { return T_POINT2D{p.x + s * vx, p.y + s * vy}; };
          char text[96];
          std::snprintf(text, sizeof text, "at %d degrees, %g rad apart: ", 10 * k, angle);
          const std::string name = text;
          for (const double gap : gaps) {
            // Both end `gap` before the lines' crossing, the second running back along the first.
            const T_POINT2D crossing{b.x + gap * ux, b.y + gap * uy};
            CheckMeeting(a, b, from(crossing, -gap - length), from(crossing, -gap), "near-parallel, past the ends",
                         name + std::to_string(gap) + " m past, ", place, tally);
          }
          for (const double along : {-length, length})
            CheckMeeting(a, b, b, from(b, along), "near-parallel, a shared end", name, place, tally);
          const T_POINT2D middle{a.x + length / 2 * ux, a.y + length / 2 * uy};
          CheckMeeting(a, b, from(middle, -length / 3), from(middle, length / 4), "near-parallel, across", name,
                       place, tally);
        }
      }
    }
  }
}

} // namespace Trigal::Testing
