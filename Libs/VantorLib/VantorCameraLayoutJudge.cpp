#include "VantorLib/VantorCameraLayoutJudge.h"

#include "Fundal/ResultCodes.h"
#include "Matrix/TGivensLeastSquares.h"
#include "StatLib/ChiSquare.h"
#include "StatLib/NormalFormsMax.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
// The camera's unknowns, in this order: its turns about its own x, y and z axes, the logarithm of the
// object's scale on the rectified plane and its shift there along x and y (in spreads of the points
// on the plane), then the logarithm of the focal distance where it is searched. Turning the camera
// about its own axes keeps every view a smooth function of the unknowns (no angle of one axis after
// another nears 90 degrees), and those turns take any turn of the object on the plane.
constexpr uint32_t kHeldUnknowns = 6, kSearchedUnknowns = 7;
// The steps of the derivatives (central differences): radians, logarithms, spreads.
constexpr double kStep = 1e-6;
// Gauss-Newton's steps at most, and the step under which it has arrived (in the unknowns' units).
constexpr int kMostSteps = 30;
constexpr double kArrived = 1e-11;
// The rectifier's scale fit puts a length's component that is exactly 0 at this instead.
constexpr double kLeastComponent = 1e-8;

using TRow = std::array<double, kSearchedUnknowns>;
using TComplex = std::complex<double>;

// The camera turned by `angle` about its own axis `axis` (0 x, 1 y, 2 z): the rows of the matrix, which
// carries plane directions into the camera, turn.
TVantorMathCameraCalibration Turned(TVantorMathCameraCalibration c, int axis, double angle) {
  const double co = std::cos(angle), si = std::sin(angle);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  for (int column = 0; column < 3; ++column) {
    const double ra = c.mtx[a][column], rb = c.mtx[b][column];
    c.mtx[a][column] = co * ra - si * rb;
    c.mtx[b][column] = si * ra + co * rb;
  }
  return c;
}

TVantorMathCameraCalibration Focused(TVantorMathCameraCalibration c, double logStep) {
  c.focalDist *= std::exp(logStep);
  return c;
}

T_POINT2D PhotoOf(const TVantorMathCameraCalibration& c, const T_POINT2D& plane) {
  T_POINT2D photo{};
  VantorRectified2Photo(&plane, &photo, &c);
  return photo;
}

T_POINT2D PlaneOf(const TVantorMathCameraCalibration& c, const T_POINT2D& photo) {
  T_POINT2D plane{};
  VantorPhoto2Rectified(&photo, &plane, &c);
  return plane;
}

// Positive for a photo point whose ray meets the plane in front of the camera; affine in the point.
double Depth(const TVantorMathCameraCalibration& c, const T_POINT2D& photo) {
  const double u = -photo.x / c.focalDist, v = -photo.y / c.focalDist;
  return c.mtx[0][2] * u + c.mtx[1][2] * v + c.mtx[2][2];
}

T_POINT2D Difference(const T_POINT2D& a, const T_POINT2D& b, double over) {
  return {(a.x - b.x) / over, (a.y - b.y) / over};
}

