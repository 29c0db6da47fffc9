// The operations every image of a project offers. Image objects are views over the records the
// project keeps (see IVantorProject.h for how they are handed out and released); a new object over
// the same record shows the same data. When the project frees the record while the object is still
// held (the image is removed, the project cleared or freed), the object is detached: every operation
// then answers kFailed and the object only waits for its last release.
//
// Changes mark the image modified, which marks the project.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "VantorLib/VantorImageRecords.h"

#include <cstdint>
#include <string>

namespace Pixora {
class IBaseImage;
}

namespace VantorLib {

class IVantorVectors;

class IVantorImage : public virtual Fundal::IStdDataInterface {
 public:
  // -- Thumbnail ------------------------------------------------------------------------------
  // The thumbnail or null, a non-null one with a reference added for the caller. Null: kInvalidArg.
  virtual int32_t GetThumbnail(Pixora::IBaseImage** image) = 0;
  // Holds `image` (a reference added; null removes the thumbnail) and releases the previous one,
  // after the new one is held. Marks modified. kOk.
  virtual int32_t SetThumbnail(Pixora::IBaseImage* image) = 0;

  // -- Identity -------------------------------------------------------------------------------
  // The image's own identifier (a computed image's, not its source's). Null: kInvalidArg.
  virtual int32_t GetID(uint32_t* id) = 0;
  // `buffer` (256 bytes) receives the image file's name, `length` its length in bytes; each if
  // given. Both null: kInvalidArg.
  virtual int32_t GetFileName(char* buffer, uint32_t* length) = 0;
  // Keeps at most 255 bytes, cut on a UTF-8 character boundary. Marks modified. Null or not UTF-8
  // (texts are UTF-8 throughout; see VantorText.h): kInvalidArg.
  virtual int32_t SetFileName(const char* name) = 0;

  // -- Records --------------------------------------------------------------------------------
  // Clears the caller's record after its size word and copies the kept one in. Null or short:
  // kInvalidArg.
  virtual int32_t GetImageInfo(VantorImageInfo* info) = 0;
  // Copies sizeof(VantorImageInfo) bytes in (the kept size word stays). Marks modified. Null or
  // short, or a text field that is not UTF-8: kInvalidArg.
  virtual int32_t SetImageInfo(const VantorImageInfo* info) = 0;
  // As GetImageInfo, for the main program's own record.
  virtual int32_t GetAppRuntimeOnlyInfo(VantorImageAppRuntimeInfo* info) = 0;
  // As SetImageInfo, but never marks modified: the record is no part of the project's data.
  virtual int32_t SetAppRuntimeOnlyInfo(const VantorImageAppRuntimeInfo* info) = 0;

  // -- Drawing --------------------------------------------------------------------------------
  // The image's vector collection with a reference added. Null: kInvalidArg.
  virtual int32_t GetVectors(IVantorVectors** vectors) = 0;
};

// The name of an image object's file; empty when it has none, or for null.
std::string FileNameOfImage(IVantorImage* image);
// How the image's file came to the project; kFound for null or a detached image (so nothing is
// written over a file nobody can vouch for).
TFileOrigin FileOriginOf(IVantorImage* image);
// Records how the image's file came to the project (with the file name it is told with). Marks
// modified. Null: kInvalidArg; detached: kFailed.
int32_t SetFileOrigin(IVantorImage* image, TFileOrigin origin);

}  // namespace VantorLib
