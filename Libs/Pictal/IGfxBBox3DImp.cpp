/*
 * Grows an axis-aligned box held as two corners and an empty flag. Single values, intervals and
 * whole points all pass through Extend, which replaces the corners while the flag is set and
 * widens them afterwards. The flag falls only on a call with last non-zero, so the axes of a first
 * point must all be given before or with that call. AddOther and Init build on Add.
 */
#include "Pictal/IGfxBBox3DImp.h"

#include "Fundal/ResultCodes.h"

#include <utility>

namespace Pictal {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT3D;

const char* const IGfxBBox3DImp::ClassID = "IGfxBBox3DImp";

IGfxBBox3DImp::IGfxBBox3DImp() { Empty(); }

// The address of ClassID is compared, not its text. The result points to the IGfxBBox3D part, so a
// caller must convert it back to that type.
void* IGfxBBox3DImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IGfxBBox3D*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t IGfxBBox3DImp::Empty() {
  box_ = Trigal::T_BBOX3D{};
  SetModified(1);
  return kOk;
}

int32_t IGfxBBox3DImp::IsEmpty() {
  if (box_.empty) return kOk;
  // A diagonal of 1e-7 squares to 1e-14 and counts as empty, one of 1e-6 does not. The stored flag
  // stays as it is, so a one-point box still widens on the next Extend.
  const double dx = box_.max.x - box_.min.x, dy = box_.max.y - box_.min.y, dz = box_.max.z - box_.min.z;
  return dx * dx + dy * dy + dz * dz < 1e-13 ? kOk : kNo;
}

int32_t IGfxBBox3DImp::GetMin(T_POINT3D* min) {
  if (min == nullptr) return kInvalidArg;
  *min = box_.min;
  return kOk;
}

int32_t IGfxBBox3DImp::GetMax(T_POINT3D* max) {
  if (max == nullptr) return kInvalidArg;
  *max = box_.max;
  return kOk;
}

int32_t IGfxBBox3DImp::GetMinMax(T_POINT3D* min, T_POINT3D* max) {
  if (min == nullptr && max == nullptr) return kInvalidArg;
  if (min != nullptr) *min = box_.min;
  if (max != nullptr) *max = box_.max;
  return kOk;
}

int32_t IGfxBBox3DImp::Extend(double T_POINT3D::*axis, double a, double b, int32_t last) {
  if (b < a) std::swap(a, b);
  if (box_.empty || a < box_.min.*axis) box_.min.*axis = a;
  if (box_.empty || b > box_.max.*axis) box_.max.*axis = b;
  // Cleared after both comparisons, which need the old flag: on an empty box, 5 and 2 give min 2
  // and max 5 whatever the corners held before.
  if (last != 0) box_.empty = false;
  SetModified(1);
  return kOk;
}

int32_t IGfxBBox3DImp::AddX(double value, int32_t last) { return Extend(&T_POINT3D::x, value, value, last); }
int32_t IGfxBBox3DImp::AddX(double a, double b, int32_t last) { return Extend(&T_POINT3D::x, a, b, last); }
int32_t IGfxBBox3DImp::AddY(double value, int32_t last) { return Extend(&T_POINT3D::y, value, value, last); }
int32_t IGfxBBox3DImp::AddY(double a, double b, int32_t last) { return Extend(&T_POINT3D::y, a, b, last); }
int32_t IGfxBBox3DImp::AddZ(double value, int32_t last) { return Extend(&T_POINT3D::z, value, value, last); }
int32_t IGfxBBox3DImp::AddZ(double a, double b, int32_t last) { return Extend(&T_POINT3D::z, a, b, last); }

int32_t IGfxBBox3DImp::Add(const T_POINT3D* point) {
  if (point == nullptr) return kInvalidArg;
  AddX(point->x, 0);
  AddY(point->y, 0);
  // Only z closes the point; closing at x would compare y and z with leftover corners.
  return AddZ(point->z, 1);
}

int32_t IGfxBBox3DImp::AddOther(IGfxBBox3D* other) {
  if (other == nullptr) return kInvalidArg;
  const int32_t empty = other->IsEmpty();
  if (empty == kOk) return kOk;
  // Neither yes nor no means the query failed, and its code is passed on with this box unchanged.
  if (empty != kNo) return empty;
  T_POINT3D min, max;
  if (const int32_t answer = other->GetMinMax(&min, &max); answer != kOk) return answer;
  Add(&min);
  return Add(&max);
}

int32_t IGfxBBox3DImp::Init(const T_POINT3D* a, const T_POINT3D* b) {
  if (a == nullptr || b == nullptr) return kInvalidArg;
  // Starting from a alone lets Add sort each axis: (1, 5, 0) and (3, 2, 0) give min (1, 2, 0) and
  // max (3, 5, 0).
  box_.min = box_.max = *a;
  box_.empty = false;
  SetModified(1);
  return Add(b);
}

int32_t IGfxBBox3DImp::GetFace(uint32_t face, T_POINT3D* corners) {
  if (face > 5 || corners == nullptr) return kInvalidArg;
  return box_.GetFace(face, corners) ? kOk : kNo;
}

int32_t IGfxBBox3DImp::GetVertex(uint32_t vertex, T_POINT3D* corner) {
  if (vertex > 7 || corner == nullptr) return kInvalidArg;
  box_.GetVertex(vertex, corner);
  return kOk;
}

} // namespace Pictal
