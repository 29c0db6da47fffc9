#include "Metavue/TExifTiffReader.h"

#include "Contara/ITaggedValSetValues.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Metavue/IExifInfoSetImp.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstring>

namespace Metavue {

using Fundal::BadData;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

constexpr uint16_t kExifIfdPointer = 0x8769;
constexpr uint16_t kGpsIfdPointer = 0x8825;
constexpr uint16_t kInteropIfdPointer = 0xA005;
// TIFF field types.
constexpr uint16_t kTypeByte = 1;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeRational = 5;
constexpr uint16_t kTypeUndefined = 7;
constexpr uint16_t kTypeSLong = 9;
constexpr uint16_t kTypeSRational = 10;
constexpr uint32_t kEntryBytes = 12;

// How a TIFF field type is held in the set; elementBytes 0 marks a type the set cannot hold.
struct TFieldType {
  uint32_t elementBytes; // in the file
  uint32_t valueType;    // Contara::kTaggedVal...
};

TFieldType FieldType(uint16_t type) {
  using namespace Contara;
  switch (type) {
  case kTypeByte: return {1, kTaggedValUInt};
  case kTypeAscii: return {1, kTaggedValString};
  case kTypeShort: return {2, kTaggedValUInt};
  case kTypeLong: return {4, kTaggedValUInt};
  case kTypeRational: return {8, kTaggedValFloat};
  case kTypeUndefined: return {1, kTaggedValBinary};
  case kTypeSLong: return {4, kTaggedValSInt};
  case kTypeSRational: return {8, kTaggedValFloat};
  default: return {0, 0};
  }
}

// A rational as a double; a zero denominator (0/0 in unused GPS tags) gives 0.0.
template <class T>
double Ratio(T numerator, T denominator) {
  return denominator == 0 ? 0.0 : static_cast<double>(numerator) / static_cast<double>(denominator);
}

} // namespace

// -- Budget --------------------------------------------------------------------------

bool TExifResultBudget::Charge(uint64_t bytes) {
  if (bytes > kExifMaxResultBytes - used_) return false;
  used_ += bytes;
  return true;
}

// -- Reader --------------------------------------------------------------------------

TExifTiffReader::TExifTiffReader(const uint8_t* tiff, uint32_t size, TExifResultBudget& budget)
    : tiff_(tiff), size_(size), budget_(budget) {
  ORTIVEX_ASSERT(size <= kExifMaxTiffBytes);
}

