// An axis-aligned 3D box grown coordinate by coordinate, with its faces and corners. While it is
// empty its corners carry no meaning. Every extension marks it modified.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"

namespace Pictal {

class IGfxBBox3D : public virtual Fundal::IStdDataInterface {
public:
  // Corners (0, 0, 0), empty, marked modified. kOk.
  virtual int32_t Empty() = 0;
  // kOk (yes) when empty, or when the squared diagonal is below 1e-13 (a point counts as empty).
  virtual int32_t IsEmpty() = 0;
  // Null: kInvalidArg.
  virtual int32_t GetMin(Fundal::T_POINT3D* min) = 0;
  virtual int32_t GetMax(Fundal::T_POINT3D* max) = 0;
  // Writes each one given; both null: kInvalidArg.
  virtual int32_t GetMinMax(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) = 0;
  // Extend one coordinate by a value or by the interval between two values (an empty box takes
  // them as they are). With `last` non-zero the box stops being empty, so a point is added as
  // x and y with last 0, then z with last 1. kOk.
  virtual int32_t AddX(double value, int32_t last) = 0;
  virtual int32_t AddX(double a, double b, int32_t last) = 0;
  virtual int32_t AddY(double value, int32_t last) = 0;
  virtual int32_t AddY(double a, double b, int32_t last) = 0;
  virtual int32_t AddZ(double value, int32_t last) = 0;
  virtual int32_t AddZ(double a, double b, int32_t last) = 0;
  // Null: kInvalidArg.
  virtual int32_t Add(const Fundal::T_POINT3D* point) = 0;
  // Adds the other box's corners unless it is empty (IsEmpty). Null: kInvalidArg.
  virtual int32_t AddOther(IGfxBBox3D* other) = 0;
  // The box of the two points. Either null: kInvalidArg.
  virtual int32_t Init(const Fundal::T_POINT3D* a, const Fundal::T_POINT3D* b) = 0;
  // The four corners of face 0 to 5 into corners[0..3]:
  //   0 z = max, 1 z = min: (min x, min y), (max x, min y), (max x, max y), (min x, max y)
  //   2 x = min, 3 x = max: the same in (y, z); 4 y = min, 5 y = max: the same in (x, z)
  // face > 5 or null: kInvalidArg; an empty box: kNo.
  virtual int32_t GetFace(uint32_t face, Fundal::T_POINT3D* corners) = 0;
  // Corner 0 to 7: x from max when bit 2 is set, y when bit 1, z when bit 0; emptiness is not
  // consulted. vertex > 7 or null: kInvalidArg.
  virtual int32_t GetVertex(uint32_t vertex, Fundal::T_POINT3D* corner) = 0;
};

} // namespace Pictal
