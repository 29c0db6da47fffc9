// A transform between two 3D systems fitted to reference point pairs.
//
// Option 0 picks the model: 0 similarity (rotation, one scale, translation; the default), fitted by
// iterated linearised least squares to first = T + s R^T second; 1 affine with one scale per axis
// and cross terms, fitted separately in each direction about the centroid of its inputs. Points,
// identifiers, validity and the modified mark follow the 2D roto-translation's rules; only the
// affine model can be saved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"

namespace Pictal {

// One reference point pair (size-prefixed; the size word is at least sizeof).
struct GfxRotoTrans3DPoint {
  uint32_t size;
  Fundal::T_POINT3D first;
  Fundal::T_POINT3D second;
  char name[64]; // zero-terminated
  uint8_t reserved[16];
};

// The saved coefficients of the affine model (size-prefixed): errors direct x, y, z then inverse
// x, y, z; c0-c14 forward (centroid, then the twelve parameters), c15-c29 inverse, c30-c31 0.
struct GfxRotoTrans3DStreamableCoeffs {
  uint32_t size;
  uint32_t version;    // 0
  uint32_t pointCount; // when saved; not restored
  int32_t mode;        // 1
  double errors[6];
  uint32_t reserved;
  double coeffs[32];
};

// -- Stored form of the coefficients ---------------------------------------------------------
// 324 little-endian bytes:
//   0 size (324)  4 version  8 point count  12 mode  16 errors[6]  64 reserved  68 coeffs[32]
inline constexpr size_t kGfxRotoTrans3DCoeffsStoredSize = 324;
void WriteRotoTrans3DCoeffs(const GfxRotoTrans3DStreamableCoeffs& rec, uint8_t* bytes);
// Null: kInvalidArg. Fewer than 324 bytes or a size word other than 324: kFailed, `rec` untouched.
int32_t ReadRotoTrans3DCoeffs(const uint8_t* bytes, size_t byteCount, GfxRotoTrans3DStreamableCoeffs* rec);

class IGfxRotoTrans3D : public virtual Fundal::IStdDataInterface {
public:
  // -- Options and points ----------------------------------------------------------------
  // Option 0, the model; other options kInvalidArg.
  virtual int32_t GetOption(uint32_t option, int32_t* value) = 0;
  // Option 0: a different model is stored and drops the fit; the points stay.
  virtual int32_t SetOption(uint32_t option, int32_t value) = 0;
  // Removes every point, restarts identifiers at 1, drops the fit and its errors; the model stays.
  virtual int32_t Clear() = 0;
  // 100.
  virtual int32_t GetMaxRefPoints(uint32_t* n) = 0;
  virtual int32_t GetNumRefPoints(uint32_t* n) = 0;
  virtual int32_t GetRefPointIDAt(uint32_t index, uint32_t* id) = 0;
  virtual int32_t GetRefPointIndex(uint32_t id, uint32_t* index) = 0;
  // Null or short record: kInvalidArg; 100 held: kFailed. The identifier goes to *id when given.
  virtual int32_t AddRefPoint(const GfxRotoTrans3DPoint* point, uint32_t* id) = 0;
  // A record of the two points and at most 63 characters of `name`, added through AddRefPoint.
  // Either point null: kInvalidArg.
  virtual int32_t AddRefPoint2(const Fundal::T_POINT3D* first, const Fundal::T_POINT3D* second,
                               const char* name, uint32_t* id) = 0;
  virtual int32_t DelRefPoint(uint32_t id) = 0;
  virtual int32_t DelRefPointAt(uint32_t index) = 0;
  virtual int32_t GetRefPoint(uint32_t id, GfxRotoTrans3DPoint* point) = 0;
  virtual int32_t GetRefPointAt(uint32_t index, GfxRotoTrans3DPoint* point) = 0;

  // -- Fit and application ---------------------------------------------------------------
  // Fits the model (at least 3 points, else kFailed with nothing changed; the affine model needs
  // four points not in one plane); a failed fit leaves the transform invalid.
  virtual int32_t Compute() = 0;
  // Both null: kInvalidArg. Valid: (e0, e1, e2) and (e3, e4, e5); else zeros and kFailed.
  virtual int32_t GetRTErrors(Fundal::T_POINT3D* direct, Fundal::T_POINT3D* inverse) = 0;
  // kOk when valid, else kNo.
  virtual int32_t CheckRotoTransValid() = 0;
  // First to second system: model 0 R (p - T) / s, model 1 the forward affine map. Null:
  // kInvalidArg; not valid or a scale of 0: out = in and kFailed. `in` may be `out`.
  virtual int32_t ApplyRotoTrans(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out) = 0;
  // Second to first: model 0 T + s R^T p, model 1 the separately fitted inverse.
  virtual int32_t ApplyRotoTransInv(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out) = 0;
  virtual int32_t ApplyRotoTransMulti(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out, uint32_t n) = 0;
  virtual int32_t ApplyRotoTransInvMulti(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out,
                                         uint32_t n) = 0;

  // -- Saved coefficients ----------------------------------------------------------------
  // Null or short record: kInvalidArg. Clears it after its size word; not valid or not the affine
  // model: kFailed.
  virtual int32_t GetStreamableCoeffs(GfxRotoTrans3DStreamableCoeffs* rec) = 0;
  // Null or short record, or a version other than 0: kInvalidArg; a model other than 1: kFailed.
  // Otherwise clears the object, takes model 1, errors and coefficients and becomes valid.
  virtual int32_t InitFromStreamableCoeffs(const GfxRotoTrans3DStreamableCoeffs* rec) = 0;
};

} // namespace Pictal
