/*
 * Checks the image and the algorithm number, then makes a four-pass thinner for that one run,
 * gives it the image and hands back its answer, so a stop by the callback reaches the caller as
 * kNo.
 */
#include "Tarvel3/ITarvelThinnerImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Tarvel3/ITarvelThinnerOldTarvelImp.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Tarvel3 {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

ITarvelThinnerImp::ITarvelThinnerImp() = default;

ITarvelThinnerImp::~ITarvelThinnerImp() = default;

int32_t ITarvelThinnerImp::GetBitmap(ITarvelBWImage** out) { return image_.Get(out); }

int32_t ITarvelThinnerImp::SetBitmap(ITarvelBWImage* image) { return image_.Set(image); }

int32_t ITarvelThinnerImp::Execute(uint32_t type, TTarvelProgressProc progress, void* user) {
  // The image is looked at before the type, so without one even type 9 answers kFailed, not
  // kInvalidArg.
  if (image_.Image() == nullptr) return kFailed;
  if (type > kThinnerLastPlanned) return kInvalidArg;
  if (type != kThinnerFourPass) return kNotImplemented;
  Fundal::TOwnedPtr<ITarvelThinnerOldTarvelImp> thinner;
  {
    Toolra::TMakeAllocSafe guard;
    thinner.reset(Toolra::NewNoThrow<ITarvelThinnerOldTarvelImp>());
  }
  if (thinner == nullptr) return kOutOfMemory;
  thinner->SetBitmap(image_.Image());
  return thinner->Execute(progress, user);
}

} // namespace Tarvel3
