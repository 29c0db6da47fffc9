// The geometric edits of a walk over many selected records that need no entity object per record: a
// polyline record's points mapped in place, in the one walk over its vertex list that also takes its new
// box, as the polyline entity's ApplyDelta, ApplyScaling, ApplyRotation and ApplyMirror map them. The
// drawing then hears of the box change and is marked modified as it is from the entity.
#pragma once

#include <cstdint>

namespace Trigal {
struct T_BBOX3D;
}

namespace Planora {

class ICADDrawing;
class ICADDrawingImp;
struct CADEntityDataHdr;

// The drawing whose records these edits may change in place: an ICADDrawingImp whose creator is the
// standard one or derives from it (its polylines are the standard polyline entities); else null.
ICADDrawingImp* DrawingForRecordEdits(ICADDrawing* drawing);

// Whether MapPolylineRecord changes the record: a polyline record of its full size with its vertex list.
bool MapsInPlace(const CADEntityDataHdr& record);

// `map` (TMovePoint, TScalePoint, TRotatePoint or TMirrorPoint) on every vertex of a polyline record of
// `drawing`: kOk. A record MapsInPlace refuses: kNo, nothing changed (the caller edits it through its
// entity, which answers as it does).
template <class Map>
int32_t MapPolylineRecord(ICADDrawingImp& drawing, CADEntityDataHdr& record, const Map& map);

// After the points of a record of `drawing` changed in place (a walk of its own over MapVertices,
// CADVertexMap.h, takes the new box): the change sequence its entity makes, marked modified (through its
// owner, the drawing), then `box` as its box and the drawing's notice of it.
void RecordPointsChanged(ICADDrawingImp& drawing, CADEntityDataHdr& record, const Trigal::T_BBOX3D& box);

} // namespace Planora
