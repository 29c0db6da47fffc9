/*
 * Gives the block and insert objects a constructor and a CastTo that compares the address of
 * ClassID, not its text, before it falls back to the common entity.
 */
#include "Planora/ICADEntityBlockImp.h"

namespace Planora {

const char* const ICADEntityBlockImp::ClassID = "ICADEntityBlockImp";
const char* const ICADEntityInsertImp::ClassID = "ICADEntityInsertImp";

// A null record is passed on as null, without forming the address of a member through it.
ICADEntityBlockImp::ICADEntityBlockImp(ICADDrawing* drawing, CADEntityData_Block* record)
    : ICADEntityImp(drawing, record == nullptr ? nullptr : &record->Hdr) {}

void* ICADEntityBlockImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityBlock*>(this);
  return ICADEntityImp::CastTo(classId);
}

ICADEntityInsertImp::ICADEntityInsertImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record) {}

void* ICADEntityInsertImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return ICADEntityImp::CastTo(classId);
}

} // namespace Planora
