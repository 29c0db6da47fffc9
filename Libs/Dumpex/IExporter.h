// An exporter of a project to a file: holds the file name and a reference to the project.
#pragma once

#include <cstdint>

#include "Dumpex/IProject.h"

namespace Dumpex {

// The longest file name an exporter keeps, in bytes without the terminator.
inline constexpr uint32_t kMaxExportFileNameLength = 255;

class IExporter : public virtual Fundal::IStdDataInterface {
public:
  // `buffer` (at most kMaxExportFileNameLength + 1 bytes used) receives the name and its terminator,
  // `length` its length; either may be null, both null answer kInvalidArg.
  virtual int32_t GetFilename(char* buffer, uint32_t* length) = 0;
  // Keeps a copy of the name. kInvalidArg, name unchanged, for null or a name longer than
  // kMaxExportFileNameLength.
  virtual int32_t SetFilename(const char* name) = 0;
  // The project (null when none) with a reference added. kInvalidArg for a null out.
  virtual int32_t GetProject(IProject** out) = 0;
  // Holds a reference to `project` (null allowed) and lets go of the previous one. kOk.
  virtual int32_t SetProject(IProject* project) = 0;
  // Writes the project to the named file. The base answers kNotImplemented.
  virtual int32_t Execute() = 0;
};

} // namespace Dumpex