bool Finite(const T_POINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

TComplex Complex(const T_POINT2D& p) { return {p.x, p.y}; }
T_POINT2D Point(const TComplex& z) { return {z.real(), z.imag()}; }

// The camera and where it puts the object: each object point O at shift + scale turn (O - centre) on
// its rectified plane. The turn is the one the starting camera gives the object; the camera's own turns
// take any change of it.
class TCameraModel {
 public:
  TCameraModel(const TVantorMathCameraCalibration& camera, const TCameraPoints& points)
      : camera_(camera), points_(points), n_(points.photo.size()) {
    std::vector<TComplex> plane(n_);
    TComplex planeCentre = 0;
    for (size_t i = 0; i < n_; ++i) {
      plane[i] = Complex(PlaneOf(camera_, points.photo[i]));
      planeCentre += plane[i] / double(n_), centre_ += Complex(points.object[i]) / double(n_);
    }
    TComplex cross = 0;
    double objectSpread = 0;
    for (size_t i = 0; i < n_; ++i) {
      cross += (plane[i] - planeCentre) * std::conj(Complex(points.object[i]) - centre_);
      objectSpread += std::norm(Complex(points.object[i]) - centre_);
      spread_ += std::norm(plane[i] - planeCentre) / double(n_);
    }
    const TComplex similarity = cross / objectSpread;
    scale_ = std::abs(similarity), turn_ = similarity / scale_, shift_ = planeCentre, spread_ = std::sqrt(spread_);
  }

  bool Usable() const {
    const bool finite = std::isfinite(scale_) && scale_ > 0 && std::isfinite(spread_) && spread_ > 0 &&
                        std::isfinite(std::abs(turn_)) && std::isfinite(std::abs(shift_));
    return finite && std::all_of(points_.photo.begin(), points_.photo.end(), [&](const T_POINT2D& p) {
             return Depth(camera_, p) > 0;
           });
  }

  const TVantorMathCameraCalibration& Camera() const { return camera_; }
  TObjectPlacement Placement() const { return {Point(centre_), Point(shift_), scale_, std::arg(turn_)}; }

  // Where the model puts object point i on the plane, and in the photo.
  T_POINT2D Plane(size_t i) const { return Point(shift_ + scale_ * turn_ * (Complex(points_.object[i]) - centre_)); }
  T_POINT2D Photo(size_t i) const { return PhotoOf(camera_, Plane(i)); }
  // Where the click of point i lies on the object.
  T_POINT2D ObjectOfClick(size_t i) const {
    return Point(centre_ + (Complex(PlaneOf(camera_, points_.photo[i])) - shift_) / (scale_ * turn_));
  }

  // The rows of point i's photo point by the unknowns, metres a unit.
  void Rows(size_t i, TRow& x, TRow& y) const { RowsAt(Plane(i), x, y); }
  // The same for an object point off the list.
  void RowsOfObject(const T_POINT2D& object, TRow& x, TRow& y) const {
    RowsAt(Point(shift_ + scale_ * turn_ * (Complex(object) - centre_)), x, y);
  }

  // The rows of the photo point of the plane point r.
  void RowsAt(const T_POINT2D& r, TRow& x, TRow& y) const {
    for (int axis = 0; axis < 3; ++axis)
      Put(axis, Difference(PhotoOf(Turned(camera_, axis, kStep), r), PhotoOf(Turned(camera_, axis, -kStep), r), 2 * kStep), x, y);
    const auto scaled = [&](double logStep) { return PhotoOf(camera_, Point(shift_ + std::exp(logStep) * (Complex(r) - shift_))); };
    Put(3, Difference(scaled(kStep), scaled(-kStep), 2 * kStep), x, y);
    const double shift = kStep * spread_;
    Put(4, Difference(PhotoOf(camera_, {r.x + shift, r.y}), PhotoOf(camera_, {r.x - shift, r.y}), 2 * kStep), x, y);
    Put(5, Difference(PhotoOf(camera_, {r.x, r.y + shift}), PhotoOf(camera_, {r.x, r.y - shift}), 2 * kStep), x, y);
    Put(6, Difference(PhotoOf(Focused(camera_, kStep), r), PhotoOf(Focused(camera_, -kStep), r), 2 * kStep), x, y);
  }

  // Moves the first `unknowns` unknowns by `delta`.
  void Move(const double* delta, uint32_t unknowns) {
    for (int axis = 0; axis < 3; ++axis) camera_ = Turned(camera_, axis, delta[axis]);
    scale_ *= std::exp(delta[3]);
    shift_ += TComplex(delta[4], delta[5]) * spread_;
    if (unknowns == kSearchedUnknowns) camera_ = Focused(camera_, delta[6]);
  }

  // The squared residuals' sum, pixels.
  double Squares() const {
    double squares = 0;
    for (size_t i = 0; i < n_; ++i) {
      const T_POINT2D q = Photo(i);
      squares += (std::pow(points_.photo[i].x - q.x, 2) + std::pow(points_.photo[i].y - q.y, 2)) / (points_.pixel * points_.pixel);
    }
    return std::isfinite(squares) ? squares : kInfinite;
  }

  // `q` moved towards the points' photo centre until it lies no nearer the plane's horizon than the
  // point nearest it: the plane the photo shows, as far as the points reach towards its horizon.
  T_POINT2D InFront(const T_POINT2D& q) const {
    T_POINT2D middle{0, 0};
    double nearest = kInfinite;
    for (const T_POINT2D& p : points_.photo) {
      middle.x += p.x / n_, middle.y += p.y / n_;
      nearest = std::min(nearest, Depth(camera_, p));
    }
    const double here = Depth(camera_, q), there = Depth(camera_, middle);
    if (here >= nearest) return q;
    const double share = there > nearest ? (there - nearest) / (there - here) : 0.0;
    return {middle.x + share * (q.x - middle.x), middle.y + share * (q.y - middle.y)};
  }

 private:
  static void Put(int unknown, const T_POINT2D& d, TRow& x, TRow& y) { x[unknown] = d.x, y[unknown] = d.y; }

  TVantorMathCameraCalibration camera_;
  TCameraPoints points_;
  size_t n_;
  TComplex centre_ = 0, turn_ = 1, shift_ = 0;
  double scale_ = 0, spread_ = 0;
};

// Each point's rows (x then y), pixels a unit.
std::vector<TRow> ClickRows(const TCameraModel& model, size_t count, double pixel) {
  std::vector<TRow> rows(2 * count);
  for (size_t i = 0; i < count; ++i) {
    model.Rows(i, rows[2 * i], rows[2 * i + 1]);
    for (TRow* row : {&rows[2 * i], &rows[2 * i + 1]})
      for (double& v : *row) v /= pixel;
  }
  return rows;
}

// Gauss-Newton over the first `unknowns` unknowns, each step halved while it would raise the squares.
void FitModel(TCameraModel& model, size_t count, uint32_t unknowns, double pixel, const TCameraPoints& points) {
  double squares = model.Squares();
  for (int step = 0; step < kMostSteps && std::isfinite(squares); ++step) {
    MtxLib::TGivensLeastSquares fit(unknowns);
    const std::vector<TRow> rows = ClickRows(model, count, pixel);
    for (size_t i = 0; i < count; ++i) {
      const T_POINT2D q = model.Photo(i);
      fit.AddRow(rows[2 * i].data(), {(points.photo[i].x - q.x) / pixel, 0.0});
      fit.AddRow(rows[2 * i + 1].data(), {(points.photo[i].y - q.y) / pixel, 0.0});
    }
    double delta[kSearchedUnknowns] = {};
    if (!fit.Solve(0, delta) || !std::all_of(delta, delta + unknowns, [](double v) { return std::isfinite(v); })) return;
    bool lower = false;
    for (int halving = 0; halving < 20 && !lower; ++halving) {
      TCameraModel moved = model;
      moved.Move(delta, unknowns);
      const double now = moved.Squares();
      if (now <= squares && moved.Usable()) model = moved, squares = now, lower = true;
      for (double& v : delta) v /= 2;
    }
    const double largest = std::abs(*std::max_element(delta, delta + unknowns, [](double a, double b) { return std::abs(a) < std::abs(b); }));
    if (!lower || largest * 2 < kArrived) return;
  }
}

// Each point's 2 x 2 block of the hat matrix under a fit of the first `unknowns` columns of `clicks`
// (xx, xy, yy: how much of its error in each direction the fit follows rather than shows). Empty where
// the rows fix no camera.
std::vector<std::array<double, 3>> HatBlocks(const std::vector<TRow>& clicks, uint32_t unknowns) {
  MtxLib::TGivensLeastSquares fit(unknowns);
  for (const TRow& row : clicks) fit.AddRow(row.data(), {0.0, 0.0});
  std::vector<std::array<double, 3>> blocks;
  for (size_t i = 0; i < clicks.size() / 2; ++i) {
    double zx[kSearchedUnknowns], zy[kSearchedUnknowns];
    if (!fit.Whiten(unknowns, clicks[2 * i].data(), zx) || !fit.Whiten(unknowns, clicks[2 * i + 1].data(), zy)) return {};
    double xx = 0, xy = 0, yy = 0;
    for (uint32_t k = 0; k < unknowns; ++k) xx += zx[k] * zx[k], xy += zx[k] * zy[k], yy += zy[k] * zy[k];
    blocks.push_back({xx, xy, yy});
  }
  return blocks;
}

// Each point's leverage: the larger and the smaller eigenvalue of its hat block.
std::vector<std::array<double, 2>> Leverages(const std::vector<TRow>& clicks, uint32_t unknowns) {
  std::vector<std::array<double, 2>> leverages;
  for (const auto& [xx, xy, yy] : HatBlocks(clicks, unknowns)) {
    const double middle = (xx + yy) / 2, half = std::hypot((xx - yy) / 2, xy);
    leverages.push_back({middle + half, middle - half});
  }
  return leverages;
}

// Whether the points lie within a band `thin` as wide as long: the square root of the smaller second
// moment about their centre over the larger.
bool InBand(std::span<const T_POINT2D> points, double thin) {
  T_POINT2D centre{0, 0};
  for (const T_POINT2D& p : points) centre.x += p.x / points.size(), centre.y += p.y / points.size();
  double xx = 0, xy = 0, yy = 0;
  for (const T_POINT2D& p : points) {
    const double x = p.x - centre.x, y = p.y - centre.y;
    xx += x * x, xy += x * y, yy += y * y;
  }
  const double middle = (xx + yy) / 2, half = std::hypot((xx - yy) / 2, xy);
  return std::sqrt(std::max(middle - half, 0.0) / (middle + half)) < thin;
}


// The camera whose rectified plane is `c`'s turned by -`turn` about its normal: a plane point r of `c`
// is e^(-i turn) r of the result.
TVantorMathCameraCalibration Untwisted(TVantorMathCameraCalibration c, double turn) {
  const double co = std::cos(turn), si = std::sin(turn);
  for (auto& row : c.mtx) {
    const double m0 = row[0], m1 = row[1];
    row[0] = co * m0 + si * m1, row[1] = -si * m0 + co * m1;
  }
  return c;
}

// Whether the points can be judged from a camera `c` (its matrix filled when so).
bool Judgeable(TVantorMathCameraCalibration& c, const TCameraPoints& points) {
  c.cbSize = sizeof c;
  return points.photo.size() >= 4 && points.object.size() == points.photo.size() && points.pixel > 0 &&
         std::isfinite(points.pixel) && std::all_of(points.photo.begin(), points.photo.end(), Finite) &&
         std::all_of(points.object.begin(), points.object.end(), Finite) && c.focalDist > 0 &&
         std::isfinite(c.focalDist) && VantorCalcCameraMtx(&c) == Fundal::kOk;
}

// The most of `photo`, up to `most`, that lie pairwise at least `close` apart. The points are taken in
// the order of their coordinates, so the answer is the points' own: a greedy pass finds the count of a
// spread set at once; short of `most`, a search through the sets that can still beat the best so far,
// bounded by the groups of mutually close points a set's candidates fall into (no two points of such a
// group lie apart), settles it.
uint32_t MostApart(std::span<const T_POINT2D> photo, double close, uint32_t most) {
  std::vector<uint32_t> order(photo.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return photo[a].x != photo[b].x ? photo[a].x < photo[b].x : photo[a].y < photo[b].y;
  });
  const auto far = [&](uint32_t i, uint32_t j) {
    return !(std::hypot(photo[i].x - photo[j].x, photo[i].y - photo[j].y) < close);
  };
  std::vector<uint32_t> greedy;
  for (const uint32_t i : order)
    if (greedy.size() < most && std::all_of(greedy.begin(), greedy.end(), [&](uint32_t j) { return far(i, j); }))
      greedy.push_back(i);
  if (greedy.size() >= most) return most;
  // Groups of mutually close points in that order: a point joins the first group it lies close to every
  // point of.
  std::vector<std::vector<uint32_t>> groups;
  std::vector<uint32_t> groupOf(photo.size());
  for (const uint32_t i : order) {
    const auto joined = std::find_if(groups.begin(), groups.end(), [&](const std::vector<uint32_t>& group) {
      return std::none_of(group.begin(), group.end(), [&](uint32_t j) { return far(i, j); });
    });
    groupOf[i] = static_cast<uint32_t>(joined - groups.begin());
    if (joined != groups.end()) joined->push_back(i);
    else groups.push_back({i});
  }
  const auto groupsAmong = [&](const std::vector<uint32_t>& candidates) {
    std::vector<bool> seen(groups.size());
    uint32_t count = 0;
    for (const uint32_t c : candidates) count += !seen[groupOf[c]], seen[groupOf[c]] = true;
    return count;
  };
  uint32_t best = static_cast<uint32_t>(greedy.size());
  const auto search = [&](auto& self, const std::vector<uint32_t>& candidates, uint32_t chosen) -> void {
    best = std::max(best, chosen);
    for (size_t k = 0; k < candidates.size() && best < most; ++k) {
      std::vector<uint32_t> next;
      for (size_t m = k + 1; m < candidates.size(); ++m)
        if (far(candidates[k], candidates[m])) next.push_back(candidates[m]);
      if (chosen + 1 + groupsAmong(next) > best) self(self, next, chosen + 1);
    }
  };
  search(search, order, 0);
  return std::min(best, most);
}

