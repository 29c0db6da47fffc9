/*
 * Fits and applies a transform between two 3D systems, either a similarity or an affine map with
 * its own coefficients for each direction. Compute picks the fit from mode_, and a successful fit
 * leaves its result in c_ and sets valid_; the layout of c_ depends on the model, so mode_, c_ and
 * valid_ must change together. Forward and Inverse only evaluate c_, and the public apply methods
 * reach them through the shared checks. The affine fit also runs the apply methods over its own
 * points to fill e_. Saving and restoring exchange e_ and the affine part of c_ with a record, so
 * a restored transform works without points.
 */
#include "Pictal/IGfxRotoTrans3DImp.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/TNormalEquations.h"
#include "Toolra/Angles.h"
#include "Trigal/TrxVect3D.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Pictal {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT3D;
using Trigal::T_VECTOR3D;

const char* const IGfxRotoTrans3DImp::ClassID = "IGfxRotoTrans3DImp";

namespace {

// Fifteen per direction: a centroid of 3 and 12 parameters.
constexpr uint32_t kAffineCoefficients = 30;
constexpr uint32_t kMaxPasses = 201;

using Mat3 = std::array<std::array<double, 3>, 3>;

// The rotation of angles a about z, b about y and c about x: R = Rz(a) Ry(b) Rx(-c).
Mat3 Rotation(double a, double b, double c) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const double cc = std::cos(c), sc = std::sin(c);
  return {{{cb * ca, -sc * sb * ca - cc * sa, cc * sb * ca - sc * sa},
           {cb * sa, -sc * sb * sa + cc * ca, cc * sb * sa + sc * ca},
           {-sb, -sc * cb, cc * cb}}};
}

