// The entry object of an image I/O implementation: initialised once, it hands out the expert that
// serves every later request, and the TWAIN expert for acquisition.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Parlex {
class IMessageLoader;
}

namespace Pixora {

class IImgIOExpert;
class IImgIOTWAINExpert;

class IImgIOProvider : public virtual Fundal::IStdInterface {
public:
  // Creates the expert and registers the formats. Null path: kInvalidArg; already done: kOk.
  virtual int32_t Initialize(const char* path) = 0;
  // Frees the expert; kOk.
  virtual int32_t ShutDown() = 0;
  // kOk while the expert exists, kNo otherwise.
  virtual int32_t IsWorking() = 0;
  // The expert with a reference added. No expert: kOutOfMemory and *out null.
  virtual int32_t GetExpert(IImgIOExpert** out) = 0;
  // kOk when a TWAIN source manager can be used, kNo otherwise.
  virtual int32_t IsTWAINAvailable() = 0;
  // A new TWAIN expert over this provider's expert; the caller owns it.
  virtual int32_t GetTWAINExpert(IImgIOTWAINExpert** out) = 0;
  // Renames the rows from "id|name" messages starting at `firstId`.
  virtual int32_t SetIFFmtTextInfosFromMsgList(Parlex::IMessageLoader* messages, uint32_t firstId) = 0;
};

} // namespace Pixora
