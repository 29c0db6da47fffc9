// Reads an FBK field book of versions 1010 to 1059 and hands it to a data handler as a data source
// for the duration of one call. Holds counted references to its handler and scaler.
#pragma once

#include "Bookal/IFBKDataHandler.h"
#include "Bookal/IFBKScaler.h"
#include "Fundal/IStdInterface.h"

#include <cstdint>

namespace Bookal {

class IFBKLoader : public virtual Fundal::IStdInterface {
public:
  // kInvalidArg for null; kFailed for a name of 260 characters or more (the former name stays); kOk.
  virtual int32_t SetFileName(const char* name) = 0;
  // The name into buffer (260 bytes suffice) and/or its length; kInvalidArg when both are null.
  virtual int32_t GetFileName(char* buffer, int32_t* length) = 0;
  // Holds a reference to the handler (null: none) and lets go of the previous one; kOk.
  virtual int32_t SetDataHandler(IFBKDataHandler* handler) = 0;
  // kInvalidArg for null; else the handler (or null) with a reference added, kOk.
  virtual int32_t GetDataHandler(IFBKDataHandler** out) = 0;
  // kInvalidArg for null, and also (with *out null) when no scaler is set; else the scaler with a
  // reference added, kOk.
  virtual int32_t GetScaler(IFBKScaler** out) = 0;
  // Holds a reference to the scaler (null: none) and lets go of the previous one; kOk. The data
  // source of each read gets it.
  virtual int32_t SetScaler(IFBKScaler* scaler) = 0;
  // Reads the named file. kFailed without a handler (before the file is touched), for a file shorter
  // than 524 bytes, a version outside 1010 to 1059, a section cut short or a count beyond the limits
  // (more than 256 stations, 64 layers, 64 windows); kNo for a cut-short symbol block, work timer or
  // list configuration; the open's code when the file cannot be opened; kOutOfMemory. After a
  // successful read, the handler's answer.
  virtual int32_t Execute() = 0;
};

} // namespace Bookal
