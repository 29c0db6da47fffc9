// The entities of a drawing as the document hands them out (IACADModelSpace): each object stands for
// one entity the document keeps and writes what it is told into it. Objects carry a reference added
// for the receiver, who releases them when done; the entity stays in the document. Once the
// document is gone, every operation answers kFailed.
//
// Every setter answers kOk, kInvalidArg for an argument out of its range and kFailed for a number
// that is not finite (nothing is changed then).
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"

namespace Autrel {

struct ACADHatchData;

inline constexpr int16_t kACADColorByBlock = 0;
inline constexpr int16_t kACADColorByLayer = 256;

class IACADEntity : public virtual Fundal::IStdInterface {
public:
  // An AutoCAD colour index 1 to 255, or kACADColorByBlock / kACADColorByLayer (the default).
  virtual int32_t SetColorIndex(int16_t color) = 0;
  // A layer of the document's layer table (0 by default).
  virtual int32_t SetLayerIndex(uint32_t index) = 0;
  // The line type by name (at most 255 bytes; compared without regard to case). An entity without
  // one follows its layer. A name DXF cannot carry is kept but not written.
  virtual int32_t SetLineTypeName(const char* name) = 0;
};

// A polyline: the vertices added after it, closed or open. All its vertices at one z make it planar
// (with widths), otherwise it is a 3D polyline (widths are not written).
class IACADPolyline : public virtual IACADEntity {
public:
  // The thickness (extrusion along z); 0 by default.
  virtual int32_t SetPolylineReal1(double thickness) = 0;
  // Widths at every segment's start and end, 0 or more; 0 by default.
  virtual int32_t SetStartWidth(double width) = 0;
  virtual int32_t SetEndWidth(double width) = 0;
  // 0 open (the default), 1 closed.
  virtual int32_t SetClosed(int32_t closed) = 0;
};

class IACADVertex : public virtual IACADEntity {
public:
  // Reserved: only 0 is accepted.
  virtual int32_t SetVertexOption1(int32_t value) = 0;
  virtual int32_t SetVertexOption2(int32_t value) = 0;
};

// A single-line text. It starts at the insertion point, or with an alignment other than 0 is placed
// on the alignment point: centred on it (1) or ending at it (2).
class IACADText : public virtual IACADEntity {
public:
  virtual int32_t SetInsertionPoint(const Fundal::T_POINT3D* point) = 0;
  // 0 or more (1 by default).
  virtual int32_t SetHeight(double height) = 0;
  // Counterclockwise from +x.
  virtual int32_t SetRotation(double angleRad) = 0;
  // 0 left (the default), 1 centre, 2 right.
  virtual int32_t SetHorizontalAlignment(int32_t alignment) = 0;
  virtual int32_t SetAlignmentPoint(const Fundal::T_POINT3D* point) = 0;
  // A style of the document's style table, by name without regard to case ("Standard" by default);
  // an unknown name: kInvalidArg.
  virtual int32_t SetStyleName(const char* name) = 0;
  // UTF-8; kOutOfMemory keeps the old text.
  virtual int32_t SetTextString(const char* text) = 0;
};

class IACADHatch : public virtual IACADEntity {
public:
  // Replaces the hatch's fill, pattern and paths (a new hatch is solid without paths). Null or short
  // record, a null or too long pattern name, counts without their arrays, a polygon path of fewer
  // than 3 points, a circle path not of 2 distinct points, more than kACADMaxHatchDashes dashes or a
  // scale not above 0: kInvalidArg. kOutOfMemory keeps the old data.
  virtual int32_t SetHatchData(const ACADHatchData* data) = 0;
};

} // namespace Autrel
