// The reference-counted implementation of IStdInterface; a virtual base of every implementation class.
#pragma once

#include "Fundal/IStdInterface.h"

namespace Fundal {

class IStdInterfaceImp : public virtual IStdInterface {
public:
  static const char* const ClassID;

  IStdInterfaceImp() = default;
  IStdInterfaceImp(const IStdInterfaceImp&) = delete;
  IStdInterfaceImp& operator=(const IStdInterfaceImp&) = delete;

  int32_t QueryInterface(const GUID& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  uint32_t GetRefCount() override;
  void* CastTo(ClassIdRef classId) override;
  int32_t SameInterface(IStdInterface* other) override;

private:
  uint32_t refCount_ = 0;
};

} // namespace Fundal