// How many of the points count apart, four at most, into `verdict`: the most of them that lie pairwise
// at least kClosePointsShare of the photo's width apart, a property of the points whatever order they
// were clicked in (a patch of clicks a little wider than that counts as the points of it that lie so far
// apart, never as the groups the clicking order happened to form). Where fewer than four count, two
// points of any four lie closer: the two closest of all are named.
void CountApart(const TCameraPoints& points, TCameraLayoutVerdict& verdict) {
  const double close = kClosePointsShare * (points.frame.max.x - points.frame.min.x);
  verdict.counted = MostApart(points.photo, close, 4);
  if (verdict.counted >= 4) return;
  const auto apart = [&](uint32_t i, uint32_t j) {
    return std::hypot(points.photo[i].x - points.photo[j].x, points.photo[i].y - points.photo[j].y);
  };
  double least = kInfinite;
  for (uint32_t a = 0; a < points.photo.size(); ++a)
    for (uint32_t b = a + 1; b < points.photo.size(); ++b)
      if (const double d = apart(a, b); d < least) least = d, verdict.close[0] = a, verdict.close[1] = b;
}

// The fit's model again, at its camera (whose matrix is its own: the angles are read from it).
bool ModelOf(const TCameraFit& fit, const TCameraPoints& points, std::optional<TCameraModel>& model) {
  TVantorMathCameraCalibration c = fit.camera;
  if (fit.camera.valid != 1 || !Judgeable(c, points)) return false;
  model.emplace(c, points);
  return model->Usable();
}

