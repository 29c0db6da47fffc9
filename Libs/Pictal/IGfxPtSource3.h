// A stream of 3D points with a flag word, read by the curve computers. Containers of points (the
// point buffer, the CAD engine's and the core library's spline adapters) implement it, so curves
// are computed from them without copying.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"

namespace Pictal {

// Flag bits shared by every source and destination; other bits are kept without meaning.
inline constexpr uint32_t kGfxPtClosed = 1; // the points form a closed curve
inline constexpr uint32_t kGfxPtNoWrap = 2; // point buffer: indices at or past the count are refused
                                            // instead of wrapping modulo the count

class IGfxPtSource3 : public virtual Fundal::IStdDataInterface {
public:
  // kOk (yes) when every bit of `mask` is set, else kNo.
  virtual int32_t GetFlag(uint32_t mask) = 0;
  // Sets (on != 0) or clears the bits of `mask`. kOk.
  virtual int32_t SetFlag(uint32_t mask, int32_t on) = 0;
  // Null: kInvalidArg.
  virtual int32_t GetFlags(uint32_t* flags) = 0;
  virtual int32_t SetFlags(uint32_t flags) = 0;
  virtual int32_t GetCount(uint32_t* count) = 0;
  // Index out of range or null out: kInvalidArg.
  virtual int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* point) = 0;
  // The component-wise extremes of all points; both zero without points. Either null: kInvalidArg.
  virtual int32_t GetBoundingBox(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) = 0;
};

} // namespace Pictal
