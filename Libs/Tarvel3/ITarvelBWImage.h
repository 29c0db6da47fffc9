// A one-bit image over a packed DIB, and the tracing of its foreground into chains.
//
// The DIB is a global memory block: a 40-byte BITMAPINFOHEADER, two 4-byte colour entries, then the
// bits (at block + 48), rows padded to 32 bits; a positive height stores the rows bottom-up, a
// negative one top-down. Pixel (x, y) has y growing downwards from the top row of the picture and is
// the bit 0x80 >> (x mod 8) of byte x / 8 of its row. The background flag says which bits are
// foreground: set (1) when 1 bits are, clear (0) when 0 bits are.
//
// Coordinates given to the pixel operations must lie inside the image; outside ones answer
// kInvalidArg and nothing is read or written. Every pixel and chain operation answers kFailed while no
// DIB is set. ITarvelBWImageImp is the implementation, made with `new` and freed through the base
// object model.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"
#include "Win32/GlobalMemory.h"

namespace Tarvel3 {

class ITarvelChain;
class ITarvelChainDB;

// The 3 x 3 neighbourhood word (PSW) of a pixel: a bit for each foreground pixel; y - 1 is the row above.
inline constexpr uint16_t kPswNorthEast = 0x001;
inline constexpr uint16_t kPswNorth = 0x002;
inline constexpr uint16_t kPswNorthWest = 0x004;
inline constexpr uint16_t kPswSouthEast = 0x010;
inline constexpr uint16_t kPswSouth = 0x020;
inline constexpr uint16_t kPswSouthWest = 0x040;
inline constexpr uint16_t kPswEast = 0x100;
inline constexpr uint16_t kPswCentre = 0x200;
inline constexpr uint16_t kPswWest = 0x400;
inline constexpr uint16_t kPswNeighbours = 0x577;

// CancelOrDrawChain: bit 0 set erases the chain (makes its pixels background), clear draws it.
inline constexpr uint32_t kChainErase = 0x01;

class ITarvelBWImage : public virtual Fundal::IStdInterface {
public:
  // -- The DIB -------------------------------------------------------------------------
  // The DIB handle, null when none. kInvalidArg for a null out.
  virtual int32_t GetHDIB(Win32::HGLOBAL* out) = 0;
  // Lets go of the current DIB (freeing it when it was given as owned, unless it is the one given
  // again) and takes the new one, locked
  // for as long as it is held; it is freed when let go if `owned` is not 0. The background flag
  // becomes 1 when the red of colour entry 0 is 255, else 0. A null handle leaves the image empty
  // (kOk). kInvalidArg, image left empty and the block left to the caller, for a header that is not
  // 1 bit per pixel, whose size field is below 40, whose width is below 1 or height 0, or whose rows
  // (48 + stride x |height| bytes) do not fit the block.
  virtual int32_t SetHDIB(Win32::HGLOBAL dib, uint32_t owned) = 0;
  // kInvalidArg for a null out; kFailed with 0 without a DIB.
  virtual int32_t GetWidth(int32_t* out) = 0;
  // The magnitude of the header's height. As GetWidth.
  virtual int32_t GetHeight(int32_t* out) = 0;
  // kOk (yes) when the background flag is set, kNo otherwise.
  virtual int32_t GetBkIsZero() = 0;
  // Sets the background flag to (flag != 0). kOk.
  virtual int32_t SetBkIsZero(int32_t flag) = 0;

  // -- Pixels ----------------------------------------------------------------------------
  // kOk for a foreground pixel, kNo for a background one.
  virtual int32_t GetPixel(int32_t x, int32_t y) = 0;
  // As GetPixel; kInvalidArg for a null point.
  virtual int32_t GetPixelEx(const Fundal::T_IPOINT2D* point) = 0;
  // Makes the pixel foreground (on not 0) or background. kOk.
  virtual int32_t SetPixel(int32_t x, int32_t y, int32_t on) = 0;
  virtual int32_t SetPixelEx(const Fundal::T_IPOINT2D* point, int32_t on) = 0;
  // The PSW of a foreground pixel, 0 for a background pixel or any position outside the image (kOk).
  // kInvalidArg for a null out.
  virtual int32_t GetPSW(int32_t x, int32_t y, uint16_t* out) = 0;
  // The neighbour bits whether or not the centre is foreground, plus kPswCentre when it is;
  // neighbours outside the image count as background. kInvalidArg for a null out (else *out is 0 on
  // failure).
  virtual int32_t GetPSWEx(int32_t x, int32_t y, uint16_t* out) = 0;

  // -- Chains ----------------------------------------------------------------------------
  // A new empty chain; the caller is its first holder. kInvalidArg for a null out, kOutOfMemory with
  // *out null.
  virtual int32_t AllocChain(ITarvelChain** out) = 0;
  // Clears the chain, then traces the line through (x, y) into it: from one end of the line (its free
  // end, a junction pixel with three or more neighbours, or for a ring the pixel before (x, y)) along
  // the line to its other end, without leaving `rect` (inclusive pixel bounds, normalised and clipped
  // to the image; null for the whole image). A ring gives a chain that ends where it starts. kNo when
  // (x, y) lies outside the rectangle or is not a chain pixel (background, isolated, or with more
  // than two foreground neighbours). kInvalidArg for a null chain or (x, y) outside the image;
  // kOutOfMemory when the steps cannot be stored.
  virtual int32_t AcquireChainAt(int32_t x, int32_t y, const Fundal::T_IRECT2D* rect, ITarvelChain* chain) = 0;
  // A new empty chain database; as AllocChain.
  virtual int32_t AllocChainDB(ITarvelChainDB** out) = 0;
  // Scans the rectangle (as AcquireChainAt's) row by row from the top, left to right, traces a chain
  // at every foreground pixel where one starts, adds it to the database and erases it from the image
  // as CancelOrDrawChain does. Isolated pixels and the junction ends that still have three or more
  // neighbours stay. kInvalidArg for a null database; kOutOfMemory ends the scan (the chains added so
  // far stay, each erased).
  virtual int32_t AcquireChainsByROI(const Fundal::T_IRECT2D* rect, ITarvelChainDB* db) = 0;
  // Erases (flags & kChainErase) or draws the chain's pixels: the start and each pixel a step reaches,
  // except that the start and the last pixel are changed only while they have fewer than three
  // foreground neighbours. Pixels outside the image are passed over. kInvalidArg for a null chain.
  virtual int32_t CancelOrDrawChain(ITarvelChain* chain, uint32_t flags) = 0;
};

} // namespace Tarvel3