// The rectifier's scale fit of the pairs' object lengths and directions against their lengths on the
// plane of `camera`: the x and y scales (1 and 1 without pairs).
T_POINT2D ImageScales(const TVantorMathCameraCalibration& camera, const TCameraPoints& points) {
  double xx = 0, xt = 0, yy = 0, yt = 0;
  for (const auto& [i, j] : points.scalePairs) {
    const T_POINT2D a = PlaneOf(camera, points.photo[i]), b = PlaneOf(camera, points.photo[j]);
    const double ax = std::max(std::abs(a.x - b.x), kLeastComponent), ay = std::max(std::abs(a.y - b.y), kLeastComponent);
    const double dx = points.object[i].x - points.object[j].x, dy = points.object[i].y - points.object[j].y;
    const double length = std::hypot(dx, dy), angle = std::atan2(dy, dx);
    xx += ax * ax, xt += ax * std::abs(std::cos(angle)) * length;
    yy += ay * ay, yt += ay * std::abs(std::sin(angle)) * length;
  }
  return points.scalePairs.empty() ? T_POINT2D{1, 1} : T_POINT2D{xt / xx, yt / yy};
}

// How the scale fit alone moves the logarithm of the x scale over the y scale, per pixel of each photo
// coordinate (x then y of each point), the camera held: a click moves the pairs' lengths on the plane
// as well as the camera the points fit, and with few points that share is a fifth to a half of the
// camera's (all 0 without pairs).
std::vector<double> ScaleRatioPerClick(const TVantorMathCameraCalibration& camera, const TCameraPoints& points) {
  const size_t count = points.photo.size();
  std::vector<double> perClick(2 * count, 0.0);
  if (points.scalePairs.empty()) return perClick;
  double xx = 0, xt = 0, yy = 0, yt = 0;
  const auto component = [](double d) { return std::max(std::abs(d), kLeastComponent); };
  const auto objectAlong = [&](size_t i, size_t j) {
    const double dx = points.object[i].x - points.object[j].x, dy = points.object[i].y - points.object[j].y;
    const double length = std::hypot(dx, dy), angle = std::atan2(dy, dx);
    return T_POINT2D{std::abs(std::cos(angle)) * length, std::abs(std::sin(angle)) * length};
  };
  std::vector<T_POINT2D> plane(count);
  for (size_t i = 0; i < count; ++i) plane[i] = PlaneOf(camera, points.photo[i]);
  for (const auto& [i, j] : points.scalePairs) {
    const double ax = component(plane[i].x - plane[j].x), ay = component(plane[i].y - plane[j].y);
    const T_POINT2D along = objectAlong(i, j);
    xx += ax * ax, xt += ax * along.x, yy += ay * ay, yt += ay * along.y;
  }
  // The logarithm of each scale by each pair's plane component (0 where the fit holds it at its least).
  std::vector<T_POINT2D> byPlane(count);
  for (const auto& [i, j] : points.scalePairs) {
    const double dx = plane[i].x - plane[j].x, dy = plane[i].y - plane[j].y;
    const T_POINT2D along = objectAlong(i, j);
    const double gx = std::abs(dx) > kLeastComponent ? std::copysign(along.x / xt - 2 * std::abs(dx) / xx, dx) : 0.0;
    const double gy = std::abs(dy) > kLeastComponent ? -std::copysign(along.y / yt - 2 * std::abs(dy) / yy, dy) : 0.0;
    byPlane[i].x += gx, byPlane[j].x -= gx, byPlane[i].y += gy, byPlane[j].y -= gy;
  }
  const double step = kStep * points.pixel;
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 2; ++c) {
      T_POINT2D ahead = points.photo[i], behind = points.photo[i];
      (c == 0 ? ahead.x : ahead.y) += step, (c == 0 ? behind.x : behind.y) -= step;
      const T_POINT2D a = PlaneOf(camera, ahead), b = PlaneOf(camera, behind);
      perClick[2 * i + c] = (byPlane[i].x * (a.x - b.x) + byPlane[i].y * (a.y - b.y)) / (2 * kStep);
    }
  return perClick;
}

