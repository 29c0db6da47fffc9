// The loader the expert base hands out: it holds a reference to its expert and runs the rows' load
// callbacks.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgLoader.h"

namespace Pixora {

class IImgLoaderImp : public virtual IImgLoader, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  explicit IImgLoaderImp(IImgIOExpert* expert);

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t LoadImageFile(const char* fileName, IBaseImage** out) override;
  int32_t LoadImageStream(uint32_t formatId, uint32_t byteCount, Streamel::IFIOIStream* stream,
                          IBaseImage** out) override;

private:
  Fundal::TRefPtr<IImgIOExpert> expert_;
};

} // namespace Pixora
