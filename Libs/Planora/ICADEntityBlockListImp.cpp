/*
 * Implements a block list that makes and owns a pointer list at construction but whose operations
 * neither read that list nor touch their arguments.
 */
#include "Planora/ICADEntityBlockListImp.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Planora {

using Fundal::kNotImplemented;

const char* const ICADEntityBlockListImp::ClassID = "ICADEntityBlockListImp";

namespace {
// The guard lives until the function returns, so it covers the whole allocation.
Contara::IPtrList* MakeBlockList() {
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<Contara::IPtrListImp>();
}
} // namespace

ICADEntityBlockListImp::ICADEntityBlockListImp(ICADDrawing* drawing)
    : drawing_(drawing), blocks_(MakeBlockList()) {}

void* ICADEntityBlockListImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityBlockList*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// Out parameters stay unwritten here and in the operations below, so a caller must test the answer
// before it reads a count or a block pointer.
int32_t ICADEntityBlockListImp::GetCount(uint32_t*) { return kNotImplemented; }
int32_t ICADEntityBlockListImp::GetBlockAt(uint32_t, ICADEntityBlock**) { return kNotImplemented; }
int32_t ICADEntityBlockListImp::GetBlockByID(CADEntityRuntimeID_Dummy*, ICADEntityBlock**) {
  return kNotImplemented;
}
int32_t ICADEntityBlockListImp::DeleteBlockAt(uint32_t) { return kNotImplemented; }
int32_t ICADEntityBlockListImp::DeleteThisBlock(ICADEntityBlock**) { return kNotImplemented; }
int32_t ICADEntityBlockListImp::PurgeUnusedBlocks(uint32_t*) { return kNotImplemented; }
int32_t ICADEntityBlockListImp::EnumBlocks(CADBlockEnumProc, void*) { return kNotImplemented; }

} // namespace Planora