// The pairs of corners in TLogDistances' order.
constexpr int kCornerPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// The scale fit's x scale over its y scale as a form of the clicks' standard normal errors, against a
// fit of `unknowns` whose click rows are `clickRows` (pixels a unit; `clicks` their least squares): its
// part the fit's unknowns follow, whitened as theirs (R^-T J^T ratio), and the length of the rest, one
// dimension more that no unknown sees. None where the fit fixes no unknowns.
struct TRatioForm {
  double followed[kSearchedUnknowns] = {};
  double unseen = 0;
};

std::optional<TRatioForm> RatioFormOf(const MtxLib::TGivensLeastSquares& clicks, const std::vector<TRow>& clickRows,
                                      const std::vector<double>& ratio, uint32_t unknowns) {
  TRow terms{};
  double squares = 0;
  for (size_t r = 0; r < clickRows.size(); ++r) {
    for (uint32_t u = 0; u < unknowns; ++u) terms[u] += clickRows[r][u] * ratio[r];
    squares += ratio[r] * ratio[r];
  }
  TRatioForm form;
  if (!clicks.Whiten(unknowns, terms.data(), form.followed)) return std::nullopt;
  for (uint32_t u = 0; u < unknowns; ++u) squares -= form.followed[u] * form.followed[u];
  form.unseen = std::sqrt(std::max(squares, 0.0));
  return form;
}

// The share along x of each of the corners' distances on the image `camera` makes: how much of a move of
// the x scale over the y scale each distance takes.
std::array<double, 6> SharesAlongX(const TVantorMathCameraCalibration& camera, const TCameraPoints& points,
                                   const TCorners& corners) {
  const T_POINT2D scales = ImageScales(camera, points);
  std::array<double, 6> shares{};
  for (int k = 0; k < 6; ++k) {
    const T_POINT2D a = PlaneOf(camera, corners[kCornerPairs[k][0]]), b = PlaneOf(camera, corners[kCornerPairs[k][1]]);
    const double x = std::pow(scales.x * (a.x - b.x), 2), y = std::pow(scales.y * (a.y - b.y), 2);
    shares[k] = x + y > 0 ? x / (x + y) : 0.5;
  }
  return shares;
}

}  // namespace

