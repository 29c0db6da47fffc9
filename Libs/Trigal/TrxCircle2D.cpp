#include "Trigal/TrxCircle2D.h"

#include "Trigal/TrxPredicates.h"

#include <cmath>
#include <numbers>

namespace Trigal {

namespace {

// Chords whose ends differ by less than this in y are treated as horizontal; a chord shorter than 1
// in x needs a slope under this too, so that the points of a circle smaller than the band (a few
// denormals apart) keep their chords' own cases.
constexpr double kHorizontalChord = 1e-8;

// In the working format, whose range holds the band of a chord a few denormals long.
bool LevelChord(long double dx, long double dy) {
  const long double run = std::fabs(dx);
  return std::fabs(dy) < kHorizontalChord * (run < 1.0L ? run : 1.0L);
}
// Orientation band (an area) within which a point counts as on the chord's line of an arc.
constexpr double kArcChordBand = 1e-8;

// The angle of (dx, dy); a zero dx gives +pi/2 for dy >= 0 and -pi/2 otherwise.
double AngleOf(double dx, double dy) {
  if (dx == 0.0)
    return dy >= 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan2(dy, dx);
}

T_POINT2D PointAlong(const T_POINT2D& p, long double t, long double dx, long double dy) {
  return {static_cast<double>(p.x + t * dx), static_cast<double>(p.y + t * dy)};
}

} // namespace

// -- Circle -------------------------------------------------------------------------------

void T_CIRCLE2D::CalcCRFrom3P() {
  // Collinear points, coincident ones included, have no circle. The exact sign: the orientation's
  // value, rounded to double, is 0 for points a few denormals apart that are not on a line.
  if (PtOrientationSign(&P1, &P2, &P3) == 0) {
    Valid = 0;
    return;
  }
  // Work on coordinates shifted to the points' lower-left corner, for precision.
  const auto least = [](double a, double b) { return a < b ? a : b; };
  const double mx = least(least(P1.x, P2.x), P3.x);
  const double my = least(least(P1.y, P2.y), P3.y);
  const long double x1 = P1.x - mx, y1 = P1.y - my;
  const long double x2 = P2.x - mx, y2 = P2.y - my;
  const long double x3 = P3.x - mx, y3 = P3.y - my;
  const long double m12x = (x1 + x2) / 2, m12y = (y1 + y2) / 2;
  const long double m23x = (x2 + x3) / 2, m23y = (y2 + y3) / 2;
  const bool chord12Level = LevelChord(x2 - x1, y2 - y1);
  const bool chord23Level = LevelChord(x3 - x2, y3 - y2);

  long double cx, cy;
  if (!chord12Level && !chord23Level) {
    const long double m1 = -(x2 - x1) / (y2 - y1);  // slopes of the perpendicular bisectors
    const long double m2 = -(x3 - x2) / (y3 - y2);
    if (m1 - m2 == 0.0L) {  // parallel bisectors: the points are collinear up to rounding
      Valid = 0;
      return;
    }
    cx = (m23y + (m12x * m1 - m23x * m2) - m12y) / (m1 - m2);
    cy = m12y + m1 * (cx - m12x);
  } else if (!chord12Level) {
    const long double m1 = -(x2 - x1) / (y2 - y1);
    cx = (x2 + x3) / 2;
    cy = m12y + m1 * (cx - m12x);
  } else {
    if (y3 - y2 == 0.0L) {  // both chords level: no bisector to intersect
      Valid = 0;
      return;
    }
    const long double m2 = -(x3 - x2) / (y3 - y2);
    cx = (x1 + x2) / 2;
    cy = m23y + m2 * (cx - m23x);
  }
  R = std::sqrt((x2 - cx) * (x2 - cx) + (y2 - cy) * (y2 - cy));
  Center = {static_cast<double>(cx + mx), static_cast<double>(cy + my)};
  Valid = 1;
}

void T_CIRCLE2D::Calc3PFromCR() {
  P1 = {static_cast<double>(Center.x - R), Center.y};
  P2 = {static_cast<double>(Center.x + R), Center.y};
  P3 = {Center.x, static_cast<double>(Center.y + R)};
  Valid = 1;
}

void T_CIRCLE2D::CalcFromPointsLeastSquares(unsigned n, const T_POINT2D* points) {
  constexpr int kMaxRounds = 100;
  constexpr long double kSettled = 1e-8L;
  if (n == 0)
    return;
  long double meanX = 0.0L, meanY = 0.0L;
  for (unsigned i = 0; i < n; ++i) {
    meanX += points[i].x;
    meanY += points[i].y;
  }
  meanX /= n;
  meanY /= n;
  long double cx = meanX, cy = meanY, r = 0.0L;
  for (int round = 0; round < kMaxRounds; ++round) {
    long double sumLen = 0.0L, sa = 0.0L, sb = 0.0L;
    for (unsigned i = 0; i < n; ++i) {
      const long double dx = points[i].x - cx, dy = points[i].y - cy;
      const long double len = std::sqrt(dx * dx + dy * dy);
      if (len > kSettled) {  // a point on the centre has no direction; it still counts in n
        sumLen += len;
        sa -= dx / len;
        sb -= dy / len;
      }
    }
    r = sumLen / n;
    const long double nx = meanX + r * sa / n, ny = meanY + r * sb / n;
    const bool settled = std::fabs(nx - cx) <= kSettled && std::fabs(ny - cy) <= kSettled;
    cx = nx;
    cy = ny;
    if (settled)
      break;
  }
  R = r;
  Center = {static_cast<double>(cx), static_cast<double>(cy)};
  Valid = 1;
  Calc3PFromCR();
}

int T_CIRCLE2D::CalcLineIntersection(const T_POINT2D* p, const T_POINT2D* q, T_POINT2D* out) {
  if (!Valid)
    return 0;
  const long double dx = static_cast<long double>(q->x) - p->x;
  const long double dy = static_cast<long double>(q->y) - p->y;
  const long double dd = dx * dx + dy * dy;
  if (dd == 0.0L)  // two equal points make no line
    return 0;
  const long double toCx = Center.x - static_cast<long double>(p->x);
  const long double toCy = Center.y - static_cast<long double>(p->y);
  const long double f = dx * toCy - dy * toCx;
  const double g = static_cast<double>(dd * R * R - f * f);
  if (g < 0.0)
    return 0;
  const long double e = dx * toCx + dy * toCy;
  if (g == 0.0) {
    out[0] = PointAlong(*p, e / dd, dx, dy);
    return 1;
  }
  const double root = std::sqrt(g);
  out[0] = PointAlong(*p, (e - root) / dd, dx, dy);
  out[1] = PointAlong(*p, (e + root) / dd, dx, dy);
  return 2;
}

int T_CIRCLE2D::CalcCircleIntersection(T_CIRCLE2D& other, T_POINT2D* out) {
  if (!Valid || !other.Valid)
    return 0;
  const double r1 = static_cast<double>(R), r2 = static_cast<double>(other.R);
  const double vx = other.Center.x - Center.x, vy = other.Center.y - Center.y;
  const double d = std::sqrt(vx * vx + vy * vy);
  if (r1 + r2 < d)
    return 0;
  if (d == 0.0)
    return 1;
  const double f = (r1 * r1 + d * d - r2 * r2) / (2 * d);
  const double g = r1 * r1 - f * f;
  // A negative g means one circle lies inside the other without touching: no point.
  if (g < 0.0)
    return 0;
  const double h = g > 0.0 ? std::sqrt(g) : 0.0;
  const double ux = vx / d, uy = vy / d;
  const double bx = Center.x + f * ux, by = Center.y + f * uy;
  out[0] = {bx - uy * h, by + ux * h};
  out[1] = {bx + uy * h, by - ux * h};
  return g == 0.0 ? 2 : 3;
}

// -- Arc ---------------------------------------------------------------------------------------

void T_ARC3P2D::CalcAngles() {
  if (!Valid) {
    StartAngle = EndAngle = 0.0;
    Direction = 1.0;
    return;
  }
  const double a1 = AngleOf(P1.x - Center.x, P1.y - Center.y);
  const double a3 = AngleOf(P3.x - Center.x, P3.y - Center.y);
  if (PtOrientationSign(&P1, &P3, &P2, kArcChordBand) < 0) {
    Direction = 1.0;
    StartAngle = a1;
    EndAngle = a1 >= a3 ? a3 + 2 * std::numbers::pi : a3;
  } else {
    Direction = 0.0;
    StartAngle = a3;
    EndAngle = a1 <= a3 ? a1 + 2 * std::numbers::pi : a1;
  }
}

bool T_ARC3P2D::OnArc(const T_POINT2D& x) const {
  const int side = PtOrientationSign(&P1, &P3, &P2, kArcChordBand);
  return side * PtOrientationSign(&P1, &P3, &x, kArcChordBand) >= 0;
}

// One candidate in out[0]: kept with `code`, or none.
int T_ARC3P2D::KeepOne(int code, T_POINT2D* out) const { return OnArc(out[0]) ? code : 0; }

// Two candidates: both kept, one of them moved to out[0], or none.
int T_ARC3P2D::KeepTwo(int bothCode, int oneOfTwoCode, T_POINT2D* out) const {
  if (!OnArc(out[0])) {
    out[0] = out[1];
    return OnArc(out[0]) ? oneOfTwoCode : 0;
  }
  return OnArc(out[1]) ? bothCode : oneOfTwoCode;
}

int T_ARC3P2D::CalcLineIntersection(const T_POINT2D* p, const T_POINT2D* q, T_POINT2D* out) {
  switch (T_CIRCLE2D::CalcLineIntersection(p, q, out)) {
  case 1:
    return KeepOne(1, out);
  case 2:
    return KeepTwo(2, 3, out);
  default:
    return 0;
  }
}

int T_ARC3P2D::CalcCircleIntersection(T_CIRCLE2D& other, T_POINT2D* out) {
  if (!Valid || !other.Valid)
    return 0;
  const int code = T_CIRCLE2D::CalcCircleIntersection(other, out);
  switch (code) {
  case 2:
    return KeepOne(2, out);
  case 3:
    return KeepTwo(3, 4, out);
  default:
    return code;
  }
}

int T_ARC3P2D::CalcArcIntersection(T_ARC3P2D& other, T_POINT2D* out) {
  if (!Valid || !other.Valid)
    return 0;
  // Through the table, so that the other arc's filter runs first.
  const int code = other.CalcCircleIntersection(*this, out);
  switch (code) {
  case 2:
  case 4:
    return KeepOne(code, out);
  case 3:
    return KeepTwo(3, 4, out);
  default:
    return code;
  }
}

} // namespace Trigal
