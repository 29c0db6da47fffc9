#include "Fundal/testing/SurveyGeometry.h"

#include "Fundal/PlaneSums.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gmpxx.h>
#include <iterator>
#include <map>
#include <numbers>
#include <random>

namespace Fundal::Testing {

namespace {

struct TQPoint {
  mpq_class x;
  mpq_class y;
};

TQPoint Q(const T_POINT2D& p) { return {mpq_class(p.x), mpq_class(p.y)}; }

// (b - a) x (p - a): positive when p lies left of the line from a to b.
mpq_class Cross(const TQPoint& a, const TQPoint& b, const TQPoint& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

mpq_class TwiceArea(const std::vector<TQPoint>& ring) {
  mpq_class sum = 0;
  if (ring.empty()) return sum;
  const TQPoint& o = ring[0];
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) sum += Cross(o, ring[i], ring[i + 1]);
  return sum;
}

std::vector<TQPoint> Q(const TRing& ring) {
  std::vector<TQPoint> out;
  out.reserve(ring.size());
  for (const T_POINT2D& p : ring) out.push_back(Q(p));
  return out;
}

int Sign(const mpq_class& v) { return sgn(v); }

// The double nearest q, a tie to the even one.
double NearestDouble(const mpq_class& q) {
  const double towardZero = q.get_d();
  double best = towardZero;
  mpq_class bestGap = abs(q - mpq_class(best));
  for (const double c : {std::nextafter(towardZero, -HUGE_VAL), std::nextafter(towardZero, HUGE_VAL)}) {
    const mpq_class gap = abs(q - mpq_class(c));
    if (gap < bestGap || (gap == bestGap && (std::bit_cast<uint64_t>(c) & 1) == 0)) {
      best = c;
      bestGap = gap;
    }
  }
  return best;
}

// +1 inside, 0 on the outline, -1 outside.
int Locate(const std::vector<TQPoint>& ring, const TQPoint& p) {
  bool inside = false;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TQPoint& s = ring[i];
    const TQPoint& e = ring[(i + 1) % ring.size()];
    if (Sign(Cross(s, e, p)) == 0 && std::min(s.x, e.x) <= p.x && p.x <= std::max(s.x, e.x) &&
        std::min(s.y, e.y) <= p.y && p.y <= std::max(s.y, e.y)) {
      return 0;
    }
    if ((s.y > p.y) != (e.y > p.y)) {
      const mpq_class x = s.x + (p.y - s.y) * (e.x - s.x) / (e.y - s.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside ? 1 : -1;
}

// Removes consecutive equal points, the last against the first too.
TRing WithoutRepeats(const TRing& ring) {
  TRing out;
  for (const T_POINT2D& p : ring) {
    if (out.empty() || p.x != out.back().x || p.y != out.back().y) out.push_back(p);
  }
  while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y) out.pop_back();
  return out;
}

// Columns of random heights standing on y = 0: edges along grid lines, vertices in the middle of runs.
TRing Histogram(std::mt19937& rng) {
  std::uniform_int_distribution<int> columns(2, 6), height(1, 8), cut(1, 7);
  std::vector<int> xs{0, 8};
  const int n = columns(rng);
  while (static_cast<int>(xs.size()) < n + 1) {
    const int x = cut(rng);
    if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
  }
  std::sort(xs.begin(), xs.end());
  TRing ring{{0, 0}, {8, 0}};
  for (std::size_t c = xs.size() - 1; c-- > 0;) {
    const double h = height(rng);
    ring.push_back({static_cast<double>(xs[c + 1]), h});
    ring.push_back({static_cast<double>(xs[c]), h});
  }
  return WithoutRepeats(ring);
}

// A top of random heights at every grid column over y = 0: edges in many directions.
TRing ZigzagTop(std::mt19937& rng) {
  std::uniform_int_distribution<int> height(1, 8);
  TRing ring{{0, 0}, {8, 0}};
  for (int x = 8; x >= 0; --x) ring.push_back({static_cast<double>(x), static_cast<double>(height(rng))});
  return WithoutRepeats(ring);
}

std::string Text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

} // namespace

// -- Places ----------------------------------------------------------------------------------------------

TRing TSurveyPlace::At(const TRing& grid) const {
  TRing out;
  out.reserve(grid.size());
  for (const T_POINT2D& p : grid) out.push_back(At(p));
  return out;
}

double TSurveyPlace::Spacing() const {
  return SpacingAt(std::max(std::fabs(offset.x), std::fabs(offset.y)) + 8 * unit);
}

std::string TSurveyPlace::Name() const {
  return "size " + Text(size) + " at " + Text(offset.x) + "," + Text(offset.y);
}

std::vector<TSurveyPlace> SurveyPlaces() {
  // 8 units of 2^-13 for the smallest size: a power of two, so that the grid's finest steps stay on
  // the doubles at 5e6.
  const struct {
    double size;
    double unit;
  } sizes[] = {{1e-3, std::ldexp(1.0, -13)}, {1.0, 0.125}, {1e3, 125.0}, {1e6, 125000.0}};
  const T_POINT2D offsets[] = {{0, 0}, {1e3, 2e3}, {5e5, 5e6}, {1.5e6, 5e6}};
  std::vector<TSurveyPlace> places;
  for (const auto& s : sizes) {
    for (const T_POINT2D& o : offsets) places.push_back({o, s.size, s.unit});
  }
  return places;
}

// -- Figures and lines ------------------------------------------------------------------------------

std::vector<TSurveyFigure> SurveyFigures(uint32_t seed, int randomCount) {
  std::vector<TSurveyFigure> counterClockwise = {
      {"L", {{0, 0}, {8, 0}, {8, 4}, {4, 4}, {4, 8}, {0, 8}}},
      {"square", {{0, 0}, {8, 0}, {8, 8}, {0, 8}}},
      {"notch", {{0, 0}, {8, 0}, {8, 3}, {4, 3}, {4, 5}, {8, 5}, {8, 8}, {0, 8}}},
      {"notchTip", {{0, 0}, {8, 0}, {8, 3}, {4, 4}, {8, 5}, {8, 8}, {0, 8}}},
      {"U", {{0, 0}, {8, 0}, {8, 8}, {6, 8}, {6, 4}, {2, 4}, {2, 8}, {0, 8}}},
      {"comb", {{0, 0}, {4, 0}, {4, 2}, {6, 2}, {6, 0}, {8, 0}, {8, 6}, {4, 6}, {4, 8}, {0, 8}}},
      {"staircase", {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {6, 4}, {6, 6}, {0, 6}}},
      {"zigzag", {{0, 0}, {8, 0}, {8, 4}, {7, 6}, {6, 4}, {5, 6}, {4, 4}, {3, 6}, {2, 4}, {1, 6}, {0, 4}}},
      {"triangle", {{0, 0}, {8, 2}, {3, 7}}},
  };
  std::mt19937 rng(seed);
  for (int i = 0; i < randomCount; ++i) {
    counterClockwise.push_back({"histogram" + std::to_string(i), Histogram(rng)});
    counterClockwise.push_back({"zigzagTop" + std::to_string(i), ZigzagTop(rng)});
    counterClockwise.push_back({"star" + std::to_string(i), GridStar(rng)});
  }
  std::vector<TSurveyFigure> figures;
  for (const TSurveyFigure& f : counterClockwise) {
    figures.push_back(f);
    figures.push_back({f.name + "-cw", TRing(f.ring.rbegin(), f.ring.rend())});
  }
  return figures;
}

TRing GridStar(std::mt19937& rng) {
  std::uniform_int_distribution<int> coordinate(0, 8), count(4, 10);
  const T_POINT2D centre{4.0137, 4.0291};
  for (;;) {
    std::map<double, T_POINT2D> byAngle;
    const int n = count(rng);
    while (static_cast<int>(byAngle.size()) < n) {
      const T_POINT2D p{static_cast<double>(coordinate(rng)), static_cast<double>(coordinate(rng))};
      byAngle.emplace(std::atan2(p.y - centre.y, p.x - centre.x), p);
    }
    double previous = byAngle.rbegin()->first - 2 * std::numbers::pi, widest = 0.0;
    TRing ring;
    for (const auto& [angle, p] : byAngle) {
      widest = std::max(widest, angle - previous);
      previous = angle;
      ring.push_back(p);
    }
    if (widest < std::numbers::pi - 0.01) return ring;
  }
}

std::vector<TSurveyFigure> RoughFigures(const std::vector<TSurveyFigure>& figures, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> shift(-1e-3, 1e-3);
  std::vector<TSurveyFigure> rough;
  for (const TSurveyFigure& f : figures) {
    TSurveyFigure moved{"rough " + f.name, f.ring};
    for (T_POINT2D& p : moved.ring) p = {p.x + shift(rng), p.y + shift(rng)};
    rough.push_back(moved);
  }
  return rough;
}

std::vector<TSurveyFigure> SurveySample(uint32_t seed, int randomCount, std::size_t step) {
  const std::vector<TSurveyFigure> all = SurveyFigures(seed, randomCount);
  std::vector<TSurveyFigure> sample;
  for (std::size_t i = 0; i < all.size(); i += step) sample.push_back(all[i]);
  const std::vector<TSurveyFigure> rough = RoughFigures(sample, seed);
  sample.insert(sample.end(), rough.begin(), rough.end());
  return sample;
}

std::vector<TSurveyLine> RandomLines(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coordinate(0.0, 8.0), angle(0.0, 2 * std::numbers::pi);
  std::vector<TSurveyLine> lines;
  for (int i = 0; i < count; ++i) {
    const T_POINT2D a{coordinate(rng), coordinate(rng)};
    const double direction = angle(rng);
    lines.push_back(
        {"random" + std::to_string(i), a, {a.x + std::cos(direction), a.y + std::sin(direction)}});
  }
  return lines;
}

std::vector<TSurveyLine> SurveyLines(const TRing& ring, uint32_t seed) {
  std::vector<TSurveyLine> lines;
  const T_POINT2D directions[] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, -1}};
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const T_POINT2D& p = ring[i];
    const std::string at = std::to_string(i);
    lines.push_back({"edge" + at, p, ring[(i + 1) % ring.size()]});
    for (const T_POINT2D& d : directions) {
      lines.push_back({"vertex" + at + "(" + Text(d.x) + "," + Text(d.y) + ")", p, {p.x + d.x, p.y + d.y}});
    }
  }
  for (int k = 0; k < 8; ++k) {
    const double half = k + 0.5;
    lines.push_back({"x=" + Text(half), {half, 0}, {half, 1}});
    lines.push_back({"y=" + Text(half), {0, half}, {-1, half}});
  }
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> halfStep(0, 16), step(-7, 7);
  T_POINT2D d{0, 0};
  while (d.x == 0 && d.y == 0) d = {static_cast<double>(step(rng)), static_cast<double>(step(rng))};
  const T_POINT2D a{halfStep(rng) / 2.0, halfStep(rng) / 2.0};
  lines.push_back({"random", a, {a.x + d.x, a.y + d.y}});
  lines.push_back({"nearlyVertical", {3.5, 0}, {3.5 + std::ldexp(1.0, -14), 8}});
  return lines;
}