double TCameraFit::NoisePx() const { return freedom > 0 ? std::sqrt(squares / freedom) : kInfinite; }

double TCameraFit::NoiseBoundPx() const {
  if (freedom < 1) return kInfinite;
  const double bound = NoisePx() * std::sqrt(freedom / StatLib::ChiSquareQuantile(kNoiseBoundShare, freedom));
  return std::isfinite(bound) ? std::max(kLeastNoisePx, bound) : kInfinite;
}

double TCameraFit::TailNoisePx(double tailShare) const {
  const double bound = NoiseBoundPx();
  if (!std::isfinite(bound) || !(tailShare > 0 && tailShare < 1)) return bound;
  // The clicks' noises of the range, each weighed by how likely it leaves the residuals' squares (their
  // chi-square of `freedom` degrees); an error's tail under each is a normal's, scaled so that it passes
  // the quantile taken at the noise taken in `tailShare` of fits where that noise is the clicks'.
  constexpr int kNoises = 48;
  std::array<double, kNoises> noise{}, weight{};
  double most = -kInfinite;
  for (int k = 0; k < kNoises; ++k) {
    noise[k] = kLeastNoisePx * std::pow(kMostClickNoisePx / kLeastNoisePx, k / (kNoises - 1.0));
    weight[k] = -freedom * std::log(noise[k]) - squares / (2 * noise[k] * noise[k]);
    most = std::max(most, weight[k]);
  }
  double sum = 0;
  for (double& w : weight) sum += w = std::exp(w - most);
  const double quantile = std::sqrt(StatLib::ChiSquareQuantile(1 - tailShare, 1) / 2);
  const auto passed = [&](double taken) {
    double share = 0;
    for (int k = 0; k < kNoises; ++k) share += weight[k] * std::erfc(quantile * taken / noise[k]);
    return share / sum;
  };
  // The share passed falls with the noise taken: from at least tailShare at the least noise to at most
  // it at the most.
  double low = kLeastNoisePx, high = kMostClickNoisePx;
  for (int step = 0; step < 40; ++step) {
    const double middle = (low + high) / 2;
    (passed(middle) > tailShare ? low : high) = middle;
  }
  return std::max(bound, high);
}

TCameraFit FitCameraToPoints(const TVantorMathCameraCalibration& start, bool focalSearched, const TCameraPoints& points) {
  TCameraFit fit;
  TVantorMathCameraCalibration c = start;
  if (!Judgeable(c, points)) return fit;
  TCameraModel model(c, points);
  if (!model.Usable()) return fit;
  const size_t count = points.photo.size();
  const uint32_t unknowns = focalSearched ? kSearchedUnknowns : kHeldUnknowns;
  FitModel(model, count, unknowns, points.pixel, points);
  // The plane turned under the camera until the object lies on it unturned, as a rectifier's scale fit
  // takes it: its axes are the object's.
  fit.placement = model.Placement();
  fit.camera = Untwisted(model.Camera(), fit.placement.turn);
  fit.placement.shift = Point(std::polar(1.0, -fit.placement.turn) * Complex(fit.placement.shift));
  fit.placement.turn = 0;
  if (VantorCalcOmFiKaFromCameraMtx(&fit.camera) != Fundal::kOk) return TCameraFit{};
  fit.squares = model.Squares();
  for (size_t i = 0; i < count; ++i) {
    const T_POINT2D q = model.Photo(i), o = model.ObjectOfClick(i);
    const double pixels = std::hypot(points.photo[i].x - q.x, points.photo[i].y - q.y) / points.pixel;
    const double object = std::hypot(o.x - points.object[i].x, o.y - points.object[i].y);
    fit.pixels.push_back(std::isfinite(pixels) ? pixels : kInfinite);
    fit.object.push_back(std::isfinite(object) ? object : kInfinite);
  }
  // A point's residual shows its error unequally in its two directions (the camera's rows of x and y
  // differ): the direction it is checked best is the share its residual is judged by, which never
  // takes a sound point for a wrong one.
  const std::vector<std::array<double, 3>> blocks = HatBlocks(ClickRows(model, count, points.pixel), unknowns);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto& [xx, xy, yy] = blocks[i];
    const double middle = (xx + yy) / 2, half = std::hypot((xx - yy) / 2, xy);
    fit.redundancy.push_back(std::clamp(1 - (middle - half), 0.0, 1.0));
    // The residual e of a point the fit follows by its hat block H is (I - H) times the one it would
    // have left out of the fit, whose variance is (I - H)^-1 a click's: e (I - H)^-1 e.
    const T_POINT2D q = model.Photo(i);
    const double dx = (points.photo[i].x - q.x) / points.pixel, dy = (points.photo[i].y - q.y) / points.pixel;
    const double det = (1 - xx) * (1 - yy) - xy * xy;
    const double deleted = ((1 - yy) * dx * dx + 2 * xy * dx * dy + (1 - xx) * dy * dy) / det;
    fit.deleted.push_back(det > kLeastPointRedundancy && std::isfinite(deleted) ? deleted : 0.0);
  }
  fit.freedom = 2 * int32_t(count) - int32_t(unknowns);
  return fit;
}