Mat3 Multiply(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

T_VECTOR3D Times(const Mat3& m, const T_VECTOR3D& v) {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// For a rotation the transpose is the inverse, so this undoes Times without inverting a matrix.
T_VECTOR3D TransposedTimes(const Mat3& m, const T_VECTOR3D& v) {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

double Distance(const T_POINT3D& a, const T_POINT3D& b) {
  return static_cast<double>((T_VECTOR3D(a) - T_VECTOR3D(b)).Len());
}

// Reduces [n | v | identity] (7 x 15) to [I | n^-1 v | n^-1] column by column without row
// exchanges. Magnitudes below 1e-100 are read as 0; a zero pivot or a value of 1e100 or more
// fails.
bool ReduceWithoutExchange(const double* n, const double* v, std::array<double, 7>& d) {
  constexpr int kN = 7, kWidth = 2 * kN + 1;
  double m[kN][kWidth] = {};
  for (int i = 0; i < kN; ++i) {
    std::copy_n(n + i * kN, kN, m[i]);
    m[i][kN] = v[i];
    m[i][kN + 1 + i] = 1.0;
  }
  // Writes the 0 back into the matrix, so a flushed element stays 0 for the later columns too.
  const auto read = [](double& x) {
    if (std::abs(x) < 1e-100) x = 0.0;
    return x;
  };
  // The negated comparison also catches NaN, which a plain `>=` would let through.
  const auto tooLarge = [](double x) { return !(std::abs(x) < 1e100); };
  for (int i = 0; i < kN; ++i) {
    const double pivot = read(m[i][i]);
    // Pivot 0 is the sum of y² + z² over the points, so points lying exactly on the x axis fail at
    // once: no turn about x can be told from them.
    if (pivot == 0.0) return false;
    for (int k = 0; k < kN; ++k) {
      if (k == i) continue;
      // f is taken before the inner loop because that loop overwrites m[k][i]. It already holds
      // the division by the pivot, so row i must stay unscaled until the other rows are done.
      const double f = read(m[k][i]) / pivot;
      for (int j = 0; j < kWidth; ++j) {
        m[k][j] -= f * read(m[i][j]);
        if (tooLarge(m[k][j])) return false;
      }
    }
    for (int j = 0; j < kWidth; ++j) {
      m[i][j] /= pivot;
      if (tooLarge(m[i][j])) return false;
    }
  }
  // Only the solution column is handed back; the inverse columns matter just through the size test
  // above.
  for (int i = 0; i < kN; ++i) d[i] = m[i][kN];
  return true;
}

} // namespace

void* IGfxRotoTrans3DImp::CastTo(Fundal::ClassIdRef classId) {
  // Classes are told apart by the address of ClassID, not by its text.
  if (classId == &ClassID) return static_cast<IGfxRotoTrans3D*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Options and points ----------------------------------------------------------------

int32_t IGfxRotoTrans3DImp::GetOption(uint32_t option, int32_t* value) {
  if (option != 0 || value == nullptr) return kInvalidArg;
  *value = mode_;
  return kOk;
}

int32_t IGfxRotoTrans3DImp::SetOption(uint32_t option, int32_t value) {
  if (option != 0) return kInvalidArg;
  // Any value is stored, but Compute answers kFailed for models other than 0 and 1. The fit has to
  // go because the same slots change meaning: c_[3] is the scale in model 0 and the first map
  // parameter in model 1.
  if (value != mode_) {
    mode_ = value;
    valid_ = false;
    SetModified(1);
  }
  return kOk;
}

int32_t IGfxRotoTrans3DImp::Clear() {
  // mode_ and c_ keep their values.
  ClearPoints();
  std::fill(std::begin(e_), std::end(e_), 0.0);
  return kOk;
}

int32_t IGfxRotoTrans3DImp::AddRefPoint2(const T_POINT3D* first, const T_POINT3D* second, const char* name,
                                         uint32_t* id) {
  return AddPointPair(first, second, name, id);
}

// -- Fit -------------------------------------------------------------------------------

int32_t IGfxRotoTrans3DImp::Compute() {
  switch (mode_) {
  case 0: return Compute_Monoscale();
  case 1: {
    // Both directions must succeed. The errors computed after the first call still use the earlier
    // inverse coefficients; the second call computes all six again from the finished pair.
    const int32_t answer = Compute_Triscale(true);
    return answer == kOk ? Compute_Triscale(false) : answer;
  }
  default: return kFailed;
  }
}

int32_t IGfxRotoTrans3DImp::Compute_Monoscale() {
  const auto points = Points();
  const size_t n = points.size();
  if (n < 3) return kFailed;

  double s = 1.0; // from the last pair whose second points are apart
  // Each usable pair overwrites s: first points 5 apart and second points 2 apart give 2.5. If all
  // second points coincide, s stays 1.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (const double dq = Distance(points[i].second, points[j].second); dq != 0.0)
        s = Distance(points[i].first, points[j].first) / dq;
  // Only a start: the turn seen in the xy plane between the first two pairs. Tilts about x and y
  // begin at 0 and are left to the passes.
  double angles[3] = {0.0, 0.0,
                      Toolra::aeCalcAzimut({points[1].first.x, points[1].first.y}, {points[0].first.x, points[0].first.y}) -
                          Toolra::aeCalcAzimut({points[1].second.x, points[1].second.y},
                                               {points[0].second.x, points[0].second.y})};
  Mat3 r = Rotation(angles[2], angles[1], angles[0]);

  // p[k] follows s R^T second_k plus the translation corrections; the residual is measured
  // against the fixed first estimate t0 of the translation.
  std::array<T_VECTOR3D, 100> p;
  T_VECTOR3D t0;
  for (size_t k = 0; k < n; ++k) {
    // p has 100 slots, matching the point limit given to TRefPointSlots; raising that limit means
    // enlarging p as well.
    p[k] = TransposedTimes(r, points[k].second) * s;
    t0 += T_VECTOR3D(points[k].first) - p[k];
  }
  t0 /= static_cast<double>(n);

  for (uint32_t pass = 0; pass < kMaxPasses; ++pass) {
    TNormalEquations<7> equations; // corrections: angles about x, y, z; scale; translation
    for (size_t k = 0; k < n; ++k) {
      const double x = p[k].x, y = p[k].y, z = p[k].z;
      const T_VECTOR3D residual = T_VECTOR3D(points[k].first) - t0 - p[k];
      // The rows are the first-order form of the update at the end of the pass: for small
      // corrections x grows by y d2 - z d1 + x d3 + d4, and likewise for y and z. The signs must
      // agree with Rotation. Three pairs give 9 rows for the 7 unknowns.
      equations.AddRow({0.0, -z, y, x, 1.0, 0.0, 0.0}, residual.x);
      equations.AddRow({-z, 0.0, -x, y, 0.0, 1.0, 0.0}, residual.y);
      equations.AddRow({y, x, 0.0, z, 0.0, 0.0, 1.0}, residual.z);
    }
    std::array<double, 7> d{};
    if (!ReduceWithoutExchange(equations.Matrix(), equations.RightSide(), d)) {
      // c_ has not been written yet, so it keeps its old numbers, but they no longer count as a
      // fit.
      valid_ = false;
      return kFailed;
    }
    s *= 1.0 + d[3];
    for (int a = 0; a < 3; ++a) angles[a] += d[a];
    const Mat3 step = Rotation(d[2], d[1], d[0]);
    // The step goes on the right: p becomes step^T (r^T second), which is (r step)^T second.
    // Swapping the factors would make r disagree with p.
    r = Multiply(r, step);
    const T_VECTOR3D shift(d[4], d[5], d[6]);
    for (size_t k = 0; k < n; ++k) p[k] = TransposedTimes(step, p[k]) * (1.0 + d[3]) + shift;
    // Running out of passes is not a failure; the last estimate is then kept.
    if (std::all_of(d.begin(), d.end(), [](double v) { return std::abs(v) < 1e-8; })) break;
  }

  // The translation is taken afresh as the mean of first - s R^T second with the final r and s, so
  // t0 and the shifts gathered in p are not needed any more.
  T_VECTOR3D t;
  for (const GfxRotoTrans3DPoint& point : points)
    t += T_VECTOR3D(point.first) - TransposedTimes(r, point.second) * s;
  t /= static_cast<double>(n);
  const double coeffs[7] = {angles[0], angles[1], angles[2], s, t.x, t.y, t.z};
  std::copy(std::begin(coeffs), std::end(coeffs), c_);
  // Mapping points reads this matrix through StoredRotation, not the angles in c0-c2.
  for (int i = 0; i < 3; ++i) std::copy(r[i].begin(), r[i].end(), c_ + 7 + 3 * i);
  valid_ = true;
  return kOk;
}

int32_t IGfxRotoTrans3DImp::Compute_Triscale(bool forward) {
  const auto points = Points();
  if (points.size() < 3) return kFailed;
  T_VECTOR3D centre;
  for (const GfxRotoTrans3DPoint& p : points) centre += forward ? p.first : p.second;
  centre /= static_cast<double>(points.size());

  TNormalEquations<12> equations; // p0-p8 the 3 x 3 map row by row, p9-p11 the translation
  for (const GfxRotoTrans3DPoint& p : points) {
    // Centring makes the offsets sum to 0, which separates the translation from the map: p9-p11
    // come out as the centroid of the targets.
    const T_VECTOR3D d = T_VECTOR3D(forward ? p.first : p.second) - centre;
    const T_POINT3D& target = forward ? p.second : p.first;
    const double targets[3] = {target.x, target.y, target.z};
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis fills its own three map columns and one translation column; axis 1 uses 3-5 and
      // 10. A point gives 3 rows, so four points are the least that can fix 12 unknowns.
      std::array<double, 12> row{};
      row[3 * axis] = d.x;
      row[3 * axis + 1] = d.y;
      row[3 * axis + 2] = d.z;
      row[9 + axis] = 1.0;
      equations.AddRow(row, targets[axis]);
    }
  }
  std::array<double, 12> solution{};
  SetModified(1);
  if (!equations.Solve(solution)) {
    valid_ = false;
    return kFailed;
  }
  double* c = c_ + (forward ? 0 : 15);
  c[0] = centre.x;
  c[1] = centre.y;
  c[2] = centre.z;
  std::copy(solution.begin(), solution.end(), c + 3);
  // Must precede ComputeSQMs, which fails on an invalid transform.
  valid_ = true;
  return ComputeSQMs();
}

int32_t IGfxRotoTrans3DImp::ComputeSQMs() {
  std::fill(std::begin(e_), std::end(e_), 0.0);
  const auto points = Points();
  if (!valid_ || points.empty()) return kFailed;
  if (mode_ != 1) return kOk;
  for (const GfxRotoTrans3DPoint& p : points) {
    T_POINT3D a{}, b{};
    ApplyRotoTrans(&p.first, &a);
    ApplyRotoTransInv(&p.second, &b);
    const double residuals[6] = {p.second.x - a.x, p.second.y - a.y, p.second.z - a.z,
                                 p.first.x - b.x,  p.first.y - b.y,  p.first.z - b.z};
    for (int k = 0; k < 6; ++k) e_[k] += residuals[k] * residuals[k];
  }
  // The root of the sum is divided by the count, not the sum itself: four residuals of 0.2 give
  // sqrt(0.16) / 4 = 0.1.
  for (double& e : e_) e = std::sqrt(e) / static_cast<double>(points.size());
  return kOk;
}

int32_t IGfxRotoTrans3DImp::GetRTErrors(T_POINT3D* direct, T_POINT3D* inverse) {
  if (direct == nullptr && inverse == nullptr) return kInvalidArg;
  const double zeros[6] = {};
  // A valid similarity reports zeros with kOk, since its fit computes no errors.
  const double* e = valid_ ? e_ : zeros;
  if (direct != nullptr) *direct = {e[0], e[1], e[2]};
  if (inverse != nullptr) *inverse = {e[3], e[4], e[5]};
  return valid_ ? kOk : kFailed;
}

int32_t IGfxRotoTrans3DImp::CheckRotoTransValid() { return valid_ ? kOk : kNo; }

// -- Application -----------------------------------------------------------------------

namespace {

// The affine map of model 1 whose 15 coefficients start at `c`: centroid, then p0-p11.
T_POINT3D ApplyAffine(const double* c, const T_POINT3D& p) {
  const double dx = p.x - c[0], dy = p.y - c[1], dz = p.z - c[2];
  return {c[3] * dx + c[4] * dy + c[5] * dz + c[12], c[6] * dx + c[7] * dy + c[8] * dz + c[13],
          c[9] * dx + c[10] * dy + c[11] * dz + c[14]};
}

Mat3 StoredRotation(const double* c) {
  return {{{c[7], c[8], c[9]}, {c[10], c[11], c[12]}, {c[13], c[14], c[15]}}};
}

} // namespace

bool IGfxRotoTrans3DImp::Forward(const T_POINT3D& p, T_POINT3D& out) const {
  if (mode_ == 1) {
    out = ApplyAffine(c_, p);
    return true;
  }
  // Only this direction divides by the scale; Inverse multiplies by it and so accepts 0. With s =
  // 2, no rotation and T = (10, 0, 0), the point (14, 0, 0) maps to (2, 0, 0), and Inverse returns
  // it to 14.
  if (mode_ != 0 || c_[3] == 0.0) return false;
  out = Times(StoredRotation(c_), T_VECTOR3D(p) - T_VECTOR3D(c_[4], c_[5], c_[6])) / c_[3];
  return true;
}

bool IGfxRotoTrans3DImp::Inverse(const T_POINT3D& p, T_POINT3D& out) const {
  if (mode_ == 1) {
    out = ApplyAffine(c_ + 15, p);
    return true;
  }
  if (mode_ != 0) return false;
  out = T_VECTOR3D(c_[4], c_[5], c_[6]) + TransposedTimes(StoredRotation(c_), p) * c_[3];
  return true;
}

int32_t IGfxRotoTrans3DImp::ApplyRotoTrans(const T_POINT3D* in, T_POINT3D* out) {
  return ApplyChecked(in, out, [this](const T_POINT3D& p, T_POINT3D& image) { return Forward(p, image); });
}

int32_t IGfxRotoTrans3DImp::ApplyRotoTransInv(const T_POINT3D* in, T_POINT3D* out) {
  return ApplyChecked(in, out, [this](const T_POINT3D& p, T_POINT3D& image) { return Inverse(p, image); });
}

int32_t IGfxRotoTrans3DImp::ApplyRotoTransMulti(const T_POINT3D* in, T_POINT3D* out, uint32_t n) {
  // The pointer names a virtual method of the interface, so each point goes through the override
  // above.
  return ApplyEach(&IGfxRotoTrans3D::ApplyRotoTrans, in, out, n);
}

int32_t IGfxRotoTrans3DImp::ApplyRotoTransInvMulti(const T_POINT3D* in, T_POINT3D* out, uint32_t n) {
  return ApplyEach(&IGfxRotoTrans3D::ApplyRotoTransInv, in, out, n);
}

// -- Saved coefficients ----------------------------------------------------------------

int32_t IGfxRotoTrans3DImp::GetStreamableCoeffs(GfxRotoTrans3DStreamableCoeffs* rec) {
  if (rec == nullptr || rec->size < sizeof *rec) return kInvalidArg;
  // Runs before the validity test, so a kFailed answer leaves a cleared record. It also supplies
  // the zeros of the two coefficients beyond the 30 copied.
  Fundal::DSStructInit(rec);
  if (!valid_ || mode_ != 1) return kFailed;
  // After a restore no points are held, so saving again writes 0.
  rec->pointCount = static_cast<uint32_t>(Points().size());
  rec->mode = 1;
  std::copy(std::begin(e_), std::end(e_), rec->errors);
  std::copy_n(c_, kAffineCoefficients, rec->coeffs);
  return kOk;
}

int32_t IGfxRotoTrans3DImp::InitFromStreamableCoeffs(const GfxRotoTrans3DStreamableCoeffs* rec) {
  if (rec == nullptr || rec->size < sizeof *rec || rec->version != 0) return kInvalidArg;
  if (rec->mode != 1) return kFailed;
  // Comes after the checks, so a rejected record changes nothing, and before the copies, because
  // it zeroes e_. With the points gone, a later Compute fails on their number and leaves the
  // restored fit in place.
  Clear();
  mode_ = 1;
  std::copy(std::begin(rec->errors), std::end(rec->errors), e_);
  std::copy_n(rec->coeffs, kAffineCoefficients, c_);
  valid_ = true;
  return kOk;
}

} // namespace Pictal
