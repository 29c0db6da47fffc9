// A plane-to-plane transform fitted by least squares to reference point pairs: it maps the first
// system (a rectified image's pixels) to the second (world coordinates) and back.
//
// Option 0 picks the model: 0 similarity (one scale), 1 affine (two scales, the default), 2 two axis
// scales fitted to known segment lengths, 3 bilinear fitted separately in each direction. Points are
// kept in insertion order with identifiers counted from 1. A fit or restored coefficients make the
// transform valid; adding, deleting, Clear, a change of model and a failed fit make it invalid.
// Every change of points or coefficients marks the object modified. Angles are radians,
// counter-clockwise with y up; azimuths are clockwise from +y.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"

namespace Pictal {

// One reference point pair (size-prefixed; the size word is at least sizeof).
struct GfxRotoTransPoint {
  uint32_t size;
  Fundal::T_POINT2D first;  // in the first system
  Fundal::T_POINT2D second; // in the second system; model 2: the segment's other end, first system
  double distance;          // model 2: the segment's known length in the second system
  double angle;             // model 2 with kGfxRotoTransUseAngle: the segment's direction
  uint32_t flags;
  char name[64]; // zero-terminated
  uint8_t reserved[16];
};

// Flag of GfxRotoTransPoint: model 2 takes the segment's direction from `angle`, not its ends.
inline constexpr uint32_t kGfxRotoTransUseAngle = 1;

// The saved coefficients (size-prefixed). Model 0 uses c0-c5, 1 c0-c7, 2 c0-c1, 3 c0-c15; the rest
// are 0. errors: direct x, y, then inverse x, y.
struct GfxRotoTransStreamableCoeffs {
  uint32_t size;
  uint32_t version; // 0
  uint32_t pointCount; // when saved; informative: not restored as points, saved back while there are none
  int32_t mode;
  double errors[4];
  uint32_t reserved;
  double coeffs[32];
};

// -- Stored form of the coefficients ---------------------------------------------------------
// The project file keeps the record as 308 little-endian bytes:
//   0 size (308)  4 version  8 point count  12 mode  16 errors[4]  48 reserved  52 coeffs[32]
inline constexpr size_t kGfxRotoTransCoeffsStoredSize = 308;
// Writes the stored form of `rec` (its size word is written as 308).
void WriteRotoTransCoeffs(const GfxRotoTransStreamableCoeffs& rec, uint8_t* bytes);
// Reads the stored form into `rec` (size word sizeof). Null: kInvalidArg. Fewer than 308 bytes or a
// size word other than 308: kFailed with `rec` untouched.
int32_t ReadRotoTransCoeffs(const uint8_t* bytes, size_t byteCount, GfxRotoTransStreamableCoeffs* rec);

class IGfxRotoTrans : public virtual Fundal::IStdDataInterface {
public:
  // -- Options and points ----------------------------------------------------------------
  // Option 0, the model; other options kInvalidArg. Null value: kInvalidArg.
  virtual int32_t GetOption(uint32_t option, int32_t* value) = 0;
  // Option 0: a model other than the current one clears the object first (as Clear). The value is
  // not checked: a model outside 0 to 3 makes Compute answer kFailed. Other options kInvalidArg.
  virtual int32_t SetOption(uint32_t option, int32_t value) = 0;
  // Removes every point, restarts identifiers at 1, drops the fit and its errors; the model stays.
  virtual int32_t Clear() = 0;
  // 256.
  virtual int32_t GetMaxRefPoints(uint32_t* n) = 0;
  virtual int32_t GetNumRefPoints(uint32_t* n) = 0;
  // Index not below the count: kInvalidArg.
  virtual int32_t GetRefPointIDAt(uint32_t index, uint32_t* id) = 0;
  // *index is set to 0xFFFFFFFF first; an unknown identifier answers kInvalidArg.
  virtual int32_t GetRefPointIndex(uint32_t id, uint32_t* index) = 0;
  // Copies the record (null or smaller than sizeof: kInvalidArg; 256 held: kFailed); in model 2 the
  // distance is made absolute. The point gets the next identifier, written to *id when given.
  virtual int32_t AddRefPoint(const GfxRotoTransPoint* point, uint32_t* id) = 0;
  // Unknown identifier: kInvalidArg.
  virtual int32_t DelRefPoint(uint32_t id) = 0;
  // Later points move up. Deleting the newest point hands its identifier out again.
  virtual int32_t DelRefPointAt(uint32_t index) = 0;
  virtual int32_t GetRefPoint(uint32_t id, GfxRotoTransPoint* point) = 0;
  // Clears the caller's record after its size word and copies as much as both sizes allow. Bad
  // index, null record or one smaller than sizeof: kInvalidArg.
  virtual int32_t GetRefPointAt(uint32_t index, GfxRotoTransPoint* point) = 0;
  // Models 0, 1, 3: adds shift1 to every first point and shift2 to every second point (each when
  // given); model 2 adds shift1 to both ends of every segment. Both null: kInvalidArg. The fit stays.
  virtual int32_t ShiftRefPoints(const Fundal::T_POINT2D* shift1, const Fundal::T_POINT2D* shift2) = 0;
  // Rotates counter-clockwise by `angle`: models 0, 1, 3 first points about centre1 and second points
  // about centre2 (each when given); model 2 both ends about centre1. Both null: kInvalidArg.
  virtual int32_t RotateRefPoints(const Fundal::T_POINT2D* centre1, const Fundal::T_POINT2D* centre2,
                                  double angle) = 0;

