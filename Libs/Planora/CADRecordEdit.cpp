/*
 * Edits polyline records directly, without going through their entity for the geometry.
 * DrawingForRecordEdits is the gate to pass first, as MapPolylineRecord itself checks the record
 * but not the drawing. The mapping walk yields the new box, which RecordPointsChanged then stores
 * and announces.
 */
#include "Planora/CADRecordEdit.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADPointFamily.h"
#include "Planora/CADVertexMap.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADStdEntityCreatorImp.h"

namespace Planora {

ICADDrawingImp* DrawingForRecordEdits(ICADDrawing* drawing) {
  if (drawing == nullptr) return nullptr;
  auto* imp = static_cast<ICADDrawingImp*>(drawing->CastTo(&ICADDrawingImp::ImpClassID));
  ICADEntityCreator* creator = nullptr;
  if (imp == nullptr || imp->GetEntityCreator(&creator) != Fundal::kOk || creator == nullptr) return nullptr;
  // Takes over the reference GetEntityCreator handed out, so it is released on both outcomes
  // below; the cast serves only as a type test.
  const auto held = Fundal::TRefPtr<ICADEntityCreator>::Adopt(creator);
  return held->CastTo(&ICADStdEntityCreatorImp::ClassID) != nullptr ? imp : nullptr;
}

bool MapsInPlace(const CADEntityDataHdr& record) {
  // The size is checked before Vertices is read, as a shorter record may end before that field.
  return record.Type == kCADKindPolyline && record.Size >= sizeof(CADEntityData_Polyline) &&
         reinterpret_cast<const CADEntityData_Polyline&>(record).Vertices != nullptr;
}

template <class Map>
int32_t MapPolylineRecord(ICADDrawingImp& drawing, CADEntityDataHdr& record, const Map& map) {
  if (!MapsInPlace(record)) return Fundal::kNo;
  auto& polyline = reinterpret_cast<CADEntityData_Polyline&>(record);
  RecordPointsChanged(drawing, record, MapVertices<CADPolylineSeq>(polyline, map));
  return Fundal::kOk;
}

void RecordPointsChanged(ICADDrawingImp& drawing, CADEntityDataHdr& record, const Trigal::T_BBOX3D& box) {
  if (record.EntityIntf != nullptr)
    record.EntityIntf->SetModified(1);
  else
    drawing.SetModified(1);
  record.BBox = box;
  // Comes after the new box is stored, so that the drawing finds it in the record.
  drawing.RecordBBoxChanged(&record);
}

// The template's body is visible in this file alone, so a further operation needs its own line
// here to link.
template int32_t MapPolylineRecord(ICADDrawingImp&, CADEntityDataHdr&, const TMovePoint&);
template int32_t MapPolylineRecord(ICADDrawingImp&, CADEntityDataHdr&, const TScalePoint&);
template int32_t MapPolylineRecord(ICADDrawingImp&, CADEntityDataHdr&, const TRotatePoint&);
template int32_t MapPolylineRecord(ICADDrawingImp&, CADEntityDataHdr&, const TMirrorPoint&);

} // namespace Planora
