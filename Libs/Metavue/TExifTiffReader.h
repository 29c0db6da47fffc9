// Reads the TIFF structure of one Exif segment, held in memory, into an EXIF set: the header, the
// IFD chain from IFD0 and the Exif, GPS and Interoperability IFDs its pointer tags lead to.
//
// Offsets are relative to the TIFF header (the first byte of `tiff`) and must stay inside the
// segment; multi-byte numbers follow the header's byte order ("MM" big-endian, "II" little-endian).
#pragma once

#include <bitset>
#include <cstdint>

#include "Metavue/IExifInfoSet.h"

namespace Metavue {

// The most one extraction may store: the value records with their element arrays and the set
// objects, so that a small file whose entries all point at the same bytes cannot exhaust memory.
inline constexpr uint64_t kExifMaxResultBytes = uint64_t{64} << 20;

// The bytes an extraction has stored so far, against kExifMaxResultBytes.
class TExifResultBudget {
public:
  // Counts `bytes` and answers true, or answers false and counts nothing when they would pass the limit.
  bool Charge(uint64_t bytes);

private:
  uint64_t used_ = 0;
};

// The largest TIFF block an Exif segment can hold (its 16-bit length field less the identifier).
inline constexpr uint32_t kExifMaxTiffBytes = 0xFFFFu;

class TExifTiffReader {
public:
  // `tiff` holds `size` bytes (at most kExifMaxTiffBytes) from the TIFF header to the segment's end;
  // the reader keeps the pointer and charges what it stores to `budget`.
  TExifTiffReader(const uint8_t* tiff, uint32_t size, TExifResultBudget& budget);

  // Sets the identifier of mainSet to 0 and appends the entries of IFD0 and of every IFD chained
  // behind it; pointer entries become sub-sets instead of values. kFailed for a bad header, an IFD or
  // value outside the block, an IFD read a second time, a pointer that is not a LONG, a field type the
  // set cannot hold, a count of 0 or an exhausted budget; the set's own codes (kOutOfMemory) pass
  // through. On failure mainSet holds what was read before.
  int32_t Read(IExifInfoSet* mainSet);

private:
  enum class TIfdKind { kMain, kExif, kGps, kInterop };
  struct TEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t valueField; // block position of the 4-byte value field
  };

  // Reads the IFD at `pos` into `set`; *end gets the position behind its last entry.
  int32_t ReadIfd(TIfdKind kind, uint32_t pos, IExifInfoSet* set, uint32_t* end);
  // An entry of `kind` that leads to a sub-IFD: its sub-set identifier and kind; false for others.
  static bool IsPointer(TIfdKind kind, uint16_t tag, uint32_t* setId, TIfdKind* subKind);
  int32_t ReadSubIfd(const TEntry& entry, uint32_t setId, TIfdKind subKind, IExifInfoSet* parent);
  int32_t StoreEntry(const TEntry& entry, IExifInfoSet* set);
  // Writes `count` elements of TIFF type `type` found at `at` into the set's element array.
  void Decode(uint16_t type, uint32_t at, uint32_t count, void* elements) const;

  bool Has(uint64_t pos, uint64_t bytes) const { return pos <= size_ && bytes <= size_ - pos; }
  uint16_t U16(uint32_t pos) const;
  uint32_t U32(uint32_t pos) const;

  const uint8_t* tiff_;
  uint32_t size_;
  TExifResultBudget& budget_;
  bool bigEndian_ = false;
  std::bitset<kExifMaxTiffBytes> visitedIfds_;
};

} // namespace Metavue
