// The saver the expert base hands out: it holds a reference to its expert and runs the rows' save
// callbacks.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgSaver.h"

namespace Pixora {

class IImgSaverImp : public virtual IImgSaver, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  explicit IImgSaverImp(IImgIOExpert* expert);

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t SaveImageFile(uint32_t formatId, const char* fileName, IBaseImage* image) override;
  int32_t SaveImageStream(uint32_t formatId, Streamel::IFIOOStream* stream, IBaseImage* image) override;

private:
  Fundal::TRefPtr<IImgIOExpert> expert_;
};

} // namespace Pixora
