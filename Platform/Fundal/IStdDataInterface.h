// A data object: an owner link and a modified flag that propagates to the owner.
// The owner link holds no reference; a parent adopting a child calls SetOwner(parent) and AddRef,
// and dropping it SetOwner(null) and then Release.
#pragma once

#include "Fundal/IStdInterface.h"

namespace Fundal {

class IStdDataInterface : public virtual IStdInterface {
public:
  // kOk when the object was modified since the flag was last cleared, kNo otherwise.
  virtual int32_t CheckModified() = 0;
  // Non-zero sets the flag and tells the owner (ChildHasBeenModified); 0 clears it. Answers kOk.
  virtual int32_t SetModified(int32_t modified) = 0;
  // The owner, without a reference added; null when there is none.
  virtual IStdDataInterface* GetOwner() = 0;
  virtual int32_t SetOwner(IStdDataInterface* owner) = 0;
  // A child reports a change: this object counts as modified too. Answers kOk.
  virtual int32_t ChildHasBeenModified(IStdDataInterface* child) = 0;
  // A child is being dropped by its owner. Answers kOk.
  virtual int32_t ReleasingChild(IStdDataInterface* child) = 0;
};

} // namespace Fundal
