// The standard entity creator: records of every standard kind with their defaults and owned lists,
// and the entity objects over them. The drawing constructs one for itself; a program's creator
// derives from it and passes the standard kinds on. Records are cut in order from the creator's pool
// (any creator frees any creator's records; a record outlives its creator's pool); entity objects
// are made by the kind's class (the common entity for the hatch, whose class is not part of this library
// yet).
#pragma once

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Planora/ICADEntityCreator.h"
#include "Planora/TCADRecordPool.h"

namespace Planora {

class ICADDrawing;

class ICADStdEntityCreatorImp : public ICADEntityCreator, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // Entity objects are made for `drawing`, which is held without a reference.
  explicit ICADStdEntityCreatorImp(ICADDrawing* drawing);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t InitEntityDataHdr(CADEntityDataHdr* record) override;
  int32_t AllocEntityData(uint32_t kind, uint32_t appId, CADEntityDataHdr** record) override;
  int32_t CloneEntityData(const CADEntityDataHdr* source, CADEntityDataHdr** copy) override;
  int32_t FreeEntityData(CADEntityDataHdr* record) override;
  int32_t AllocEntityIntf(CADEntityDataHdr* record) override;
  int32_t NewEntity(uint32_t kind, uint32_t appId, CADEntityDataHdr** record) override;

  // The clear procedures of the lists the creator makes: polyline vertices hold no pointers; a spline
  // control point is a T_POINT2D block the list owns.
  static void ClearProc_PolylineVertex(void* vertex, Contara::TRecListNodeType_Dummy* node, void* user);
  static void ClearProc_SplineVertex(void* point, Contara::TPtrListNodeType_Dummy* node, void* user);

protected:
  ICADDrawing* Drawing() const { return drawing_; }

private:
  ICADDrawing* drawing_;
  TCADRecordPool records_;
};

} // namespace Planora