uint16_t TExifTiffReader::U16(uint32_t pos) const {
  const uint8_t* p = tiff_ + pos;
  return static_cast<uint16_t>(bigEndian_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

uint32_t TExifTiffReader::U32(uint32_t pos) const {
  const uint32_t a = U16(pos), b = U16(pos + 2);
  return bigEndian_ ? a << 16 | b : b << 16 | a;
}

int32_t TExifTiffReader::Read(IExifInfoSet* mainSet) {
  if (!Has(0, 8)) return BadData();
  if (tiff_[0] == 'M' && tiff_[1] == 'M') bigEndian_ = true;
  else if (tiff_[0] == 'I' && tiff_[1] == 'I') bigEndian_ = false;
  else return BadData();
  if (U16(2) < 42 || U32(4) < 8) return BadData();
  const int32_t code = mainSet->SetSetID(kExifMainSetID);
  if (code != kOk) return code;
  // TIFF keeps IFDs on word boundaries of the block; an odd offset is taken up to the next word.
  for (uint64_t pos = U32(4);;) {
    pos += pos & 1;
    if (pos >= size_) return BadData();
    uint32_t end = 0;
    const int32_t ifd = ReadIfd(TIfdKind::kMain, static_cast<uint32_t>(pos), mainSet, &end);
    if (ifd != kOk) return ifd;
    if (!Has(end, 4)) return BadData();
    pos = U32(end);
    if (pos == 0) return kOk;
  }
}

int32_t TExifTiffReader::ReadIfd(TIfdKind kind, uint32_t pos, IExifInfoSet* set, uint32_t* end) {
  // Every IFD is read at most once: a chain or pointer back to an IFD already read would loop, and
  // pointers of many entries to one IFD would multiply what is stored.
  if (!Has(pos, 2) || visitedIfds_[pos]) return BadData();
  visitedIfds_[pos] = true;
  const uint32_t count = U16(pos);
  const uint32_t first = pos + 2;
  if (!Has(first, uint64_t{count} * kEntryBytes)) return BadData();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = first + i * kEntryBytes;
    const TEntry entry{U16(at), U16(at + 2), U32(at + 4), at + 8};
    uint32_t setId = 0;
    TIfdKind subKind = kind;
    const int32_t code = IsPointer(kind, entry.tag, &setId, &subKind) ? ReadSubIfd(entry, setId, subKind, set)
                                                                       : StoreEntry(entry, set);
    if (code != kOk) return code;
  }
  *end = first + count * kEntryBytes;
  return kOk;
}

bool TExifTiffReader::IsPointer(TIfdKind kind, uint16_t tag, uint32_t* setId, TIfdKind* subKind) {
  if (kind == TIfdKind::kMain && tag == kExifIfdPointer) {
    *setId = kExifIfdSetID;
    *subKind = TIfdKind::kExif;
  } else if (kind == TIfdKind::kMain && tag == kGpsIfdPointer) {
    *setId = kExifGpsSetID;
    *subKind = TIfdKind::kGps;
  } else if (kind == TIfdKind::kExif && tag == kInteropIfdPointer) {
    *setId = kExifInteropSetID;
    *subKind = TIfdKind::kInterop;
  } else {
    return false;
  }
  return true;
}

int32_t TExifTiffReader::ReadSubIfd(const TEntry& entry, uint32_t setId, TIfdKind subKind, IExifInfoSet* parent) {
  if (entry.type != kTypeLong) return BadData();
  if (!budget_.Charge(sizeof(IExifInfoSetImp))) return BadData();
  Toolra::TMakeAllocSafe guard;
  // The parent takes its own reference; this hold ends with the scope.
  Fundal::TOwnedPtr<IExifInfoSetImp> sub(Toolra::NewNoThrow<IExifInfoSetImp>());
  if (sub == nullptr) return kOutOfMemory;
  int32_t code = sub->SetSetID(setId);
  if (code == kOk) code = parent->AddSubSet(sub.get(), nullptr);
  uint32_t end = 0;
  if (code == kOk) code = ReadIfd(subKind, U32(entry.valueField), sub.get(), &end);
  return code;
}

int32_t TExifTiffReader::StoreEntry(const TEntry& entry, IExifInfoSet* set) {
  const TFieldType field = FieldType(entry.type);
  if (field.elementBytes == 0 || entry.count == 0) return BadData();
  // In 64 bits: a 12-byte entry may claim 2^32 elements of 8 bytes.
  const uint64_t bytes = uint64_t{entry.count} * field.elementBytes;
  const uint32_t at = bytes <= 4 ? entry.valueField : U32(entry.valueField);
  if (!Has(at, bytes)) return BadData();
  // A text the file left unterminated gets a terminator, so that readers of the set stop in it.
  const bool terminate = entry.type == kTypeAscii && tiff_[at + entry.count - 1] != 0;
  const uint32_t storedCount = entry.count + (terminate ? 1 : 0);
  if (!budget_.Charge(sizeof(Contara::TaggedValSetValue) + uint64_t{storedCount} * Contara::TaggedValElementSize(field.valueType))) {
    return BadData();
  }

  Contara::TaggedValSetValue* value = nullptr;
  int32_t code = set->AllocValue(field.valueType, storedCount, &value);
  if (code != kOk) return code;
  value->tag = entry.tag;
  Decode(entry.type, at, entry.count, const_cast<void*>(Contara::TaggedValueElements(*value)));
  code = set->AddValue(value, nullptr);
  set->FreeValue(value);
  return code;
}

void TExifTiffReader::Decode(uint16_t type, uint32_t at, uint32_t count, void* elements) const {
  if (type == kTypeAscii || type == kTypeUndefined) {
    std::memcpy(elements, tiff_ + at, count);
    return;
  }
  auto* uints = static_cast<uint32_t*>(elements);
  auto* doubles = static_cast<double*>(elements);
  for (uint32_t i = 0; i < count; ++i) {
    switch (type) {
    case kTypeByte: uints[i] = tiff_[at + i]; break;
    case kTypeShort: uints[i] = U16(at + 2 * i); break;
    case kTypeLong:
    case kTypeSLong: uints[i] = U32(at + 4 * i); break; // an SLONG keeps its bits as a signed element
    case kTypeRational: doubles[i] = Ratio(U32(at + 8 * i), U32(at + 8 * i + 4)); break;
    default: // SRATIONAL
      doubles[i] = Ratio(static_cast<int32_t>(U32(at + 8 * i)), static_cast<int32_t>(U32(at + 8 * i + 4)));
      break;
    }
  }
}

} // namespace Metavue
