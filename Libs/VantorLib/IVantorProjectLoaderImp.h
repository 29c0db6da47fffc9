// Reads a project file, or a project block inside another file, into a project (VantorPrjParse.h
// parses the bytes; the stream is viewed in memory). Load adds to the project it holds; the project's
// own loads hand it an empty project and clear it again when the load fails.
#pragma once

#include "VantorLib/TVantorPrjFileAgent.h"
#include "VantorLib/VantorPrjParms.h"

#include <cstdint>

namespace VantorLib {

class IVantorProjectLoaderImp : public TVantorPrjFileAgent {
 public:
  static const char* const ClassID;  // "IVantorProjectLoaderImp"

  void* CastTo(Fundal::ClassIdRef classId) override;

  // `headerValue` (optional) is 0xFFFFFFFF until the header has passed, then the file's value.
  // kFailed: no project, parms null or short, a file that cannot be opened or breaks the format;
  // kInvalidArg: kPrjLoadFromStream without a stream, a list of an image the project does not have;
  // kOutOfMemory; else the first failing answer of the stream, the model or the thumbnail loader.
  // Thumbnails are decoded by the project's image I/O expert. With kPrjLoadFromStream the caller's
  // stream is read from the start offset to its end. The project is left not modified in every case.
  int32_t Load(const VantorPrjLoadParms* parms, uint32_t* headerValue);
};

// 1 when `path` names a readable file whose first 44 bytes are a valid project file header, else 0.
int32_t CheckIsVantorPrjFile(const char* path);

}  // namespace VantorLib
