// The drawing's factory of entity records and of the entity objects that view them. All operations
// are virtual and reach each other through the virtual table, so a subclass can add application kinds
// (kCADKindFirstApplication and up) and pass the standard ones on. Each answers a Fundal result code;
// on failure an out record is null.
#pragma once

#include "Fundal/IStdInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class ICADEntityCreator : public virtual Fundal::IStdInterface {
public:
  // Sets the header after Size, Type and AppID to a fresh entity's: Flags 0xC000, line style
  // "CONTINUOUS", everything else zero, the box empty. Null or short record: kInvalidArg.
  virtual int32_t InitEntityDataHdr(CADEntityDataHdr* record) = 0;
  // A new record of the kind with its defaults and owned lists. A kind the creator does not make: kNo;
  // kOutOfMemory with everything made freed.
  virtual int32_t AllocEntityData(uint32_t kind, uint32_t appId, CADEntityDataHdr** record) = 0;
  // A new record equal to `source` but unselected, unsuppressed, selectable, without runtime id,
  // interface object or selection links, with lists and text of its own. A kind whose fields the
  // creator does not know: kNotImplemented.
  virtual int32_t CloneEntityData(const CADEntityDataHdr* source, CADEntityDataHdr** copy) = 0;
  // Frees the record and what it owns; a selected record leaves the drawing's selection first. The
  // record's entity object, if one still exists, is not freed.
  virtual int32_t FreeEntityData(CADEntityDataHdr* record) = 0;
  // Makes the record's entity object (reached through record->EntityIntf) or adds a reference to the
  // existing one; either way the caller holds one reference afterwards and gives it back with Release
  // (a new object has no reference added: the caller is its first holder). A kind without an entity
  // class: kNo; a record below its kind's size: kInvalidArg.
  virtual int32_t AllocEntityIntf(CADEntityDataHdr* record) = 0;
  // AllocEntityData, then AllocEntityIntf (the record is freed again when that fails; kNo becomes
  // kInvalidArg).
  virtual int32_t NewEntity(uint32_t kind, uint32_t appId, CADEntityDataHdr** record) = 0;
};

} // namespace Planora
