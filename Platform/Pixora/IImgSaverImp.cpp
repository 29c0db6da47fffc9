/*
 * Asks the expert for a saving row and hands the image to its callback, whose answer is returned
 * unchanged.
 */
#include "Pixora/IImgSaverImp.h"

#include "Fundal/ResultCodes.h"

namespace Pixora {

using namespace Fundal;

const char* const IImgSaverImp::ClassID = "IImgSaverImp";

IImgSaverImp::IImgSaverImp(IImgIOExpert* expert) : expert_(expert) {}

void* IImgSaverImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IImgSaver*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IImgSaverImp::SaveImageFile(uint32_t formatId, const char* fileName, IBaseImage* image) {
  if (fileName == nullptr) return kInvalidArg;
  IIOE_FILEFORMAT row = EmptyFormatRow();
  if (expert_->SelectSaver(formatId, fileName, &row) != kOk) return kFailed;
  // formatId goes on as requested, so the callback sees kFmtAny when the extension chose the row.
  return row.saveFile(expert_.get(), this, formatId, fileName, image);
}

int32_t IImgSaverImp::SaveImageStream(uint32_t formatId, Streamel::IFIOOStream* stream, IBaseImage* image) {
  IIOE_FILEFORMAT row = EmptyFormatRow();
  if (expert_->SelectSaver(formatId, nullptr, &row) != kOk) return kFailed;
  // The expert base selects by saveFile alone, so a chosen row may still have no saveStream.
  if (row.saveStream == nullptr) return kNotImplemented;
  return row.saveStream(expert_.get(), this, formatId, stream, image);
}

} // namespace Pixora
