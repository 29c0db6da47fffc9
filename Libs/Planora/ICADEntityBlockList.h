// The block list of a drawing. Blocks are not built in this system: every operation answers
// kNotImplemented and changes nothing.
#pragma once

#include "Fundal/IStdInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class ICADEntityBlock;

using CADBlockEnumProc = int32_t (*)(ICADEntityBlock* block, uint32_t index, void* user);

class ICADEntityBlockList : public virtual Fundal::IStdInterface {
public:
  virtual int32_t GetCount(uint32_t* count) = 0;
  virtual int32_t GetBlockAt(uint32_t index, ICADEntityBlock** block) = 0;
  virtual int32_t GetBlockByID(CADEntityRuntimeID_Dummy* id, ICADEntityBlock** block) = 0;
  virtual int32_t DeleteBlockAt(uint32_t index) = 0;
  virtual int32_t DeleteThisBlock(ICADEntityBlock** block) = 0;
  virtual int32_t PurgeUnusedBlocks(uint32_t* purged) = 0;
  virtual int32_t EnumBlocks(CADBlockEnumProc proc, void* user) = 0;
};

} // namespace Planora
