// Loads images through the expert's format rows. Handed out by IImgIOExpert::GetImgLoader; the
// caller releases it. The new image's one reference belongs to the caller; *out is null unless kOk.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"
#include "Pixora/PixoraTypes.h"

namespace Pixora {

class IImgLoader : public virtual Fundal::IStdInterface {
public:
  // Loads the file through the row its content (else its extension) selects. kInvalidArg for nulls;
  // kFailed when no row serves the file; else the row's answer: kImgDamaged for a damaged file, kNo
  // when the caller's progress observer of its thread's decodes stopped the load.
  virtual int32_t LoadImageFile(const char* fileName, IBaseImage** out) = 0;
  // Loads byteCount bytes from the stream's position through the row with that format id; the stream
  // then stands behind them. kFailed when no row has the id; else the row's answer.
  virtual int32_t LoadImageStream(uint32_t formatId, uint32_t byteCount, Streamel::IFIOIStream* stream,
                                  IBaseImage** out) = 0;
};

} // namespace Pixora
