// A one-bit image over arbitrary DIB bytes, run through the whole kernel: thinning, tracing over a
// rectangle taken from the header's resolution fields, the chain tree with joins and closing, and the
// circle fit of every chain. Whatever the bytes, a DIB the image takes must trace into chains that
// follow its foreground and, with the pixels left behind, make up exactly that foreground.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Tarvel3/ITarvelBWImageImp.h"
#include "Tarvel3/ITarvelChainDBImp.h"
#include "Tarvel3/ITarvelChainImp.h"
#include "Tarvel3/ITarvelChainTreeImp.h"
#include "Tarvel3/ITarvelThinnerImp.h"
#include "Tarvel3/Tarvel3CircleFit.h"
#include "Tarvel3/Tarvel3Steps.h"
#include "Win32/GlobalMemory.h"
#include "Win32/WinGdi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace OrtivexFuzz {

namespace {

using namespace Tarvel3;
using Fundal::T_IPOINT2D;

struct TPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> on;
  uint8_t& At(const T_IPOINT2D& p) { return on[static_cast<size_t>(p.y) * static_cast<size_t>(width) + static_cast<size_t>(p.x)]; }
};

TPixels Snapshot(ITarvelBWImage& image) {
  TPixels pixels;
  image.GetWidth(&pixels.width);
  image.GetHeight(&pixels.height);
  pixels.on.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
  for (int32_t y = 0; y < pixels.height; ++y) {
    for (int32_t x = 0; x < pixels.width; ++x) pixels.At({x, y}) = image.GetPixel(x, y) == Fundal::kOk;
  }
  return pixels;
}

// The tracing rectangle: from the resolution fields, so the fuzzer can move it.
Fundal::T_IRECT2D RectOf(const uint8_t* data, size_t size) {
  Win32::BITMAPINFOHEADER header{};
  std::memcpy(&header, data, std::min(size, sizeof header));
  const int32_t a = header.biXPelsPerMeter;
  const int32_t b = header.biYPelsPerMeter;
  return {static_cast<int16_t>(a & 0xFFFF), static_cast<int16_t>(b & 0xFFFF), static_cast<int16_t>(a >> 16),
          static_cast<int16_t>(b >> 16)};
}

} // namespace

int BWImage(const uint8_t* data, size_t size) {
  Win32::HGLOBAL dib = Win32::GlobalAlloc(Win32::GMEM_MOVEABLE, size);
  if (dib == nullptr) return 0;
  std::memcpy(Win32::GlobalLock(dib), data, size);
  Win32::GlobalUnlock(dib);
  Fundal::TOwnedPtr<ITarvelBWImageImp> image(new ITarvelBWImageImp());
  const int32_t taken = image->SetHDIB(dib, /*owned=*/1);
  if (taken != Fundal::kOk) {
    ORTIVEX_ASSERT(taken == Fundal::kInvalidArg);
    Win32::GlobalFree(dib);
    return 0;
  }

  // Thinning only when the header's clrImportant field says so, so tracing also sees thick strokes.
  Win32::BITMAPINFOHEADER header{};
  std::memcpy(&header, data, sizeof header);
  if ((header.biClrImportant & 1) != 0) {
    Fundal::TOwnedPtr<ITarvelThinnerImp> thinner(new ITarvelThinnerImp());
    thinner->SetBitmap(image.get());
    ORTIVEX_ASSERT(thinner->Execute(kThinnerFourPass, nullptr, nullptr) == Fundal::kOk);
  }

  TPixels before = Snapshot(*image);
  const Fundal::T_IRECT2D rect = RectOf(data, size);
  const bool whole = (header.biClrImportant & 2) != 0;
  Fundal::TOwnedPtr<ITarvelChainDBImp> db(new ITarvelChainDBImp());
  ORTIVEX_ASSERT(image->AcquireChainsByROI(whole ? nullptr : &rect, db.get()) == Fundal::kOk);

  // Every chain pixel was foreground; chain pixels and the pixels left make up the foreground.
  TPixels after = Snapshot(*image);
  uint32_t count = 0;
  db->GetChainCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    ITarvelChain* chain = nullptr;
    db->GetChain(i, &chain);
    Fundal::TOwnedPtr<ITarvelChain> held(chain);
    T_IPOINT2D p{};
    chain->GetStartPt(&p);
    uint32_t steps = 0;
    chain->GetStepCount(&steps);
    ORTIVEX_ASSERT(steps > 0);
    for (uint32_t k = 0;; ++k) {
      ORTIVEX_ASSERT(p.x >= 0 && p.y >= 0 && p.x < before.width && p.y < before.height && before.At(p) != 0);
      after.At(p) = 1;
      if (k == steps) break;
      chain->ApplyRelStep(k, &p);
    }
  }
  ORTIVEX_ASSERT(after.on == before.on);

  Fundal::TOwnedPtr<ITarvelChainTreeImp> tree(new ITarvelChainTreeImp());
  ORTIVEX_ASSERT(tree->BuildFromChainDB(db.get()) == Fundal::kOk);
  ORTIVEX_ASSERT(tree->JoinSplittedChains(1 + header.biPlanes % 5) == Fundal::kOk);
  ORTIVEX_ASSERT(tree->AutoCloseChains(1 + header.biPlanes % 7) == Fundal::kOk);
  ORTIVEX_ASSERT(tree->EnumChains(
                     [](ITarvelChain* chain, void*) -> int32_t {
                       Tarvel3CircleParms circle{};
                       Tarvel3CircleFitInfo info{};
                       Tarvel3FitChain2Circle(chain, &circle, &info);
                       return 1;
                     },
                     nullptr) == Fundal::kOk);
  return 0;
}

} // namespace OrtivexFuzz
