// Writes the TIN of a triangle list (with its point and edge lists) into a COM stream in the TIN
// stream format (TINStreamFormat.h). Made with `new`, used for one Execute, freed through the base
// object model; it keeps nothing between calls.
#pragma once

#include "Fundal/IStdInterfaceImp.h"

#include <cstdint>

namespace Com {
class IStream;
}

namespace Trimesa {

class ITINTrgListImp;

class ITINSaverImp : public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  ITINSaverImp();
  ~ITINSaverImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Numbers the three lists, then writes the TIN at the stream's position and leaves the stream just
  // after it; the directory is written again once the sections are in place. Answers 0; E_INVALIDARG
  // (0x80070057) for a null argument; kFailed, nothing written, without a point or edge list or when
  // the TIN would pass 4 GiB; otherwise the first failing stream call's result, the stream then
  // wherever it was.
  virtual int32_t Execute(ITINTrgListImp* trgs, Com::IStream* stream);
};

} // namespace Trimesa