std::vector<TSurveyCut> SurveyCuts(uint32_t seed, int randomCount, int linesPerFigure) {
  std::mt19937 rng(seed);
  const std::vector<TSurveyFigure> figures = SurveyFigures(seed, randomCount);
  std::vector<TSurveyCut> cuts;
  const auto add = [&](const TSurveyFigure& f, const std::vector<TSurveyLine>& lines) {
    for (const TSurveyLine& line : lines)
      cuts.push_back({f.name + " by " + line.name, f.ring, line.a, line.b});
  };
  for (const TSurveyFigure& f : figures) {
    std::vector<TSurveyLine> lines = SurveyLines(f.ring, seed);
    if (linesPerFigure > 0 && static_cast<std::size_t>(linesPerFigure) < lines.size()) {
      std::vector<TSurveyLine> chosen;
      std::sample(lines.begin(), lines.end(), std::back_inserter(chosen), linesPerFigure, rng);
      lines = chosen;
    }
    add(f, lines);
  }
  uint32_t lineSeed = seed;
  for (const TSurveyFigure& f : RoughFigures(figures, seed))
    add(f, RandomLines(++lineSeed, linesPerFigure > 0 ? linesPerFigure : 4));
  return cuts;
}

// -- Exact oracles --------------------------------------------------------------------------------------

