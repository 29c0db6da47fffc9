// The project: the source images (photographs) in order, the computed images derived from them, the
// orientation-search parameters and the project file's name. The main program makes one with
// `new IVantorProjectImp(expert)`, reaches this interface with CastTo(&IVantorProjectImp::ClassID) and
// frees it with StdClassFree.
//
// Identifiers: source and computed images are numbered from two counters starting at 1; a failed
// add gives its identifier back, removals never lower a counter, so no identifier is used twice in a
// project's life. Identifier and index out-parameters receive VPRJ_BADIMGID on failure; interface
// out-parameters null. Out-parameters are set to these values before any work.
//
// Image objects: the first request for an image makes its object and hands it out without adding a
// reference (the caller is its first holder); every later request adds one. Callers release what
// they get. A source image object holds a reference on the project, so a project freed while such
// an object is held lives until its release. When an image is removed (or the project cleared or
// freed) while its object is held, the object is detached (IVantorImage.h).
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "VantorLib/VantorProjectRecords.h"

#include <climits>
#include <cstdint>

namespace Pixora {
class IBaseImage;
class IImgIOExpert;
struct IIL_IMGINFO;
}  // namespace Pixora

namespace VantorLib {

// Room for the project file's name with its terminator: every path the system takes.
inline constexpr uint32_t kPrjFileNameRoom = PATH_MAX;
// SaveToFile wrote the file whole but without records holding a number a project file cannot hold (not
// finite, or past 1E15), which the implementation names (IVantorProjectImp::TakeSaveOmissions); the
// project stays modified.
inline constexpr int32_t kPrjSavedLeavingOut = 3;

class IVantorSrcImage;

class IVantorProject : public virtual Fundal::IStdDataInterface {
 public:
  // Frees every image and starts a new project: counters at 1, no file name, the default search
  // parameters, not modified. kOk.
  virtual int32_t ClearProject() = 0;

  // -- Search parameters -----------------------------------------------------------------------------
  // Clear the caller's record after its size word and copy the defaults or the project's in. Null or
  // short: kInvalidArg.
  virtual int32_t GetDefRctfISearchParms(VantorRctfISearchParms* parms) = 0;
  virtual int32_t GetRctfISearchParms(VantorRctfISearchParms* parms) = 0;
  // Takes the record (null: the defaults). Short: kInvalidArg. Marks modified.
  virtual int32_t SetRctfISearchParms(const VantorRctfISearchParms* parms) = 0;

  // -- Source images ---------------------------------------------------------------------------------
  // Null: kInvalidArg.
  virtual int32_t GetSourceImageCount(uint32_t* count) = 0;
  // A bad index: kInvalidArg.
  virtual int32_t GetSourceImageID(uint32_t index, uint32_t* id) = 0;
  // An identifier not in the project: kInvalidArg.
  virtual int32_t GetSourceImageIndex(uint32_t id, uint32_t* index) = 0;
  // The image object (reference rule above). A bad index: kInvalidArg; kOutOfMemory.
  virtual int32_t GetSourceImage(uint32_t index, IVantorSrcImage** image) = 0;
  // An identifier not in the project: kFailed; kOutOfMemory.
  virtual int32_t GetSourceImageByID(uint32_t id, IVantorSrcImage** image) = 0;
  // A new source image named after the file name of `info`, its principal point at the image's
  // centre (width / 2, height / 2); nothing else of `info` is kept (fill the image information with
  // SetImageInfo). Null `info` or `id`, a short `info` or a file name that is not UTF-8: kInvalidArg;
  // 2,000 source images already (the project file holds no more): kFailed; kOutOfMemory with the
  // counter as it was. Marks modified.
  virtual int32_t AddSourceImage(const Pixora::IIL_IMGINFO* info, uint32_t* id) = 0;
  // Frees the source image and its computed images (held objects are detached); a non-zero
  // `deleteFiles` also deletes the computed images' files that are the project's own (FileOwnership:
  // copied or made by the project, lying in the project file's folder, named by no other project file
  // there, every such file read whole; others stay, all while it has no file name). A bad index or
  // identifier: kInvalidArg; marks modified.
  virtual int32_t RemoveSourceImage(uint32_t index, int32_t deleteFiles) = 0;
  virtual int32_t RemoveSourceImageByID(uint32_t id, int32_t deleteFiles) = 0;

  // -- Project file ----------------------------------------------------------------------------------
  // The project file and the project block appended to an exported image are not built in yet: each
  // of the four operations checks its arguments (a null pointer: kInvalidArg), presets `version` to
  // 0xFFFFFFFF and answers kNotImplemented, changing nothing.
  virtual int32_t LoadFromFile(const char* path, uint32_t* version) = 0;
  virtual int32_t SaveToFile(const char* path, uint32_t headerValue) = 0;
  // A name of kPrjFileNameRoom bytes or more (more than the system takes) answers kInvalidArg before
  // anything is read, written or cleared; a save never replaces a file the user may not write
  // (kFailed, the file as it was), and answers kPrjSavedLeavingOut for a file written without records
  // it cannot hold. The project keeps the name whole, made absolute (from the current folder then).
  // `buffer` (kPrjFileNameRoom bytes suffice) receives the project file's name (empty until a load or
  // save), `length` its length in bytes; each if given. Both null: kInvalidArg.
  virtual int32_t GetFileName(char* buffer, uint32_t* length) = 0;
  virtual int32_t ExportVectorsToImgFile(uint32_t srcImageId, uint32_t cmpImageId,
                                         Pixora::IImgIOExpert* expert, Pixora::IBaseImage* image,
                                         const char* path, uint32_t headerValue) = 0;
  virtual int32_t LoadFromImgFileWithVectors(const char* path, uint32_t* version) = 0;
};

}  // namespace VantorLib
