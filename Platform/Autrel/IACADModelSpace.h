// The model space of a drawing: the entities in the order they are added. Each Add hands the new
// entity's object out with a reference added for the receiver (none when the out-pointer is null).
// Every Add answers kOk, kFailed for a number that is not finite, kInvalidArg for an argument out of
// range, kOutOfMemory with nothing added, and kFailed once the document is gone.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"

namespace Autrel {

class IACADEntity;
class IACADHatch;
class IACADPolyline;
class IACADText;
class IACADVertex;

class IACADModelSpace : public virtual Fundal::IStdInterface {
public:
  // A polyline whose vertices follow (AddVertex) until AddSeqEnd. `vertexCount` is the number of
  // vertices expected (room is made for them) or -1; `flags` is reserved (only 0).
  virtual int32_t AddPolyline(int32_t vertexCount, int32_t flags, IACADPolyline** polyline) = 0;
  // A vertex of the polyline added last; none, or its sequence ended: kFailed.
  virtual int32_t AddVertex(const Fundal::T_POINT3D* point, IACADVertex** vertex) = 0;
  // Ends the vertex sequence of the polyline added last; the end marker is an entity of its own
  // (layer, colour, line type). None, or already ended: kFailed. A polyline never ended is ended
  // when the drawing is saved, its marker on the polyline's layer.
  virtual int32_t AddSeqEnd(IACADEntity** seqEnd) = 0;
  // An arc counterclockwise from the start to the end angle (radians from +x); radius 0 or more.
  virtual int32_t AddArc(const Fundal::T_POINT3D* centre, double radius, double startRad, double endRad,
                         IACADEntity** arc) = 0;
  virtual int32_t AddCircle(const Fundal::T_POINT3D* centre, double radius, IACADEntity** circle) = 0;
  virtual int32_t AddHatch(IACADHatch** hatch) = 0;
  virtual int32_t AddLine(const Fundal::T_POINT3D* first, const Fundal::T_POINT3D* second,
                          IACADEntity** line) = 0;
  virtual int32_t AddText(IACADText** text) = 0;
  virtual int32_t AddPoint(const Fundal::T_POINT3D* point, IACADEntity** entity) = 0;
  // An infinite line through both points; equal points: kInvalidArg.
  virtual int32_t AddConstructionLine(const Fundal::T_POINT3D* first, const Fundal::T_POINT3D* second,
                                      IACADEntity** entity) = 0;
  // An ellipse about `centre` in the plane of its z: `majorAxis` its major semi-axis from the centre (x
  // and y; z not read), `ratio` the minor semi-axis's length over the major's, from above 0 to 1; the
  // part of it from the start to the end parameter, counterclockwise (radians from the major axis on the
  // ellipse's circle: 0 to 2 pi for the whole of it). A major axis of length 0 or a ratio outside the
  // range: kInvalidArg.
  virtual int32_t AddEllipse(const Fundal::T_POINT3D* centre, const Fundal::T_POINT3D* majorAxis, double ratio,
                             double startParam, double endParam, IACADEntity** ellipse) = 0;
};

} // namespace Autrel