double ExactTwiceArea(const TRing& ring) { return TwiceArea(Q(ring)).get_d(); }

double ExactLeftArea(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b) {
  const TQPoint qa = Q(a), qb = Q(b);
  const std::vector<TQPoint> q = Q(ring);
  // The polygon clipped to the closed half-plane: its parts along the line have no area, so the
  // area of the clipped ring is that of the part, also for a polygon that is not convex.
  std::vector<TQPoint> clipped;
  for (std::size_t i = 0; i < q.size(); ++i) {
    const TQPoint& s = q[i];
    const TQPoint& e = q[(i + 1) % q.size()];
    const mpq_class cs = Cross(qa, qb, s), ce = Cross(qa, qb, e);
    if (sgn(cs) >= 0) clipped.push_back(s);
    if (sgn(cs) * sgn(ce) < 0) {
      const mpq_class t = cs / (cs - ce);
      clipped.push_back({s.x + t * (e.x - s.x), s.y + t * (e.y - s.y)});
    }
  }
  const mpq_class area = abs(TwiceArea(clipped)) / 2;
  return area.get_d();
}

double ExactLineDistance(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p) {
  const TQPoint qa = Q(a), qb = Q(b);
  const mpq_class cross = Cross(qa, qb, Q(p));
  const mpq_class dx = qb.x - qa.x, dy = qb.y - qa.y;
  const mpq_class squared = cross * cross / (dx * dx + dy * dy);
  return sgn(cross) * std::sqrt(squared.get_d());
}

