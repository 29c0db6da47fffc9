// Rastrel's acquisition expert, on the Scanner layer (SANE): the main window and the application name
// become the parent and title of the device dialogs.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpert.h"
#include "Rastrel/IImgIOTWAINExpert.h"
#include "Rastrel/ILTRasterImageImp.h"

namespace Pixora {

class ILTImgIOTWAINExpertImp : public IImgIOTWAINExpert, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // Adds a reference to `expert`, which new images are bound to; the destructor releases it.
  explicit ILTImgIOTWAINExpertImp(IImgIOExpert* expert);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetMainWindowRef(uintptr_t* out) override;
  int32_t SetMainWindowRef(uintptr_t window) override;
  int32_t GetApplicationName(char* buffer, uint32_t* length) override;
  int32_t SetApplicationName(const char* name) override;
  int32_t DeviceSelect() override;
  int32_t Acquire(IRasterImage** out) override;

  // Takes part in nothing; answers 1.
  static int32_t TWAINCallBack(struct_LEAD_Bitmap* bitmap);

private:
  Fundal::TRefPtr<IImgIOExpert> expert_;
  uintptr_t mainWindow_ = 0;
  char applicationName_[kTWAINAppNameSize] = "TWAIN Acquire";
};

} // namespace Pixora
