#include "VantorLib/VantorCameraLayoutJudge.h"

#include "Fundal/ResultCodes.h"
#include "Matrix/TGivensLeastSquares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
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
constexpr int kSamplesPerSide = 9;
// Points within a band this thin (its width over its length, from their second moments) lie on one
// line as a refusal names them; crowded otherwise.
constexpr double kThinBand = 0.1;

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

  // Where the model puts object point i on the plane, and in the photo.
  T_POINT2D Plane(size_t i) const { return Point(shift_ + scale_ * turn_ * (Complex(points_.object[i]) - centre_)); }
  T_POINT2D Photo(size_t i) const { return PhotoOf(camera_, Plane(i)); }
  // Where the click of point i lies on the object.
  T_POINT2D ObjectOfClick(size_t i) const {
    return Point(centre_ + (Complex(PlaneOf(camera_, points_.photo[i])) - shift_) / (scale_ * turn_));
  }

  // The rows of point i's photo point by the unknowns, metres a unit.
  void Rows(size_t i, TRow& x, TRow& y) const {
    const T_POINT2D r = Plane(i);
    for (int axis = 0; axis < 3; ++axis)
      Put(axis, Difference(PhotoOf(Turned(camera_, axis, kStep), r), PhotoOf(Turned(camera_, axis, -kStep), r), 2 * kStep), x, y);
    const auto scaled = [&](double logStep) { return PhotoOf(camera_, Point(shift_ + std::exp(logStep) * (Complex(r) - shift_))); };
    Put(3, Difference(scaled(kStep), scaled(-kStep), 2 * kStep), x, y);
    const double shift = kStep * spread_;
    Put(4, Difference(PhotoOf(camera_, {r.x + shift, r.y}), PhotoOf(camera_, {r.x - shift, r.y}), 2 * kStep), x, y);
    Put(5, Difference(PhotoOf(camera_, {r.x, r.y + shift}), PhotoOf(camera_, {r.x, r.y - shift}), 2 * kStep), x, y);
    Put(6, Difference(PhotoOf(Focused(camera_, kStep), r), PhotoOf(Focused(camera_, -kStep), r), 2 * kStep), x, y);
  }

  // The rows of the rectified plane's point of the photo point q, metres of the plane a unit: the
  // object's scale and shift move the object on the plane, not the plane.
  void PlaneRows(const T_POINT2D& q, TRow& x, TRow& y) const {
    x.fill(0), y.fill(0);
    for (int axis = 0; axis < 3; ++axis)
      Put(axis, Difference(PlaneOf(Turned(camera_, axis, kStep), q), PlaneOf(Turned(camera_, axis, -kStep), q), 2 * kStep), x, y);
    Put(6, Difference(PlaneOf(Focused(camera_, kStep), q), PlaneOf(Focused(camera_, -kStep), q), 2 * kStep), x, y);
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

// Rows of 2 per point or sample (x then y) as UncertaintyPerClick takes them: the first `unknowns`.
TJacobianRows RowsOf(const std::vector<TRow>& rows, uint32_t unknowns) {
  return [&rows, unknowns](uint32_t i, double* x, double* y) {
    std::copy_n(rows[2 * i].begin(), unknowns, x);
    std::copy_n(rows[2 * i + 1].begin(), unknowns, y);
  };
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

// Samples of the box on a 9 x 9 grid, each kept in front (TCameraModel::InFront).
std::vector<T_POINT2D> SamplesOver(const TCameraModel& model, const TPhotoBox& box) {
  std::vector<T_POINT2D> samples;
  for (int i = 0; i < kSamplesPerSide; ++i)
    for (int j = 0; j < kSamplesPerSide; ++j) {
      const double s = double(i) / (kSamplesPerSide - 1), t = double(j) / (kSamplesPerSide - 1);
      samples.push_back(model.InFront({box.min.x + s * (box.max.x - box.min.x), box.min.y + t * (box.max.y - box.min.y)}));
    }
  return samples;
}

// The rows of the shape's error at each sample (x then y): its point's rows on the rectified plane
// less those of the similarity of the plane (shift, turn and scale) that fits the samples' rows best, as
// a share of the domain's size on the plane (the largest distance between two samples there) times
// `photoPixels`, the photo's diagonal in pixels. The similarity's four ways are at right angles over
// the samples' centred points, so each unknown's column is projected on them one by one. Empty where
// the domain has no size.
std::vector<TRow> ShapeRows(const TCameraModel& model, std::span<const T_POINT2D> samples, double photoPixels) {
  const size_t n = samples.size();
  std::vector<TRow> rows(2 * n);
  std::vector<T_POINT2D> at(n);
  T_POINT2D centre{0, 0};
  for (size_t k = 0; k < n; ++k) {
    model.PlaneRows(samples[k], rows[2 * k], rows[2 * k + 1]);
    at[k] = PlaneOf(model.Camera(), samples[k]);
    centre.x += at[k].x / n, centre.y += at[k].y / n;
  }
  double size = 0, spread = 0;
  for (size_t k = 0; k < n; ++k)
    for (size_t j = k + 1; j < n; ++j) size = std::max(size, std::hypot(at[j].x - at[k].x, at[j].y - at[k].y));
  for (T_POINT2D& p : at) {
    p = {p.x - centre.x, p.y - centre.y};
    spread += p.x * p.x + p.y * p.y;
  }
  if (!(size > 0) || !std::isfinite(size) || !std::isfinite(spread)) return {};
  const double unit = size / photoPixels;
  for (uint32_t u = 0; u < kSearchedUnknowns; ++u) {
    double a = 0, b = 0, c = 0, d = 0;
    for (size_t k = 0; k < n; ++k) {
      const double x = rows[2 * k][u], y = rows[2 * k + 1][u];
      a += x / n, b += y / n, c += at[k].x * x + at[k].y * y, d += at[k].x * y - at[k].y * x;
    }
    c /= spread, d /= spread;
    for (size_t k = 0; k < n; ++k) {
      double &x = rows[2 * k][u], &y = rows[2 * k + 1][u];
      x = (x - a - c * at[k].x + d * at[k].y) / unit;
      y = (y - b - c * at[k].y - d * at[k].x) / unit;
    }
  }
  return rows;
}

// The worst of UncertaintyPerClick over the samples of `box`.
double CarryOver(const TCameraModel& model, const std::vector<TRow>& clicks, uint32_t unknowns, double photoPixels,
                 const TPhotoBox& box) {
  const std::vector<T_POINT2D> samples = SamplesOver(model, box);
  const std::vector<TRow> shape = ShapeRows(model, samples, photoPixels);
  if (shape.empty()) return kInfinite;
  return UncertaintyPerClick({unknowns, false}, uint32_t(clicks.size() / 2), RowsOf(clicks, unknowns),
                             uint32_t(samples.size()), RowsOf(shape, unknowns));
}

// Each point's leverage under a fit of the first `unknowns` columns of `clicks`: the larger and the
// smaller eigenvalue of its 2 x 2 block of the hat matrix (how much of its error in each direction the
// fit follows rather than shows). Empty where the rows fix no camera.
std::vector<std::array<double, 2>> Leverages(const std::vector<TRow>& clicks, uint32_t unknowns) {
  MtxLib::TGivensLeastSquares fit(unknowns);
  for (const TRow& row : clicks) fit.AddRow(row.data(), {0.0, 0.0});
  std::vector<std::array<double, 2>> leverages;
  for (size_t i = 0; i < clicks.size() / 2; ++i) {
    double zx[kSearchedUnknowns], zy[kSearchedUnknowns];
    if (!fit.Whiten(unknowns, clicks[2 * i].data(), zx) || !fit.Whiten(unknowns, clicks[2 * i + 1].data(), zy)) return {};
    double xx = 0, xy = 0, yy = 0;
    for (uint32_t k = 0; k < unknowns; ++k) xx += zx[k] * zx[k], xy += zx[k] * zy[k], yy += zy[k] * zy[k];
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

// Whether the points can be judged from a camera `c` (its matrix filled when so).
bool Judgeable(TVantorMathCameraCalibration& c, const TCameraPoints& points) {
  c.cbSize = sizeof c;
  return points.photo.size() >= 4 && points.object.size() == points.photo.size() && points.pixel > 0 &&
         std::isfinite(points.pixel) && std::all_of(points.photo.begin(), points.photo.end(), Finite) &&
         std::all_of(points.object.begin(), points.object.end(), Finite) && c.focalDist > 0 &&
         std::isfinite(c.focalDist) && VantorCalcCameraMtx(&c) == Fundal::kOk;
}

}  // namespace

TCameraFit FitCameraToPoints(const TVantorMathCameraCalibration& start, bool focalSearched, const TCameraPoints& points) {
  TCameraFit fit;
  TVantorMathCameraCalibration c = start;
  if (!Judgeable(c, points)) return fit;
  TCameraModel model(c, points);
  if (!model.Usable()) return fit;
  const size_t count = points.photo.size();
  const uint32_t unknowns = focalSearched ? kSearchedUnknowns : kHeldUnknowns;
  FitModel(model, count, unknowns, points.pixel, points);
  fit.camera = model.Camera();
  if (VantorCalcOmFiKaFromCameraMtx(&fit.camera) != Fundal::kOk) return TCameraFit{};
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
  for (const auto& leverage : Leverages(ClickRows(model, count, points.pixel), unknowns))
    fit.redundancy.push_back(std::clamp(1 - leverage[1], 0.0, 1.0));
  fit.freedom = 2 * int32_t(count) - int32_t(unknowns);
  return fit;
}

TCameraLayoutVerdict JudgeCameraLayout(const TCameraFit& fit, bool focalSearched, const TCameraPoints& points) {
  TCameraLayoutVerdict verdict;
  TVantorMathCameraCalibration c = fit.camera;
  if (fit.camera.valid != 1 || !Judgeable(c, points)) return verdict;
  const TCameraModel model(c, points);
  if (!model.Usable()) return verdict;
  const std::vector<TRow> clicks = ClickRows(model, points.photo.size(), points.pixel);
  const uint32_t unknowns = focalSearched ? kSearchedUnknowns : kHeldUnknowns;
  const double photoPixels = std::hypot(points.frame.max.x - points.frame.min.x, points.frame.max.y - points.frame.min.y) / points.pixel;
  const TPhotoBox region = BoxAround(points.photo);
  verdict.regionShare = std::hypot(region.max.x - region.min.x, region.max.y - region.min.y) /
                        std::hypot(points.frame.max.x - points.frame.min.x, points.frame.max.y - points.frame.min.y);
  verdict.regionLimit = kMaxRegionShapeCarry * verdict.regionShare;
  verdict.regionCarry = CarryOver(model, clicks, unknowns, photoPixels, region);
  verdict.photoCarry = CarryOver(model, clicks, unknowns, photoPixels, points.frame);
  const bool exceeds = !(verdict.regionCarry <= verdict.regionLimit && verdict.photoCarry <= kMaxPhotoShapeCarry);
  // With the focal distance searched, the share each point's residual shows of its error, both ways
  // together: two less the trace of its leverage.
  const std::vector<std::array<double, 2>> leverages = Leverages(clicks, kSearchedUnknowns);
  uint32_t least = kNoPoint;
  for (uint32_t i = 0; i < leverages.size(); ++i) {
    const double share = 2 - leverages[i][0] - leverages[i][1];
    if (share < verdict.leastShare) verdict.leastShare = share, least = i;
  }
  if (InBand(points.photo, kLineBand) || (exceeds && InBand(points.photo, kThinBand))) {
    verdict.reason = kCameraPointsOnALine;
  } else if (least != kNoPoint && verdict.leastShare < kLeastPointRedundancy) {
    verdict.reason = kCameraPointAlone;
    verdict.alone = least;
  } else {
    verdict.reason = exceeds ? kCameraPointsCrowded : kCameraLayoutSound;
  }
  return verdict;
}

}  // namespace VantorLib