T_POINT2D ExactFoot(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p) {
  const TQPoint qa = Q(a), qb = Q(b), qp = Q(p);
  const mpq_class dx = qb.x - qa.x, dy = qb.y - qa.y;
  const mpq_class t = ((qp.x - qa.x) * dx + (qp.y - qa.y) * dy) / (dx * dx + dy * dy);
  const mpq_class x = qa.x + t * dx, y = qa.y + t * dy;
  return {x.get_d(), y.get_d()};
}

double ExactSegmentDistance(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p) {
  const TQPoint qa = Q(a), qb = Q(b), qp = Q(p);
  const mpq_class dx = qb.x - qa.x, dy = qb.y - qa.y;
  const mpq_class length2 = dx * dx + dy * dy;
  mpq_class t = length2 == 0 ? mpq_class(0) : mpq_class(((qp.x - qa.x) * dx + (qp.y - qa.y) * dy) / length2);
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  const mpq_class ex = qa.x + t * dx - qp.x, ey = qa.y + t * dy - qp.y;
  const mpq_class squared = ex * ex + ey * ey;
  return std::sqrt(squared.get_d());
}

bool ExactCrossing(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d,
                   T_POINT2D* at) {
  const TQPoint qa = Q(a), qb = Q(b), qc = Q(c), qd = Q(d);
  const mpq_class ca = Cross(qc, qd, qa), cb = Cross(qc, qd, qb);
  const mpq_class cc = Cross(qa, qb, qc), cd = Cross(qa, qb, qd);
  if (sgn(ca) * sgn(cb) >= 0 || sgn(cc) * sgn(cd) >= 0) return false;
  const mpq_class t = ca / (ca - cb);
  const mpq_class x = qa.x + t * (qb.x - qa.x), y = qa.y + t * (qb.y - qa.y);
  *at = {x.get_d(), y.get_d()};
  return true;
}

