// The one-bit image. Clients construct it with `new ITarvelBWImageImp()` (no DIB) and free it through
// the base object model, which lets its DIB go as SetHDIB does.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Tarvel3/ITarvelBWImage.h"
#include "Tarvel3/TBWBits.h"

namespace Tarvel3 {

class ITarvelBWImageImp : public ITarvelBWImage, public virtual Fundal::IStdInterfaceImp {
public:
  ITarvelBWImageImp();
  ~ITarvelBWImageImp() override;

  int32_t GetHDIB(Win32::HGLOBAL* out) override;
  int32_t SetHDIB(Win32::HGLOBAL dib, uint32_t owned) override;
  int32_t GetWidth(int32_t* out) override;
  int32_t GetHeight(int32_t* out) override;
  int32_t GetBkIsZero() override;
  int32_t SetBkIsZero(int32_t flag) override;
  int32_t GetPixel(int32_t x, int32_t y) override;
  int32_t GetPixelEx(const Fundal::T_IPOINT2D* point) override;
  int32_t SetPixel(int32_t x, int32_t y, int32_t on) override;
  int32_t SetPixelEx(const Fundal::T_IPOINT2D* point, int32_t on) override;
  int32_t GetPSW(int32_t x, int32_t y, uint16_t* out) override;
  int32_t GetPSWEx(int32_t x, int32_t y, uint16_t* out) override;
  int32_t AllocChain(ITarvelChain** out) override;
  int32_t AcquireChainAt(int32_t x, int32_t y, const Fundal::T_IRECT2D* rect, ITarvelChain* chain) override;
  int32_t AllocChainDB(ITarvelChainDB** out) override;
  int32_t AcquireChainsByROI(const Fundal::T_IRECT2D* rect, ITarvelChainDB* db) override;
  int32_t CancelOrDrawChain(ITarvelChain* chain, uint32_t flags) override;

private:
  bool HasDIB() const { return dib_ != nullptr; }
  // kFailed without a DIB, kInvalidArg outside the image, else kOk.
  int32_t CheckPixel(int32_t x, int32_t y) const;
  // Unlocks the DIB (freeing it when owned and `freeOwned`) and empties the image.
  void LetGo(bool freeOwned);
  void Paint(const Fundal::T_IPOINT2D& start, const std::vector<uint8_t>& steps, bool foreground);

  Win32::HGLOBAL dib_ = nullptr;
  uint32_t owned_ = 0;
  bool bkIsZero_ = false;
  TBWBits bits_;
};

} // namespace Tarvel3
