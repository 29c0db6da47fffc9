// What a client of the loader implements: it receives the data source of each file read.
#pragma once

#include "Bookal/IFBKDataSource.h"
#include "Fundal/IStdInterface.h"

#include <cstdint>

namespace Bookal {

class IFBKDataHandler : public virtual Fundal::IStdInterface {
public:
  // Called once per successful read. The source is usable only during the call: once the call returns
  // it is detached, and a reference the handler kept answers kFailed. The answer becomes the loader's.
  virtual int32_t HandleDataSource(IFBKDataSource* source) = 0;
};

} // namespace Bookal