bool ExactMeeting(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d, bool firstIsLine,
                  T_POINT2D* at) {
  const TQPoint qa = Q(a), qb = Q(b), qc = Q(c), qd = Q(d);
  const mpq_class oc = Cross(qa, qb, qc), od = Cross(qa, qb, qd);
  const int sc = sgn(oc), sd = sgn(od), sa = sgn(Cross(qc, qd, qa)), sb = sgn(Cross(qc, qd, qb));
  if (sc * sd > 0 || (sc == 0 && sd == 0)) return false;
  if (!firstIsLine && (sa * sb > 0 || (sa == 0 && sb == 0))) return false;
  const mpq_class t = oc / (oc - od);
  *at = {NearestDouble(qc.x + t * (qd.x - qc.x)), NearestDouble(qc.y + t * (qd.y - qc.y))};
  return true;
}

int ExactLocate(const TRing& ring, const T_POINT2D& p) { return Locate(Q(ring), Q(p)); }

TExactStretches ExactStretches(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b,
                               double shortLength) {
  const TQPoint qa = Q(a), qb = Q(b);
  const std::vector<TQPoint> q = Q(ring);
  const mpq_class dx = qb.x - qa.x, dy = qb.y - qa.y;
  auto along = [&](const TQPoint& p) -> mpq_class { return (p.x - qa.x) * dx + (p.y - qa.y) * dy; };
  // Where the outline meets the line, by the position along it; the stretches the outline runs on.
  std::vector<mpq_class> meets;
  std::vector<std::pair<mpq_class, mpq_class>> onLine;
  for (std::size_t i = 0; i < q.size(); ++i) {
    const TQPoint& s = q[i];
    const TQPoint& e = q[(i + 1) % q.size()];
    const mpq_class cs = Cross(qa, qb, s), ce = Cross(qa, qb, e);
    if (sgn(cs) == 0) meets.push_back(along(s));
    if (sgn(cs) == 0 && sgn(ce) == 0) {
      const mpq_class from = along(s), to = along(e);
      onLine.push_back(from < to ? std::pair(from, to) : std::pair(to, from));
    }
    if (sgn(cs) * sgn(ce) < 0) {
      const mpq_class t = cs / (cs - ce);
      meets.push_back(along({s.x + t * (e.x - s.x), s.y + t * (e.y - s.y)}));
    }
  }
  std::sort(meets.begin(), meets.end());
  meets.erase(std::unique(meets.begin(), meets.end()), meets.end());
  const mpq_class squaredLength = dx * dx + dy * dy;
  int chords = 0, shortChords = 0;
  mpq_class inside = 0; // along the line, in units of |b - a|^2
  const mpq_class shortSquared = mpq_class(shortLength) * mpq_class(shortLength) * squaredLength;
  for (std::size_t i = 0; i + 1 < meets.size(); ++i) {
    const mpq_class middle = (meets[i] + meets[i + 1]) / 2;
    const bool onOutline = std::any_of(onLine.begin(), onLine.end(), [&](const auto& stretch) {
      return stretch.first <= middle && middle <= stretch.second;
    });
    if (onOutline) continue;
    const mpq_class t = middle / squaredLength;
    if (Locate(q, {qa.x + t * dx, qa.y + t * dy}) > 0) {
      ++chords;
      const mpq_class stretch = meets[i + 1] - meets[i];
      inside += stretch;
      if (stretch * stretch <= shortSquared) ++shortChords;
    }
  }
  const mpq_class squared = inside * inside / squaredLength;
  return {chords, std::sqrt(squared.get_d()), shortChords};
}

