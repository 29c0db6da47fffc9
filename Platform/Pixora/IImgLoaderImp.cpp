/*
 * Asks the expert for a row, then runs that row's load callback and passes its answer back. Each
 * call selects afresh, so changes to the format table take effect on the next load.
 */
#include "Pixora/IImgLoaderImp.h"

#include "Fundal/ResultCodes.h"

namespace Pixora {

using namespace Fundal;

const char* const IImgLoaderImp::ClassID = "IImgLoaderImp";

IImgLoaderImp::IImgLoaderImp(IImgIOExpert* expert) : expert_(expert) {}

void* IImgLoaderImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IImgLoader*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IImgLoaderImp::LoadImageFile(const char* fileName, IBaseImage** out) {
  if (out != nullptr) *out = nullptr;
  if (fileName == nullptr || out == nullptr) return kInvalidArg;
  IIOE_FILEFORMAT row = EmptyFormatRow();
  if (expert_->SelectLoader(kFmtAny, fileName, &row) != kOk) return kFailed;
  const int32_t code = row.loadFile(expert_.get(), fileName, out);
  // Whatever a failing callback left in *out is dropped without a release, so callbacks must free
  // a partial image themselves.
  if (code != kOk) *out = nullptr;
  return code;
}

int32_t IImgLoaderImp::LoadImageStream(uint32_t formatId, uint32_t byteCount, Streamel::IFIOIStream* stream,
                                       IBaseImage** out) {
  if (out != nullptr) *out = nullptr;
  if (stream == nullptr || out == nullptr) return kInvalidArg;
  IIOE_FILEFORMAT row = EmptyFormatRow();
  // With no name to judge by, kFmtAny is refused by the expert base and ends as kFailed.
  if (expert_->SelectLoader(formatId, nullptr, &row) != kOk) return kFailed;
  if (row.loadStream == nullptr) return kNotImplemented;
  const int32_t code = row.loadStream(expert_.get(), formatId, byteCount, stream, out);
  if (code != kOk) *out = nullptr;
  return code;
}

} // namespace Pixora
