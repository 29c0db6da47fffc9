#include "Trigal/TrxBBox3D.h"

namespace Trigal {

bool T_BBOX3D::GetVertex(unsigned i, Fundal::T_POINT3D* out) const {
  if (i > 7 || out == nullptr) return false;
  *out = {(i & 4u) ? max.x : min.x, (i & 2u) ? max.y : min.y, (i & 1u) ? max.z : min.z};
  return true;
}

bool T_BBOX3D::GetFace(unsigned face, Fundal::T_POINT3D* out) const {
  if (empty || face > 6 || out == nullptr) return false;
  // The four corners of a face as (u, v) pairs in the face's own axes; `fixed` is the constant
  // coordinate and `axis` names it (0 x, 1 y, 2 z).
  struct FaceAxes {
    int axis;
    double fixed;
    double u0, u1, v0, v1;
  };
  const FaceAxes faces[7] = {
      {2, max.z, min.x, max.x, min.y, max.y}, {2, min.z, min.x, max.x, min.y, max.y},
      {0, min.x, min.y, max.y, min.z, max.z}, {0, max.x, min.y, max.y, min.z, max.z},
      {1, min.y, min.x, max.x, min.z, max.z}, {1, max.y, min.x, max.x, min.z, max.z},
      {2, 0.0, min.x, max.x, min.y, max.y}};
  const FaceAxes& f = faces[face];
  const double us[4] = {f.u0, f.u1, f.u1, f.u0};
  const double vs[4] = {f.v0, f.v0, f.v1, f.v1};
  for (int k = 0; k < 4; ++k) {
    switch (f.axis) {
    case 0: out[k] = {f.fixed, us[k], vs[k]}; break;
    case 1: out[k] = {us[k], f.fixed, vs[k]}; break;
    default: out[k] = {us[k], vs[k], f.fixed}; break;
    }
  }
  return true;
}

} // namespace Trigal
