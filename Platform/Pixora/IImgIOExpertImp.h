// The expert base: the format table and the choice of a row for each request. An implementation
// derives from it, registers its rows and may teach it to recognise files by content.
#pragma once

#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Pixora/IImgIOExpert.h"

namespace Pixora {

class IImgIOExpertImp : public virtual IImgIOExpert, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IImgIOExpertImp() = default;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetNumFileFormats(uint32_t* count) override;
  int32_t AddFileFormat(const IIOE_FILEFORMAT* row, uint32_t* index) override;
  int32_t GetFileFormat(uint32_t index, IIOE_FILEFORMAT* row) override;
  int32_t SetFileFormat(uint32_t index, const IIOE_FILEFORMAT* row) override;
  int32_t DelFileFormat(uint32_t index) override;
  int32_t SelectLoader(uint32_t formatId, const char* fileName, IIOE_FILEFORMAT* row) override;
  int32_t SelectSaver(uint32_t formatId, const char* fileName, IIOE_FILEFORMAT* row) override;
  int32_t GetImgLoader(IImgLoader** out) override;
  int32_t GetImgSaver(IImgSaver** out) override;
  int32_t GetImageInfoFromFile(const char* fileName, IIL_IMGINFO* info) override;
  // The base makes no thumbnails: kNotImplemented with *out null.
  int32_t CreateThumbnailForFile(const char* fileName, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                 IBaseImage** out) override;
  int32_t GetExifInfoSetFromFile(const char* fileName, Metavue::IExifInfoSet** out) override;

protected:
  // The format id the file is read as, judged by its bytes, or kFmtAny when unknown (the base knows no
  // content, so the extension decides).
  virtual uint32_t FormatIdOfContent(const char* fileName);

private:
  // Which callback a request needs of a row.
  enum class TNeed { LoadFile, SaveFile };
  const IIOE_FILEFORMAT* FindById(uint32_t formatId, TNeed need) const;
  const IIOE_FILEFORMAT* FindByExtension(const char* fileName, TNeed need) const;
  int32_t Select(uint32_t formatId, const char* fileName, TNeed need, IIOE_FILEFORMAT* row);

  std::vector<IIOE_FILEFORMAT> rows_;
};

// True when the row names `formatId` among its four ids.
bool RowHasFormatId(const IIOE_FILEFORMAT& row, uint32_t formatId);

} // namespace Pixora
