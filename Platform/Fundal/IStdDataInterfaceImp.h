// The implementation of IStdDataInterface; data objects derive from it.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Fundal/IStdInterfaceImp.h"

namespace Fundal {

// Both bases are virtual, so interface and implementation share a single IStdInterface subobject,
// and the count in IStdInterfaceImp serves calls made through either.
class IStdDataInterfaceImp : public virtual IStdDataInterface, public virtual IStdInterfaceImp {
public:
  static const char* const ClassID;

  void* CastTo(ClassIdRef classId) override;

  int32_t CheckModified() override;
  int32_t SetModified(int32_t modified) override;
  IStdDataInterface* GetOwner() override;
  int32_t SetOwner(IStdDataInterface* owner) override;
  int32_t ChildHasBeenModified(IStdDataInterface* child) override;
  int32_t ReleasingChild(IStdDataInterface* child) override;

private:
  // SetModified calls through this pointer, so it must be reset before the owner is destroyed.
  IStdDataInterface* owner_ = nullptr;
  bool modified_ = false;
};

} // namespace Fundal
