// A graphics draw target that also carries a current line style and tells whether it shows every
// visible layer (a screen) or only the printable ones (printing). The program's window and print
// targets derive from ICADDrawTargetImp.
#pragma once

#include "Pictal/IGfxDrawTarget.h"

#include <cstdint>

namespace Planora {

class ICADDrawTarget : public Pictal::IGfxDrawTarget {
public:
  // The current line-style name into `buffer` (256 characters).
  virtual int32_t GetLineStyle(char* buffer, uint32_t* length) = 0;
  // Makes the name the style of the primitives that follow.
  virtual int32_t SetLineStyle(const char* name) = 0;
  // 1: the target shows every visible layer; any other value: only layers with kCADLayerPrintable.
  virtual int32_t IsScreenTarget() = 0;
};

} // namespace Planora
