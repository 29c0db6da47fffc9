// The block list a drawing makes for itself. It keeps an empty pointer list for the blocks that this
// system does not build; every operation answers kNotImplemented.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Planora/ICADEntityBlockList.h"

namespace Planora {

class ICADDrawing;

class ICADEntityBlockListImp : public ICADEntityBlockList, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // `drawing` is kept without a reference.
  explicit ICADEntityBlockListImp(ICADDrawing* drawing);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetCount(uint32_t* count) override;
  int32_t GetBlockAt(uint32_t index, ICADEntityBlock** block) override;
  int32_t GetBlockByID(CADEntityRuntimeID_Dummy* id, ICADEntityBlock** block) override;
  int32_t DeleteBlockAt(uint32_t index) override;
  int32_t DeleteThisBlock(ICADEntityBlock** block) override;
  int32_t PurgeUnusedBlocks(uint32_t* purged) override;
  int32_t EnumBlocks(CADBlockEnumProc proc, void* user) override;

private:
  [[maybe_unused]] ICADDrawing* drawing_;
  Fundal::TOwnedPtr<Contara::IPtrList> blocks_;
};

} // namespace Planora
