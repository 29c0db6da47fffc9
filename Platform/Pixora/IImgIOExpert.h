// The image I/O expert: a table of format rows and the object through which the whole system loads,
// saves and inspects image files. Rows are copied in and out by value (size-first records).
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"
#include "Pixora/PixoraTypes.h"

namespace Pixora {

class IImgLoader;
class IImgSaver;

class IImgIOExpert : public virtual Fundal::IStdInterface {
public:
  // -- Format table ---------------------------------------------------------
  // Null: kInvalidArg.
  virtual int32_t GetNumFileFormats(uint32_t* count) = 0;
  // Appends a copy of the row; *index (optional) gets its table index. Null or a size other than
  // sizeof(IIOE_FILEFORMAT): kInvalidArg; kOutOfMemory when the table cannot grow.
  virtual int32_t AddFileFormat(const IIOE_FILEFORMAT* row, uint32_t* index) = 0;
  // Copies row `index` out (the caller's size word must be sizeof). Index past the table: kInvalidArg.
  virtual int32_t GetFileFormat(uint32_t index, IIOE_FILEFORMAT* row) = 0;
  virtual int32_t SetFileFormat(uint32_t index, const IIOE_FILEFORMAT* row) = 0;
  virtual int32_t DelFileFormat(uint32_t index) = 0;
  // Copies the row that loads (saves) a request: the first row carrying `formatId` among its ids; for
  // kFmtAny, loading asks the file's content first and then its extension, saving its extension only
  // (case ignored). Only rows with the needed callback count. kNo when no row serves; kInvalidArg for a
  // null row, or a null name with kFmtAny.
  virtual int32_t SelectLoader(uint32_t formatId, const char* fileName, IIOE_FILEFORMAT* row) = 0;
  virtual int32_t SelectSaver(uint32_t formatId, const char* fileName, IIOE_FILEFORMAT* row) = 0;

  // -- Loaders and savers ------------------------------------------------------
  // A new loader (saver) over this expert; the caller owns it and releases it.
  virtual int32_t GetImgLoader(IImgLoader** out) = 0;
  virtual int32_t GetImgSaver(IImgSaver** out) = 0;

  // -- Information -------------------------------------------------------------
  // Fills `info` through the information callback of the loader row of the file: the row's answer
  // (kImgDamaged with the declared size for a damaged file). kFailed when no row serves the file.
  virtual int32_t GetImageInfoFromFile(const char* fileName, IIL_IMGINFO* info) = 0;
  // A new image of the file fitted into width x height (see the implementation's contract).
  virtual int32_t CreateThumbnailForFile(const char* fileName, uint32_t width, uint32_t height,
                                         uint32_t bitsPerPixel, IBaseImage** out) = 0;
  // The file's EXIF tags through the EXIF callback of its loader row. kNotImplemented when that row
  // has none; *out null unless kOk.
  virtual int32_t GetExifInfoSetFromFile(const char* fileName, Metavue::IExifInfoSet** out) = 0;
};

} // namespace Pixora
