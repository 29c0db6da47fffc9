// The chain database. Clients construct it with `new ITarvelChainDBImp()` and free it through the base
// object model, which releases every chain it holds.
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Tarvel3/ITarvelChainDB.h"

namespace Tarvel3 {

class ITarvelChainDBImp : public ITarvelChainDB, public virtual Fundal::IStdInterfaceImp {
public:
  ITarvelChainDBImp();
  ~ITarvelChainDBImp() override;

  int32_t Clear() override;
  int32_t GetChainCount(uint32_t* out) override;
  int32_t GetChain(uint32_t index, ITarvelChain** out) override;
  int32_t AddChain(ITarvelChain* chain) override;
  int32_t RemoveChain(uint32_t index) override;
  int32_t GetChainAppRef(uint32_t index, void** out) override;
  int32_t SetChainAppRef(uint32_t index, void* appRef) override;
  int32_t EnumChains(TTarvelEnumChainDBProc proc, void* user) override;
  int32_t DebugExportToDXF(const char* path) override;

  // A new empty database made under the allocation guard, or null when memory runs out.
  static ITarvelChainDBImp* New();

private:
  struct TEntry;
  static void ChainDBClearProc(void* record, Contara::TRecListNodeType_Dummy* node, void* user);
  TEntry* EntryAt(uint32_t index);

  // Made with the first entry.
  Fundal::TOwnedPtr<Contara::IRecList> entries_;
};

} // namespace Tarvel3
