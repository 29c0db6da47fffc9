// The message loader. Made with `new` (under the allocation guard) and freed through the base object
// model; handed out as IMessageLoader and found again by casting with its ClassID.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Parlex/IMessageLoader.h"
#include "Parlex/TMessageTable.h"

namespace Parlex {

class IMessageLoaderImp : public IMessageLoader, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IMessageLoaderImp() = default;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t LoadFromFile(const char* path) override;
  int32_t GetMsg(uint32_t id, char* buffer, uint32_t size) override;
  int32_t SetTextFilter(TMessageTextFilter filter, void* user) override;

private:
  TMessageTable table_;
  TMessageTextFilter filter_ = nullptr;
  void* filterUser_ = nullptr;
};

} // namespace Parlex