T_POINT2D PhotoOfObject(const TCameraFit& fit, const T_POINT2D& object) {
  const TObjectPlacement& p = fit.placement;
  const TComplex plane = Complex(p.shift) + p.scale * std::polar(1.0, p.turn) * (Complex(object) - Complex(p.centre));
  return PhotoOf(fit.camera, Point(plane));
}

T_POINT2D ObjectOfPhoto(const TCameraFit& fit, const T_POINT2D& photo) {
  const TObjectPlacement& p = fit.placement;
  return Point(Complex(p.centre) + (Complex(PlaneOf(fit.camera, photo)) - Complex(p.shift)) / (p.scale * std::polar(1.0, p.turn)));
}

bool PointsInALineBand(std::span<const T_POINT2D> photo) { return InBand(photo, kLineBand); }

TCameraLayoutVerdict JudgeCameraLayout(const TCameraFit& fit, bool focalSearched, const TCameraPoints& points) {
  TCameraLayoutVerdict verdict;
  // A band fixes no camera across it whatever camera is found on it, or none.
  if (points.photo.size() >= 2 && PointsInALineBand(points.photo)) {
    verdict.reason = kCameraPointsOnALine;
    return verdict;
  }
  std::optional<TCameraModel> model;
  if (!ModelOf(fit, points, model)) return verdict;
  // The share each point's residual shows of its error, both ways together: two less the trace of its
  // leverage under the unknowns the fit has (the focal distance given is not one).
  const uint32_t unknowns = focalSearched ? kSearchedUnknowns : kHeldUnknowns;
  const std::vector<std::array<double, 2>> leverages = Leverages(ClickRows(*model, points.photo.size(), points.pixel), unknowns);
  for (uint32_t i = 0; i < leverages.size(); ++i) {
    const double share = 2 - leverages[i][0] - leverages[i][1];
    if (share < verdict.leastShare) verdict.leastShare = share, verdict.alone = i;
  }
  const TPhotoBox region = BoxAround(points.photo), &frame = points.frame;
  verdict.regionShare = std::hypot(region.max.x - region.min.x, region.max.y - region.min.y) /
                        std::hypot(frame.max.x - frame.min.x, frame.max.y - frame.min.y);
  CountApart(points, verdict);
  // Points too close are named before a point alone: two points that count as one fix the camera as
  // one point and a direction, and so leave any other point alone to fix it across (four spread, two of
  // them close, would be blamed on a line they do not lie on).
  verdict.reason = verdict.regionShare < kCrowdedShare          ? kCameraPointsCrowded
                   : verdict.counted < 4                        ? kCameraPointsTooClose
                   : verdict.leastShare < kLeastPointRedundancy ? kCameraPointAlone
                                                                : kCameraLayoutSound;
  if (verdict.reason != kCameraPointAlone) verdict.alone = kNoPoint;
  return verdict;
}

T_POINT2D PointInFront(const TCameraFit& fit, const TCameraPoints& points, const T_POINT2D& q) {
  std::optional<TCameraModel> model;
  return ModelOf(fit, points, model) ? model->InFront(q) : q;
}

double PredictionSquares(const TCameraFit& fit, bool focalSearched, const TCameraPoints& points, const T_POINT2D& photo,
                         const T_POINT2D& object) {
  std::optional<TCameraModel> model;
  if (!ModelOf(fit, points, model)) return kInfinite;
  const uint32_t unknowns = focalSearched ? kSearchedUnknowns : kHeldUnknowns;
  MtxLib::TGivensLeastSquares clicks(unknowns);
  for (const TRow& row : ClickRows(*model, points.photo.size(), points.pixel)) clicks.AddRow(row.data(), {0.0, 0.0});
  TRow x{}, y{};
  model->RowsOfObject(object, x, y);
  double zx[kSearchedUnknowns], zy[kSearchedUnknowns];
  for (TRow* row : {&x, &y})
    for (double& v : *row) v /= points.pixel;
  if (!clicks.Whiten(unknowns, x.data(), zx) || !clicks.Whiten(unknowns, y.data(), zy)) return kInfinite;
  // The covariance of the residual, in a click's variance: its own noise and the fit's there.
  double xx = 1, xy = 0, yy = 1;
  for (uint32_t k = 0; k < unknowns; ++k) xx += zx[k] * zx[k], xy += zx[k] * zy[k], yy += zy[k] * zy[k];
  const T_POINT2D there = PhotoOfObject(fit, object);
  const double dx = (photo.x - there.x) / points.pixel, dy = (photo.y - there.y) / points.pixel;
  const double squares = (yy * dx * dx - 2 * xy * dx * dy + xx * dy * dy) / (xx * yy - xy * xy);
  return std::isfinite(squares) ? squares : kInfinite;
}

