// Writes an FBK field book from any data source, in the version the source reports: the survey data
// (points, stations, readings, entities, vertices, TIN, layers, fonts, coordinate names, viewport) come
// from the source, every other section from the saver's defaults. Holds a counted reference to its source.
#pragma once

#include "Bookal/IFBKDataSource.h"
#include "Fundal/IStdInterface.h"

#include <cstdint>

namespace Bookal {

class IFBKSaver : public virtual Fundal::IStdInterface {
public:
  // kInvalidArg for null; kFailed for a name of 260 characters or more (the former name stays); kOk.
  virtual int32_t SetFileName(const char* name) = 0;
  // The name into buffer (260 bytes suffice) and/or its length; kInvalidArg when both are null.
  virtual int32_t GetFileName(char* buffer, int32_t* length) = 0;
  // 1010 and 1059 into those given; kInvalidArg when both are null.
  virtual int32_t GetFileVersionRange(uint32_t* lowest, uint32_t* highest) = 0;
  // Holds a reference to the source (null: none) and lets go of the previous one; kOk.
  virtual int32_t SetDataSource(IFBKDataSource* source) = 0;
  // kInvalidArg for null; else the source (or null) with a reference added, kOk.
  virtual int32_t GetDataSource(IFBKDataSource** out) = 0;
  // Writes the named file. The new file replaces the old one only when every step succeeded: any
  // other answer leaves an existing file as it was. kFailed without a source (before the file is
  // touched), when the temporary file cannot be made or written, for a version outside 1010 to 1059,
  // for a source with no layers, more than 64 (before 1040: 16), or an entity of no known kind; kNo
  // for a source without CAD window settings; a failing source call's own answer; kOutOfMemory.
  virtual int32_t Execute() = 0;
};

} // namespace Bookal
