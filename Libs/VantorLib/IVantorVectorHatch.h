// A hatch vector (kind 13): a pattern or solid fill of closed boundary paths. The paths are the
// vector's vertices in one list, each carrying the index of its path (indices never decrease); a
// path is a polygon of vertices or a circle given by its centre and rim point (segment kind 1). An
// associative hatch keeps the unique identifiers of the vectors whose outlines gave its paths; it
// never re-reads them: a caller that changes one rebuilds the paths or calls MakeNonAssociative.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/IVantorVector.h"

#include <cstdint>

namespace VantorLib {

// One path vertex (size-prefixed: size at least sizeof).
struct VantorHatchPathVertex {
  uint32_t size;
  Fundal::T_POINT2D image;
  Fundal::T_POINT3D world;
  uint32_t path;
  uint16_t segmentKind;  // kHatchSegmentPolygon or kHatchSegmentCircle
  uint16_t secondValue;  // kept and given back
};

class IVantorVectorHatch : public virtual IVantorVector {
 public:
  // Not associative, solid, angle 0, scale 1, fill mode 0, no paths and no boundary vectors. kOk.
  int32_t Clear() override = 0;
  // kOk (yes) or kNo.
  virtual int32_t IsAssociative() = 0;
  // A change of state clears the whole hatch first (pattern settings included).
  virtual int32_t SetIsAssociative(int32_t associative) = 0;
  // kOk (yes) when the pattern name is empty.
  virtual int32_t IsSolidFill() = 0;
  virtual int32_t SetSolidFill() = 0;
  // Buffer of 64 bytes. Both null: kInvalidArg.
  virtual int32_t GetHatchName(char* buffer, uint32_t* length) = 0;
  // Null or empty: solid fill. Keeps at most 63 bytes, cut on a UTF-8 character boundary. Not
  // UTF-8: kInvalidArg.
  virtual int32_t SetHatchName(const char* name) = 0;
  virtual int32_t GetHatchAngle(double* angleRad) = 0;
  // Keeps the remainder of the angle by 2 pi, with the sign of the angle.
  virtual int32_t SetHatchAngle(double angleRad) = 0;
  virtual int32_t GetHatchScaleFactor(double* scale) = 0;
  virtual int32_t SetHatchScaleFactor(double scale) = 0;
  virtual int32_t GetHatchFillMode(uint32_t* mode) = 0;
  virtual int32_t SetHatchFillMode(uint32_t mode) = 0;
  // 0 without vertices, else the last vertex's path index + 1.
  virtual int32_t GetPathCount(uint32_t* count) = 0;
  // The number of path vertices of all paths.
  virtual int32_t GetPathVertexCount(uint32_t* count) = 0;
  // Clears the record after its size word and copies the vertex out. Null, short or a bad index:
  // kInvalidArg.
  virtual int32_t GetPathVertex(uint32_t index, VantorHatchPathVertex* vertex) = 0;
  // Every field, path index included. Null, short or a bad index: kInvalidArg.
  virtual int32_t SetPathVertex(uint32_t index, const VantorHatchPathVertex* vertex) = 0;
  // Appends to the last path (the same index) or starts a new one (a higher index; indices may
  // jump); `index` (optional) gets the vertex's position, kNoVectorIndex on failure. A path index
  // below the last: kInvalidArg, nothing added. Null or short: kInvalidArg.
  virtual int32_t AddPathVertex(const VantorHatchPathVertex* vertex, uint32_t* index) = 0;
  virtual int32_t GetPathVectorCount(uint32_t* count) = 0;
  // The unique identifier at `index` of the boundary-vector list; failure: kNoVectorUniqueID.
  virtual int32_t GetPathVectorID(uint32_t index, VantorVectorUniqueID_Dymmy* id) = 0;
  // Adds the outline of the collection's vector `id` as a new path and keeps `id`; `index`
  // (optional) gets its position in the boundary-vector list, kNoVectorIndex on failure.
  // kNoVectorUniqueID: kInvalidArg; an unknown vector: kInvalidArg; a kind without an outline: kNo;
  // at the project file's limit of boundary vectors (kMaxHatchBoundaries): kFailed; on any failure
  // the hatch is as it was. The int argument is not used.
  virtual int32_t AddPathVector(VantorVectorUniqueID_Dymmy id, int32_t unused, uint32_t* index) = 0;
  // Clears the associative flag; the boundary-vector list stays.
  virtual int32_t MakeNonAssociative() = 0;
};

}  // namespace VantorLib
