/*
 * Moves single fields between a record's bytes and the caller's variables, in the direction fixed
 * when Loading, Storing or Measuring builds the record. Each accessor first asks Field for an
 * address and returns at once on null, so one description runs unchanged over short, full and
 * measuring records. A field's place depends on its own offset alone, so fields may be visited in
 * any order.
 */
#include "Bookal/TFBKRecord.h"

#include "Fundal/Extended80.h"
#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace Bookal {

TFBKRecord TFBKRecord::Loading(const uint8_t* bytes, TFBKExtent extent) {
  // Loading never writes through the pointer.
  return TFBKRecord(TMode::kLoad, const_cast<uint8_t*>(bytes), extent);
}

TFBKRecord TFBKRecord::Storing(uint8_t* bytes, TFBKExtent extent) { return TFBKRecord(TMode::kStore, bytes, extent); }

TFBKRecord TFBKRecord::Measuring() { return TFBKRecord(TMode::kMeasure, nullptr, TFBKExtent{0, 0}); }

uint8_t* TFBKRecord::Field(uint32_t offset, uint32_t width) {
  if (mode_ == TMode::kMeasure) return nullptr;
  // For the extent [4, 20), a 4-byte field at 0 ends at 4 and is skipped, as is one at 20; one at
  // 4 maps to the first stored byte.
  if (offset + width <= extent_.origin || offset >= extent_.end) return nullptr;
  ORTIVEX_ASSERT(offset >= extent_.origin && offset + width <= extent_.end);
  return bytes_ + (offset - extent_.origin);
}

void TFBKRecord::Constant8(uint32_t offset, uint8_t value) {
  if (IsStoring()) U8(offset, value);
}

void TFBKRecord::Constant16(uint32_t offset, uint16_t value) {
  if (IsStoring()) U16(offset, value);
}

void TFBKRecord::ConstantReal(uint32_t offset, double value) {
  if (IsStoring()) Real(offset, value);
}

void TFBKRecord::Real(uint32_t offset, double& value) {
  uint8_t* at = Field(offset, Fundal::kExtended80Bytes);
  if (at == nullptr) return;
  if (IsLoading()) {
    value = Fundal::GetExtended80LE(at);
  } else {
    Fundal::PutExtended80LE(at, value);
  }
}

void TFBKRecord::CountedString(uint32_t offset, uint32_t fieldSize, char* text, uint32_t room, uint32_t maxChars) {
  ORTIVEX_ASSERT(fieldSize >= 1 && room >= 1);
  uint8_t* at = Field(offset, fieldSize);
  if (at == nullptr) return;
  if (IsLoading()) {
    // A length byte of 200 in a 16-byte field with room 12 gives min(200, 15, 11) = 11.
    const uint32_t length = std::min({uint32_t{at[0]}, fieldSize - 1, room - 1});
    std::memcpy(text, at + 1, length);
    text[length] = '\0';
  } else {
    const uint32_t length = std::min<uint32_t>({static_cast<uint32_t>(strnlen(text, room)), maxChars, fieldSize - 1});
    std::memset(at, 0, fieldSize);
    at[0] = static_cast<uint8_t>(length);
    std::memcpy(at + 1, text, length);
  }
}

void TFBKRecord::ZeroTerminated(uint32_t offset, uint32_t fieldSize, char* text, uint32_t room) {
  ORTIVEX_ASSERT(fieldSize >= 1 && room >= 1);
  uint8_t* at = Field(offset, fieldSize);
  if (at == nullptr) return;
  if (IsLoading()) {
    // A stored text may fill its field with no zero, so the search is bounded by the field, not by
    // a terminator.
    const size_t limit = std::min(fieldSize, room - 1);
    const size_t length = strnlen(reinterpret_cast<const char*>(at), limit);
    std::memcpy(text, at, length);
    text[length] = '\0';
  } else {
    // Keeping one byte back means the cleared field still ends in a zero after the longest text.
    const size_t length = std::min<size_t>(strnlen(text, room), fieldSize - 1);
    std::memset(at, 0, fieldSize);
    std::memcpy(at, text, length);
  }
}

void TFBKRecord::Bytes(uint32_t offset, uint32_t n, void* data) {
  uint8_t* at = Field(offset, n);
  if (at == nullptr) return;
  if (IsLoading()) {
    std::memcpy(data, at, n);
  } else {
    std::memcpy(at, data, n);
  }
}

} // namespace Bookal
