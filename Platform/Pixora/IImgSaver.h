// Saves images through the expert's format rows. Handed out by IImgIOExpert::GetImgSaver; the caller
// releases it.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"
#include "Pixora/PixoraTypes.h"

namespace Pixora {

class IImgSaver : public virtual Fundal::IStdInterface {
public:
  // Saves through the row with that id, or for kFmtAny the row the file's extension selects.
  // kInvalidArg for nulls; kFailed when no row serves; else the row's answer.
  virtual int32_t SaveImageFile(uint32_t formatId, const char* fileName, IBaseImage* image) = 0;
  // Saves at the stream's position through the row with that id. kFailed when no row has the id.
  virtual int32_t SaveImageStream(uint32_t formatId, Streamel::IFIOOStream* stream, IBaseImage* image) = 0;
};

} // namespace Pixora
