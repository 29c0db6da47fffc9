/*
 * Holds one DIB locked and works on its pixels through bits_, a view usable only while that lock
 * lasts, so dib_, owned_ and bits_ change together. A TChainTracer follows a line and yields a
 * start point and steps, which go into a chain; Paint replays such steps to erase or draw the
 * pixels. The region scan joins both, erasing each line once the database has taken it, so later
 * pixels are judged on the changed image. Allocation failures while tracing or painting are caught
 * and answered as result codes.
 */
#include "Tarvel3/ITarvelBWImageImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Tarvel3/ITarvelChainDBImp.h"
#include "Tarvel3/ITarvelChainImp.h"
#include "Tarvel3/TChainTracer.h"
#include "Tarvel3/TDigitalLine.h"

#include <bit>
#include <new>

namespace Tarvel3 {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;

namespace {

// The mask drops the centre bit, so the count runs from 0 to 8: a foreground pixel with neighbours
// north and east has the word 0x302, masked to 0x102, which counts 2.
int NeighbourCount(const TBWBits& bits, const T_IPOINT2D& p) {
  return std::popcount(static_cast<uint32_t>(bits.Word(p.x, p.y) & kPswNeighbours));
}

// Hands a traced chain to any chain implementation.
int32_t Store(ITarvelChain* chain, const TChainTracer& tracer) {
  // The own implementation takes all steps in one assignment; another one is filled step by step
  // through the interface.
  if (auto* own = dynamic_cast<ITarvelChainImp*>(chain)) {
    own->Assign(tracer.Start(), tracer.Steps());
    return kOk;
  }
  chain->SetStartPt(&tracer.Start());
  for (const uint8_t step : tracer.Steps()) {
    if (const int32_t code = chain->AddStep(step); code != kOk) {
      // A refused step empties the chain, so the caller does not get part of a line.
      chain->Clear();
      return code;
    }
  }
  return kOk;
}

} // namespace

ITarvelBWImageImp::ITarvelBWImageImp() = default;

ITarvelBWImageImp::~ITarvelBWImageImp() { LetGo(/*freeOwned=*/true); }

// -- The DIB ------------------------------------------------------------------------------

void ITarvelBWImageImp::LetGo(bool freeOwned) {
  if (dib_ == nullptr) return;
  // The lock goes before the block may be freed, and bits_ is reset below so that no view of the
  // block remains. bkIsZero_ keeps its value.
  Win32::GlobalUnlock(dib_);
  if (owned_ != 0 && freeOwned) Win32::GlobalFree(dib_);
  dib_ = nullptr;
  owned_ = 0;
  bits_ = TBWBits();
}

int32_t ITarvelBWImageImp::GetHDIB(Win32::HGLOBAL* out) {
  if (out == nullptr) return kInvalidArg;
  *out = dib_;
  return kOk;
}

int32_t ITarvelBWImageImp::SetHDIB(Win32::HGLOBAL dib, uint32_t owned) {
  LetGo(/*freeOwned=*/dib != dib_); // the block held now may come in again: it is taken anew, not freed
  if (dib == nullptr) return kOk;
  auto* block = static_cast<uint8_t*>(Win32::GlobalLock(dib));
  if (block == nullptr) return kFailed;
  // The members are set only after this check, so a refused block leaves the image empty, as LetGo
  // left it, and is unlocked but not freed, even if this image owned it until now.
  if (const int32_t code = TBWBits::CheckDIB(block, Win32::GlobalSize(dib)); code != kOk) {
    Win32::GlobalUnlock(dib);
    return code;
  }
  dib_ = dib;
  owned_ = owned;
  // Replaces whatever SetBkIsZero set earlier, so a caller who wants another flag must set it
  // after SetHDIB.
  bkIsZero_ = TBWBits::BackgroundIsZero(block);
  bits_ = TBWBits(block, bkIsZero_);
  return kOk;
}

int32_t ITarvelBWImageImp::GetWidth(int32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = bits_.Width();
  return HasDIB() ? kOk : kFailed;
}

int32_t ITarvelBWImageImp::GetHeight(int32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = bits_.Height();
  return HasDIB() ? kOk : kFailed;
}

int32_t ITarvelBWImageImp::GetBkIsZero() { return bkIsZero_ ? kOk : kNo; }

int32_t ITarvelBWImageImp::SetBkIsZero(int32_t flag) {
  bkIsZero_ = flag != 0;
  // The view has its own copy of the flag, so both must change. No bits of the DIB are touched:
  // foreground and background simply swap roles.
  bits_.SetForegroundIsOne(bkIsZero_);
  return kOk;
}

// -- Pixels -------------------------------------------------------------------------------

int32_t ITarvelBWImageImp::CheckPixel(int32_t x, int32_t y) const {
  // Tested first, so without a DIB the answer is kFailed whatever the coordinates.
  if (!HasDIB()) return kFailed;
  return bits_.Contains(x, y) ? kOk : kInvalidArg;
}

int32_t ITarvelBWImageImp::GetPixel(int32_t x, int32_t y) {
  if (const int32_t code = CheckPixel(x, y); code != kOk) return code;
  return bits_.IsForeground(x, y) ? kOk : kNo;
}

int32_t ITarvelBWImageImp::GetPixelEx(const T_IPOINT2D* point) {
  return point != nullptr ? GetPixel(point->x, point->y) : kInvalidArg;
}

int32_t ITarvelBWImageImp::SetPixel(int32_t x, int32_t y, int32_t on) {
  if (const int32_t code = CheckPixel(x, y); code != kOk) return code;
  bits_.Set(x, y, on != 0);
  return kOk;
}

int32_t ITarvelBWImageImp::SetPixelEx(const T_IPOINT2D* point, int32_t on) {
  return point != nullptr ? SetPixel(point->x, point->y, on) : kInvalidArg;
}

int32_t ITarvelBWImageImp::GetPSW(int32_t x, int32_t y, uint16_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = 0;
  if (!HasDIB()) return kFailed;
  // CheckPixel is not used, as it would answer kInvalidArg for a position outside the image, where
  // this method promises 0 with kOk.
  if (bits_.Contains(x, y) && bits_.IsForeground(x, y)) *out = bits_.Word(x, y);
  return kOk;
}

int32_t ITarvelBWImageImp::GetPSWEx(int32_t x, int32_t y, uint16_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = 0;
  if (const int32_t code = CheckPixel(x, y); code != kOk) return code;
  *out = bits_.Word(x, y);
  return kOk;
}

// -- Chains -------------------------------------------------------------------------------

int32_t ITarvelBWImageImp::AllocChain(ITarvelChain** out) {
  if (out == nullptr) return kInvalidArg;
  *out = ITarvelChainImp::New();
  return *out != nullptr ? kOk : kOutOfMemory;
}

int32_t ITarvelBWImageImp::AcquireChainAt(int32_t x, int32_t y, const Fundal::T_IRECT2D* rect,
                                          ITarvelChain* chain) {
  if (chain == nullptr) return kInvalidArg;
  // Cleared before any test that can fail, so after kNo or an error the chain does not still hold
  // an earlier line.
  chain->Clear();
  if (const int32_t code = CheckPixel(x, y); code != kOk) return code;
  try {
    TChainTracer tracer(bits_, TPixelRect::Clip(rect, bits_));
    if (!tracer.Trace(x, y)) return kNo;
    return Store(chain, tracer);
  } catch (const std::bad_alloc&) {
    chain->Clear();
    return kOutOfMemory;
  }
}

int32_t ITarvelBWImageImp::AllocChainDB(ITarvelChainDB** out) {
  if (out == nullptr) return kInvalidArg;
  *out = ITarvelChainDBImp::New();
  return *out != nullptr ? kOk : kOutOfMemory;
}

int32_t ITarvelBWImageImp::AcquireChainsByROI(const Fundal::T_IRECT2D* rect, ITarvelChainDB* db) {
  if (db == nullptr) return kInvalidArg;
  if (!HasDIB()) return kFailed;
  const TPixelRect clip = TPixelRect::Clip(rect, bits_);
  try {
    TChainTracer tracer(bits_, clip);
    for (int32_t y = clip.yMin; y <= clip.yMax; ++y) {
      for (int32_t x = clip.xMin; x <= clip.xMax; ++x) {
        // Skips a whole byte only when its eight pixels lie inside the rectangle. With xMax 20, x
        // = 8 tests byte 1 and, if it is empty, moves to 15, and the loop goes on at 16. With xMax
        // 14 the pixels are tested singly.
        if ((x & 7) == 0 && x + 7 <= clip.xMax && bits_.ForegroundByte(y, x >> 3) == 0) {
          x += 7; // eight background pixels
          continue;
        }
        // The cheap pixel test comes before the trace, and a trace without steps is not stored.
        if (!bits_.IsForeground(x, y) || !tracer.Trace(x, y) || tracer.Steps().empty()) continue;
        // Lets go of this function's hold at the end of each pass and on the early returns.
        Fundal::TOwnedPtr<ITarvelChainImp> chain(ITarvelChainImp::New());
        if (chain == nullptr) return kOutOfMemory;
        chain->Assign(tracer.Start(), tracer.Steps());
        // Added before it is erased, so a chain that cannot be kept stays in the image.
        if (const int32_t code = db->AddChain(chain.get()); code != kOk) return code;
        // Once erased, these pixels cannot start the same line again further on in the scan.
        Paint(tracer.Start(), tracer.Steps(), /*foreground=*/false);
      }
    }
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

int32_t ITarvelBWImageImp::CancelOrDrawChain(ITarvelChain* chain, uint32_t flags) {
  if (chain == nullptr) return kInvalidArg;
  if (!HasDIB()) return kFailed;
  try {
    std::vector<uint8_t> scratch;
    // steps may point into scratch, so scratch has to live until Paint is done.
    const std::vector<uint8_t>* steps = ITarvelChainImp::StepsOf(chain, scratch);
    if (steps == nullptr) return kInvalidArg;
    T_IPOINT2D start{};
    chain->GetStartPt(&start);
    Paint(start, *steps, (flags & kChainErase) == 0);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

// The neighbour counts are taken as the painting goes: a junction end keeps its pixel only while it
// still joins three or more others.
void ITarvelBWImageImp::Paint(const T_IPOINT2D& start, const std::vector<uint8_t>& steps, bool foreground) {
  T_IPOINT2D p = start;
  // The start is judged before the chain's own pixels change, the last pixel after. Erasing a line
  // of several steps between two junctions of three arms therefore keeps the first, with count 3,
  // and clears the last, whose count has dropped to 2.
  if (bits_.Contains(p.x, p.y) && NeighbourCount(bits_, p) < 3) bits_.Set(p.x, p.y, foreground);
  for (size_t i = 0; i < steps.size(); ++i) {
    p = Moved(p, steps[i]);
    // p has already moved, so a chain that leaves the image is followed outside and painted again
    // where it returns.
    if (!bits_.Contains(p.x, p.y)) continue;
    // Only the last step is held back by its neighbours; the pixels between the ends change
    // whatever their count.
    if (i + 1 == steps.size() && NeighbourCount(bits_, p) >= 3) continue;
    bits_.Set(p.x, p.y, foreground);
  }
}

} // namespace Tarvel3
