// The direct linear transforms: a plane projective map fitted by least squares to reference point
// pairs, separately in each direction, X = (L1 x + L2 y + L3) / d, Y = (L4 x + L5 y + L6) / d with
// d = L7 x + L8 y + 1, the inverse alike with M1-M8. First points are plane points (IGfxDLT2DImp)
// or space points whose x and y are used (IGfxDLT3DImp: z weighs 0 forward, and the inverse gives
// z = 0); second points are plane points.
//
// The classes have no interface of their own: callers hold the implementation class and its
// virtual table, declared by TGfxDLTSlots in this order, is the contract. Points, identifiers,
// validity and the modified mark follow the 2D roto-translation's rules (up to 100 points); the
// fit needs 4 points. Clear keeps coefficients and errors. The transforms have no options.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Pictal/TRefPointSlots.h"

namespace Pictal {

// One reference point pair (size-prefixed; the size word is at least sizeof). `First` is
// T_POINT2D or T_POINT3D.
template <class First>
struct TGfxDLTPoint {
  uint32_t size;
  First first;
  Fundal::T_POINT2D second;
  char name[64]; // zero-terminated
  uint8_t reserved[16];
};

// The saved coefficients of either class (size-prefixed).
struct GfxDLTStreamableCoeffs {
  uint32_t size;
  double L[8]; // forward L1-L8
  double M[8]; // inverse M1-M8
};

template <class First>
class TGfxDLTSlots : public virtual Fundal::IStdDataInterface {
public:
  using Point = TGfxDLTPoint<First>;
  using Second = Fundal::T_POINT2D;
  using Coeffs = GfxDLTStreamableCoeffs;

  // -- Options and points ----------------------------------------------------------------
  // Every option: kInvalidArg, nothing changed.
  virtual int32_t GetOption(uint32_t option, int32_t* value) = 0;
  virtual int32_t SetOption(uint32_t option, int32_t value) = 0;
  // Removes every point, restarts identifiers at 1 and drops validity; coefficients and errors stay.
  virtual int32_t Clear() = 0;
  // 100.
  virtual int32_t GetMaxRefPoints(uint32_t* n) = 0;
  virtual int32_t GetNumRefPoints(uint32_t* n) = 0;
  virtual int32_t GetRefPointIDAt(uint32_t index, uint32_t* id) = 0;
  virtual int32_t GetRefPointIndex(uint32_t id, uint32_t* index) = 0;
  // Null or short record: kInvalidArg; 100 held: kFailed. The identifier goes to *id when given.
  virtual int32_t AddRefPoint(const Point* point, uint32_t* id) = 0;
  // A record of both points and at most 63 characters of `name`, through AddRefPoint. Either point
  // null: kInvalidArg.
  virtual int32_t AddRefPoint2(const First* first, const Second* second, const char* name, uint32_t* id) = 0;
  virtual int32_t DelRefPoint(uint32_t id) = 0;
  virtual int32_t DelRefPointAt(uint32_t index) = 0;
  virtual int32_t GetRefPoint(uint32_t id, Point* point) = 0;
  virtual int32_t GetRefPointAt(uint32_t index, Point* point) = 0;

  // -- Fit and application ---------------------------------------------------------------
  // Fits forward, then inverse; the first failing fit's answer (too few points: nothing changes;
  // a singular system: invalid, the forward coefficients kept). Then the errors; kOk.
  virtual int32_t Compute() = 0;
  // Both null: kInvalidArg. Valid: direct (e0, e1) and inverse (e2, e3[, e4]); else zeros, kFailed.
  virtual int32_t GetErrors(Second* direct, First* inverse) = 0;
  // kOk when valid, else kNo.
  virtual int32_t CheckDLTValid() = 0;
  // Null: kInvalidArg. Not valid or a denominator of exactly 0: the output gets the input (x and
  // y; z = 0) and kFailed.
  virtual int32_t ApplyDLT(const First* in, Second* out) = 0;
  virtual int32_t ApplyDLTInv(const Second* in, First* out) = 0;
  // The single operation for each index through the virtual table; the first failure is answered.
  // Not valid: every output gets its input and kFailed. Null array: kInvalidArg.
  virtual int32_t ApplyDLTMulti(const First* in, Second* out, uint32_t n) = 0;
  virtual int32_t ApplyDLTInvMulti(const Second* in, First* out, uint32_t n) = 0;

  // -- Saved coefficients ----------------------------------------------------------------
  // Null or short record: kInvalidArg. The coefficients held, valid or not; kOk.
  virtual int32_t GetStreamableCoeffs(Coeffs* rec) = 0;
  // Null or short record: kInvalidArg. Takes both directions and becomes valid; points and errors
  // stay.
  virtual int32_t InitFromStreamableCoeffs(const Coeffs* rec) = 0;
};

template <class First>
class TGfxDLTImp : public TRefPointSlots<TGfxDLTSlots<First>, TGfxDLTPoint<First>, 100>,
                   public virtual Fundal::IStdDataInterfaceImp {
public:
  using Point = TGfxDLTPoint<First>;
  using Second = Fundal::T_POINT2D;
  using Coeffs = GfxDLTStreamableCoeffs;

  int32_t GetOption(uint32_t option, int32_t* value) override;
  int32_t SetOption(uint32_t option, int32_t value) override;
  int32_t Clear() override;
  int32_t AddRefPoint2(const First* first, const Second* second, const char* name, uint32_t* id) override;
  int32_t Compute() override;
  int32_t GetErrors(Second* direct, First* inverse) override;
  int32_t CheckDLTValid() override;
  int32_t ApplyDLT(const First* in, Second* out) override;
  int32_t ApplyDLTInv(const Second* in, First* out) override;
  int32_t ApplyDLTMulti(const First* in, Second* out, uint32_t n) override;
  int32_t ApplyDLTInvMulti(const Second* in, First* out, uint32_t n) override;
  int32_t GetStreamableCoeffs(Coeffs* rec) override;
  int32_t InitFromStreamableCoeffs(const Coeffs* rec) override;

  // One direction (`forward` non-zero: first to second points into L, else second to first into
  // M). Fewer than 4 points: kFailed, nothing changed. Otherwise invalid until it succeeds; a
  // singular system answers kFailed. Marks modified.
  int32_t InternalCompute(int32_t forward);
  // sqrt(sum of squared residuals) / n per component. Not valid or no points: kFailed, errors 0.
  int32_t ComputeSQMs();

private:
  double forward_[8] = {};
  double inverse_[8] = {};
  double errors_[5] = {}; // direct x, y; inverse x, y, z
};

} // namespace Pictal
