// The reserved block and insert kinds (12 and 13): their class identities over the common entity.
// The standard creator makes neither; every ICADEntity operation is the common entity's.
#pragma once

#include "Planora/ICADEntityImp.h"
#include "Planora/ICADEntityKinds.h"

namespace Planora {

class ICADEntityBlockImp : public ICADEntityBlock, public virtual ICADEntityImp {
public:
  // Answers the ICADEntityBlock interface.
  static const char* const ClassID;

  ICADEntityBlockImp(ICADDrawing* drawing, CADEntityData_Block* record);

  void* CastTo(Fundal::ClassIdRef classId) override;
};

// An insert has no record type and no operations of its own; a class that builds inserts derives from
// it. CastTo answers the object itself for its ClassID.
class ICADEntityInsertImp : public virtual ICADEntityImp {
public:
  static const char* const ClassID;

  void* CastTo(Fundal::ClassIdRef classId) override;

protected:
  ICADEntityInsertImp(ICADDrawing* drawing, CADEntityDataHdr* record);
};

} // namespace Planora
