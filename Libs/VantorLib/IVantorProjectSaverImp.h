// Writes a project in the project file format (VantorPrjFormat.h): into the named file, which a failed
// save leaves as it was (the bytes go to a temporary file that replaces it only when every step
// succeeded), or appended at the end of the caller's open stream (the project block of an exported
// image). It reads the project's records directly and never changes the project.
//
// A record with a number the file cannot hold (not finite, or past 1E15: VantorUsableNumbers.h) is not
// written, so that the file always opens whole; the saver names each one it leaves out.
//
// The bytes are gathered in a buffer of at least 1 MiB and handed to the stream in large writes; sizes
// known only after their chunk (vector lists, thumbnails) are patched in the buffer or, once written,
// in the stream.
#pragma once

#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/TVantorPrjFileAgent.h"
#include "VantorLib/VantorPrjParms.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace VantorLib {

class IVantorProjectSaverImp : public TVantorPrjFileAgent {
 public:
  static const char* const ClassID;  // "IVantorProjectSaverImp"

  void* CastTo(Fundal::ClassIdRef classId) override;

  // kInvalidArg: no project, parms null or short, kPrjSaveAppend without a stream, kPrjSaveSelection
  // naming a source image or a computed image (other than 0xFFFFFFFF) the project does not have (checked
  // before anything is written). kOutOfMemory; kFailed for a computed image of an unknown kind; else
  // the first failing answer of the stream or of the model (an image's SaveToStream). With
  // kPrjSaveAppend the stream is left open at the end of the block. What the file cannot hold is left
  // out and noted (Omissions); the rest is written and the save answers as without them.
  int32_t Save(const VantorPrjSaveParms* parms);
  // The records the last Save left out, in file order; the list is emptied.
  std::vector<IVantorProjectImp::TSaveOmission> TakeOmissions() { return std::exchange(omissions_, {}); }

 private:
  std::vector<IVantorProjectImp::TSaveOmission> omissions_;
};

}  // namespace VantorLib
