// The thinner that chooses the algorithm. Clients construct it with `new ITarvelThinnerImp()`.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Tarvel3/ITarvelBWImage.h"
#include "Tarvel3/ITarvelThinner.h"
#include "Tarvel3/TImageHold.h"

namespace Tarvel3 {

class ITarvelThinnerImp : public ITarvelThinner, public virtual Fundal::IStdInterfaceImp {
public:
  ITarvelThinnerImp();
  ~ITarvelThinnerImp() override;

  int32_t GetBitmap(ITarvelBWImage** out) override;
  int32_t SetBitmap(ITarvelBWImage* image) override;
  int32_t Execute(uint32_t type, TTarvelProgressProc progress, void* user) override;

private:
  TImageHold image_;
};

} // namespace Tarvel3