  // -- Fit -------------------------------------------------------------------------------
  // Fits the current model (too few points: kFailed and nothing changes; a singular system: kFailed,
  // invalid). After a fit, the answer of ComputeSQMs.
  virtual int32_t Compute() = 0;
  // Both null: kInvalidArg. Valid: (e0, e1) and (e2, e3) into those given; else zeros and kFailed.
  virtual int32_t GetRTErrors(Fundal::T_POINT2D* direct, Fundal::T_POINT2D* inverse) = 0;
  // `which` 0: the rotation of the x axis, 1: of the y axis. Not valid or which > 1: 0 and kFailed;
  // model 3: 0 and kFailed; a model outside 0 to 3: kFailed with *angle untouched.
  virtual int32_t GetRotAngle(double* angle, uint32_t which) = 0;
  // The azimuth of GetRotAngle(0), turned back a quarter for `which` 1; within 1e-6 of 2 pi gives 0.
  // which > 1: 0 and kInvalidArg.
  virtual int32_t GetRotAngleAsAzimuth(double* angle, uint32_t which) = 0;
  // kOk when valid, else kNo.
  virtual int32_t CheckRotoTransValid() = 0;

  // -- Application -----------------------------------------------------------------------
  // Null: kInvalidArg. Not valid, or a divisor of exactly 0 in the inverse: out = in and kFailed.
  // `in` and `out` may be the same record. The bilinear model's inverse is the forward map's own (the
  // point it takes there), found by iteration: a point where the map folds, or whose iteration does
  // not settle, answers kFailed as well. A bilinear map folds along the line where its Jacobian vanishes
  // and is one-to-one on either side of it: where a pixel on each side takes the world point, the
  // inverse is the one on the side of the pixel origin (the image's side).
  virtual int32_t ApplyRotoTrans(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t ApplyRotoTransInv(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  // The single operation for each index through the virtual table; the first failure is answered.
  // Not valid: every output gets its input and kFailed. Null array: kInvalidArg.
  virtual int32_t ApplyRotoTransMulti(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out, uint32_t n) = 0;
  virtual int32_t ApplyRotoTransInvMulti(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out,
                                         uint32_t n) = 0;

  // -- Saved coefficients ----------------------------------------------------------------
  // Null or short record: kInvalidArg. Clears it after its size word; not valid: kFailed; else
  // version 0, the point count, the model, the errors and the model's coefficients.
  virtual int32_t GetStreamableCoeffs(GfxRotoTransStreamableCoeffs* rec) = 0;
  // Null or short record, or a version other than 0: kInvalidArg; a model outside 0 to 3: kFailed
  // with nothing changed. Otherwise clears the object, takes model, errors and the model's
  // coefficients and becomes valid, without reference points.
  virtual int32_t InitFromStreamableCoeffs(const GfxRotoTransStreamableCoeffs* rec) = 0;

  // -- Scales and rotations --------------------------------------------------------------
  // Keeps the scales and translations and drops the rotation (models 0, 1; model 2 has none).
  // Not valid or model 3: kFailed.
  virtual int32_t RemoveRotations() = 0;
  // Does nothing. kOk.
  virtual int32_t RemoveScalings() = 0;
  // Each written where given; both null: kInvalidArg; not valid, model 3 or unknown: kFailed.
  virtual int32_t GetScalingFactors(double* sx, double* sy) = 0;
  // sx / sy; 1.0 and the answer of GetScalingFactors when it fails. Null: kInvalidArg.
  virtual int32_t GetXYScalingRatio(double* ratio) = 0;
  // sy / sx, likewise.
  virtual int32_t GetYXScalingRatio(double* ratio) = 0;
};

} // namespace Pictal
