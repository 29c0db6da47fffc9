/*
 * Fits two independent projective maps, first to second points and back, then applies, measures
 * and stores them. Compute turns the base class's point table into normal equations once per
 * direction, then runs both maps over the same points to get the errors. The base's valid_ flag
 * links the steps: point changes drop it, a finished fit or restored coefficients raise it, and
 * without it ApplyDLT and ApplyDLTInv give the input back.
 */
#include "Pictal/TGfxDLTImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxDLT2DImp.h"
#include "Pictal/IGfxDLT3DImp.h"
#include "Pictal/TNormalEquations.h"

#include <algorithm>
#include <cmath>

namespace Pictal {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

namespace {

// The plane position of a first point: space points lose their z.
T_POINT2D Plane(const T_POINT2D& p) { return p; }
T_POINT2D Plane(const T_POINT3D& p) { return {p.x, p.y}; }

// Adds the squared components of `a - b` to e[0], e[1] (and e[2] for space points).
void AddSquaredDifference(const T_POINT2D& a, const T_POINT2D& b, double* e) {
  e[0] += (a.x - b.x) * (a.x - b.x);
  e[1] += (a.y - b.y) * (a.y - b.y);
}

void AddSquaredDifference(const T_POINT3D& a, const T_POINT3D& b, double* e) {
  AddSquaredDifference(Plane(a), Plane(b), e);
  e[2] += (a.z - b.z) * (a.z - b.z);
}

void Assign(T_POINT2D& out, const double* e) { out = {e[0], e[1]}; }
void Assign(T_POINT3D& out, const double* e) { out = {e[0], e[1], e[2]}; }

// The projective map of coefficients c at p; false when its denominator is exactly 0.
bool Project(const double* c, const T_POINT2D& p, T_POINT2D& out) {
  const double d = c[6] * p.x + c[7] * p.y + 1.0;
  // Only an exact 0 is refused: a tiny denominator passes and can give a very large image.
  if (d == 0.0) return false;
  out = {(c[0] * p.x + c[1] * p.y + c[2]) / d, (c[3] * p.x + c[4] * p.y + c[5]) / d};
  return true;
}

bool Project(const double* c, const T_POINT2D& p, T_POINT3D& out) {
  T_POINT2D plane{};
  if (!Project(c, p, plane)) return false;
  out = {plane.x, plane.y, 0.0};
  return true;
}

} // namespace

// -- Options and points ----------------------------------------------------------------

template <class First>
int32_t TGfxDLTImp<First>::GetOption(uint32_t, int32_t*) {
  return kInvalidArg;
}

template <class First>
int32_t TGfxDLTImp<First>::SetOption(uint32_t, int32_t) {
  return kInvalidArg;
}

template <class First>
int32_t TGfxDLTImp<First>::Clear() {
  this->ClearPoints();
  return kOk;
}

template <class First>
int32_t TGfxDLTImp<First>::AddRefPoint2(const First* first, const Second* second, const char* name,
                                                uint32_t* id) {
  return this->AddPointPair(first, second, name, id);
}

// -- Fit -------------------------------------------------------------------------------

template <class First>
int32_t TGfxDLTImp<First>::InternalCompute(int32_t forward) {
  const auto points = this->Points();
  // Each pair gives two equations, so 4 pairs are the least that can fix 8 unknowns. The test
  // comes before valid_ is dropped, so restored coefficients stay in force when points are too
  // few.
  if (points.size() < 4) return kFailed;
  this->valid_ = false;
  TNormalEquations<8> equations;
  for (const Point& p : points) {
    const T_POINT2D in = forward != 0 ? Plane(p.first) : p.second;
    const T_POINT2D target = forward != 0 ? p.second : Plane(p.first);
    const double x = in.x, y = in.y, X = target.x, Y = target.y;
    // Multiplying the map by its denominator makes it linear in the unknowns, which puts -x X and
    // -y X in the last two columns. The pair (2, 3) to (10, 20) gives {2, 3, 1, 0, 0, 0, -20, -30}
    // = 10 and {0, 0, 0, 2, 3, 1, -40, -60} = 20.
    equations.AddRow({x, y, 1.0, 0.0, 0.0, 0.0, -x * X, -y * X}, X);
    equations.AddRow({0.0, 0.0, 0.0, x, y, 1.0, -x * Y, -y * Y}, Y);
  }
  std::array<double, 8> solution{};
  const bool solved = equations.Solve(solution);
  if (solved) {
    std::copy(solution.begin(), solution.end(), forward != 0 ? forward_ : inverse_);
    this->valid_ = true;
  }
  this->SetModified(1);
  return solved ? kOk : kFailed;
}

template <class First>
int32_t TGfxDLTImp<First>::Compute() {
  if (const int32_t answer = InternalCompute(1); answer != kOk) return answer;
  // The inverse is a fit of its own, not the forward map inverted, so with noisy points a round
  // trip need not end exactly where it began.
  if (const int32_t answer = InternalCompute(0); answer != kOk) return answer;
  this->valid_ = true;
  ComputeSQMs();
  return kOk;
}

template <class First>
int32_t TGfxDLTImp<First>::ComputeSQMs() {
  std::fill(std::begin(errors_), std::end(errors_), 0.0);
  const auto points = this->Points();
  if (!this->valid_ || points.empty()) return kFailed;
  for (const Point& p : points) {
    Second direct{};
    First inverse{};
    // The answers are not checked: where a denominator is 0 the image is the input's x and y, and
    // the residual is taken from that.
    ApplyDLT(&p.first, &direct);
    ApplyDLTInv(&p.second, &inverse);
    AddSquaredDifference(p.second, direct, errors_);
    // The inverse gives z = 0, so for space points errors_[4] sums the squares of their own z; for
    // plane points it stays 0.
    AddSquaredDifference(p.first, inverse, errors_ + 2);
  }
  // Four points each 0.2 off in x sum to 0.16, whose root 0.4 over 4 gives 0.1.
  for (double& e : errors_) e = std::sqrt(e) / static_cast<double>(points.size());
  return kOk;
}

template <class First>
int32_t TGfxDLTImp<First>::GetErrors(Second* direct, First* inverse) {
  if (direct == nullptr && inverse == nullptr) return kInvalidArg;
  const double zeros[5] = {};
  const double* e = this->valid_ ? errors_ : zeros;
  if (direct != nullptr) Assign(*direct, e);
  if (inverse != nullptr) Assign(*inverse, e + 2);
  return this->valid_ ? kOk : kFailed;
}

template <class First>
int32_t TGfxDLTImp<First>::CheckDLTValid() {
  return this->valid_ ? kOk : kNo;
}

// -- Application -----------------------------------------------------------------------

template <class First>
int32_t TGfxDLTImp<First>::ApplyDLT(const First* in, Second* out) {
  return this->ApplyChecked(in, out, [this](const First& p, Second& image) { return Project(forward_, Plane(p), image); });
}

template <class First>
int32_t TGfxDLTImp<First>::ApplyDLTInv(const Second* in, First* out) {
  return this->ApplyChecked(in, out, [this](const Second& p, First& image) { return Project(inverse_, p, image); });
}

template <class First>
int32_t TGfxDLTImp<First>::ApplyDLTMulti(const First* in, Second* out, uint32_t n) {
  return this->ApplyEach(&TGfxDLTSlots<First>::ApplyDLT, in, out, n);
}

template <class First>
int32_t TGfxDLTImp<First>::ApplyDLTInvMulti(const Second* in, First* out, uint32_t n) {
  return this->ApplyEach(&TGfxDLTSlots<First>::ApplyDLTInv, in, out, n);
}

// -- Saved coefficients ----------------------------------------------------------------

template <class First>
int32_t TGfxDLTImp<First>::GetStreamableCoeffs(Coeffs* rec) {
  if (rec == nullptr || rec->size < sizeof *rec) return kInvalidArg;
  Fundal::DSStructInit(rec);
  std::copy(std::begin(forward_), std::end(forward_), rec->L);
  std::copy(std::begin(inverse_), std::end(inverse_), rec->M);
  return kOk;
}

template <class First>
int32_t TGfxDLTImp<First>::InitFromStreamableCoeffs(const Coeffs* rec) {
  if (rec == nullptr || rec->size < sizeof *rec) return kInvalidArg;
  std::copy(std::begin(rec->L), std::end(rec->L), forward_);
  std::copy(std::begin(rec->M), std::end(rec->M), inverse_);
  // Lets the maps apply with no points held; adding or deleting a point drops validity again.
  this->valid_ = true;
  this->SetModified(1);
  return kOk;
}

// The member templates are defined in this source file, so a further point type needs its own
// instantiation here to link elsewhere.
template class TGfxDLTImp<T_POINT2D>;
template class TGfxDLTImp<T_POINT3D>;

const char* const IGfxDLT2DImp::ClassID = "IGfxDLT2DImp";
const char* const IGfxDLT3DImp::ClassID = "IGfxDLT3DImp";

} // namespace Pictal