TCorners CornersInFront(const TCameraFit& fit, const TCameraPoints& points, const TPhotoBox& box) {
  const TCorners corners{{{box.min.x, box.min.y}, {box.max.x, box.min.y}, {box.max.x, box.max.y}, {box.min.x, box.max.y}}};
  std::optional<TCameraModel> model;
  if (!ModelOf(fit, points, model)) return corners;
  TCorners inFront;
  std::transform(corners.begin(), corners.end(), inFront.begin(), [&](const T_POINT2D& c) { return model->InFront(c); });
  return inFront;
}

TLogDistances ImageLogDistances(const TVantorMathCameraCalibration& camera, const TCameraPoints& points,
                                const TCorners& corners) {
  const T_POINT2D scales = ImageScales(camera, points);
  TCorners image;
  std::transform(corners.begin(), corners.end(), image.begin(), [&](const T_POINT2D& c) {
    const T_POINT2D plane = PlaneOf(camera, c);
    return T_POINT2D{scales.x * plane.x, scales.y * plane.y};
  });
  TLogDistances distances;
  for (int k = 0; k < 6; ++k) {
    const T_POINT2D &a = image[kCornerPairs[k][0]], &b = image[kCornerPairs[k][1]];
    const double log = std::log(std::hypot(a.x - b.x, a.y - b.y));
    distances[k] = std::isfinite(log) ? log : kInfinite;
  }
  return distances;
}

double OutOfProportion(const TLogDistances& a, const TLogDistances& b) {
  double lowest = kInfinite, highest = -kInfinite;
  for (int k = 0; k < 6; ++k) {
    const double apart = a[k] - b[k];
    if (!std::isfinite(apart)) return kInfinite;
    lowest = std::min(lowest, apart), highest = std::max(highest, apart);
  }
  return std::expm1(highest - lowest);
}

double ProportionsTailPerClick(const TCameraFit& fit, bool focalSearched, const TCameraPoints& points,
                               const TCorners& corners, double tailShare) {
  std::optional<TCameraModel> model;
  if (!ModelOf(fit, points, model) || !(tailShare > 0 && tailShare < 1)) return kInfinite;
  const uint32_t unknowns = focalSearched ? kSearchedUnknowns : kHeldUnknowns;
  MtxLib::TGivensLeastSquares clicks(unknowns);
  const std::vector<TRow> clickRows = ClickRows(*model, points.photo.size(), points.pixel);
  for (const TRow& row : clickRows) clicks.AddRow(row.data(), {0.0, 0.0});
  // The distances' rows by the camera's turns and focal distance; the object's scale and shift move no
  // part of the image.
  const TVantorMathCameraCalibration& c = model->Camera();
  const auto at = [&](const TVantorMathCameraCalibration& moved) { return ImageLogDistances(moved, points, corners); };
  std::array<TRow, 6> rows{};
  for (int unknown : {0, 1, 2, 6}) {
    if (unknown == 6 && !focalSearched) continue;
    const TLogDistances ahead = unknown == 6 ? at(Focused(c, kStep)) : at(Turned(c, unknown, kStep));
    const TLogDistances behind = unknown == 6 ? at(Focused(c, -kStep)) : at(Turned(c, unknown, -kStep));
    for (int k = 0; k < 6; ++k) rows[k][unknown] = (ahead[k] - behind[k]) / (2 * kStep);
  }
  const std::optional<TRatioForm> ratio = RatioFormOf(clicks, clickRows, ScaleRatioPerClick(c, points), unknowns);
  if (!ratio) return kInfinite;
  const std::array<double, 6> alongX = SharesAlongX(c, points, corners);
  // Each pair of distances' error as a form of the clicks' standard normal errors (whitened by the fit),
  // then the t the worst pair passes in tailShare of fits: the pairs share the clicks, so their tails
  // overlap and their sum would overstate it.
  const uint32_t dimensions = unknowns + 1;
  std::vector<double> forms;
  forms.reserve(15 * dimensions);
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b) {
      TRow apart{};
      for (uint32_t u = 0; u < kSearchedUnknowns; ++u) apart[u] = rows[a][u] - rows[b][u];
      double z[kSearchedUnknowns + 1] = {};
      if (!clicks.Whiten(unknowns, apart.data(), z)) return kInfinite;
      const double byRatio = alongX[a] - alongX[b];
      for (uint32_t u = 0; u < unknowns; ++u) z[u] += byRatio * ratio->followed[u];
      z[unknowns] = byRatio * ratio->unseen;
      forms.insert(forms.end(), z, z + dimensions);
    }
  const double t = StatLib::NormalFormsMaxQuantile(forms, static_cast<int>(dimensions), tailShare);
  return std::isfinite(t) ? t : kInfinite;
}

}  // namespace VantorLib
