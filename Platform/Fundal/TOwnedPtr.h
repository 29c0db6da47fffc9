// A first holder's hold on an object: StdClassFree when the holder lets go, so no failure path
// needs a hand-written free. For references added with AddRef, use TRefPtr.
#pragma once

#include <memory>

#include "Fundal/IStdInterface.h"

namespace Fundal {

struct TStdClassFreeDeleter {
  void operator()(IStdInterface* object) const { StdClassFree(object); }
};

template <class T>
using TOwnedPtr = std::unique_ptr<T, TStdClassFreeDeleter>;

} // namespace Fundal