int ExactChords(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b) {
  return ExactStretches(ring, a, b).count;
}

TCentres CellCentres(const TRing& grid) {
  TCentres centres;
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      const T_POINT2D centre{x + 0.5, y + 0.5};
      if (const int where = ExactLocate(grid, centre); where != 0) centres.push_back({centre, where > 0});
    }
  }
  return centres;
}

// -- Figures whose edges run along the axes ------------------------------------------------------------

bool IsAxisParallel(const TRing& ring) {
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[(i + 1) % ring.size()];
    if (a.x != b.x && a.y != b.y) return false;
  }
  return true;
}

TRing ExactOutwardOffset(const TRing& ring, double d) {
  const std::size_t n = ring.size();
  const double turn = ExactTwiceArea(ring) > 0 ? 1.0 : -1.0; // outward: right of a counterclockwise edge
  auto outward = [&](std::size_t i) {
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[(i + 1) % n];
    const double dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
    return T_POINT2D{turn * dy, -turn * dx};
  };
  TRing moved;
  for (std::size_t i = 0; i < n; ++i) {
    const T_POINT2D before = outward((i + n - 1) % n), after = outward(i);
    const double bend = 1 + before.x * after.x + before.y * after.y;
    moved.push_back(
        {ring[i].x + d * (before.x + after.x) / bend, ring[i].y + d * (before.y + after.y) / bend});
  }
  return moved;
}

// -- Reporting ---------------------------------------------------------------------------------------

bool Near(const T_POINT2D& a, const T_POINT2D& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

double LineSine(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d) {
  return std::fabs((b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x)) /
         (std::hypot(b.x - a.x, b.y - a.y) * std::hypot(d.x - c.x, d.y - c.y));
}

std::string PointFault(const char* what, const T_POINT2D& got, const T_POINT2D& expected) {
  char text[200];
  std::snprintf(text, sizeof text, "%s: %.17g,%.17g, expected %.17g,%.17g", what, got.x, got.y, expected.x,
                expected.y);
  return text;
}

// -- Tally ------------------------------------------------------------------------------------------------

void TSurveyTally::Add(const std::string& operation, std::size_t place, bool right,
                       const std::string& fault) {
  static const std::vector<TSurveyPlace> places = SurveyPlaces();
  Add(operation, places[place], right, fault);
}

void TSurveyTally::Add(const std::string& operation, const TSurveyPlace& place, bool right,
                       const std::string& fault) {
  const std::string name = place.Name();
  std::vector<TCount>& row = counts_[operation];
  auto count = std::find_if(row.begin(), row.end(), [&](const TCount& c) { return c.place == name; });
  if (count == row.end()) count = row.insert(row.end(), TCount{name});
  ++count->cases;
  if (right) return;
  ++count->wrong;
  ++wrong_;
  faults_.push_back(operation + ", " + name + ": " + fault);
}

int TSurveyTally::Wrong() const { return wrong_; }

std::string TSurveyTally::Table() const {
  std::string text;
  char line[160];
  for (const auto& [operation, row] : counts_) {
    for (const TCount& count : row) {
      std::snprintf(line, sizeof line, "%-28s %-28s %8d cases %6d wrong\n", operation.c_str(),
                    count.place.c_str(), count.cases, count.wrong);
      text += line;
    }
  }
  return text;
}

std::string TSurveyTally::Faults(std::size_t limit) const {
  std::string text;
  for (std::size_t i = 0; i < faults_.size() && i < limit; ++i) text += faults_[i] + "\n";
  if (faults_.size() > limit) text += "... " + std::to_string(faults_.size() - limit) + " more\n";
  return text;
}

int TSurveyTally::Report() const {
  std::printf("%s%s", Table().c_str(), Faults(40).c_str());
  return wrong_ == 0 ? 0 : 1;
}

} // namespace Fundal::Testing
