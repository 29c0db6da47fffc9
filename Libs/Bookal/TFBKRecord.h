// One record or section of an FBK file described field by field, in either direction. A describing
// function names every field once, at its offset in the record's full layout, and the same function
// loads the bytes into a decoded form or stores the decoded form into bytes; so the saver writes exactly
// the layout the loader reads.
//
// The bytes hold the record's offsets [origin, origin + size). A field entirely outside them is skipped
// (older, shorter forms of a record): loading keeps the value the field had, storing writes nothing.
// A measuring record holds no bytes and skips every field; it only runs a description for its extent.
// Integers are little-endian; reals are 10-byte extended reals; texts are counted or zero-terminated.
#pragma once

#include "Fundal/LittleEndian.h"

#include <cstdint>
#include <type_traits>

namespace Bookal {

// Offsets [origin, end) of a record's full layout that one version stores.
struct TFBKExtent {
  uint32_t origin;
  uint32_t end;
  uint32_t Size() const { return end - origin; }
};

class TFBKRecord {
public:
  static TFBKRecord Loading(const uint8_t* bytes, TFBKExtent extent);
  static TFBKRecord Storing(uint8_t* bytes, TFBKExtent extent);
  static TFBKRecord Measuring();

  bool IsLoading() const { return mode_ == TMode::kLoad; }
  bool IsStoring() const { return mode_ == TMode::kStore; }

  // An integer stored in sizeof(Stored) bytes and held as T (sign-extended or cut to the stored width).
  template <class Stored, class T>
  requires std::is_integral_v<Stored> && std::is_integral_v<T>
  void Int(uint32_t offset, T& value) {
    uint8_t* at = Field(offset, sizeof(Stored));
    if (at == nullptr) return;
    if (IsLoading()) {
      value = static_cast<T>(Fundal::GetLE<Stored>(at));
    } else {
      Fundal::PutLE<Stored>(at, static_cast<Stored>(value));
    }
  }
  void U8(uint32_t offset, uint8_t& value) { Int<uint8_t>(offset, value); }
  void U16(uint32_t offset, uint16_t& value) { Int<uint16_t>(offset, value); }
  void I16(uint32_t offset, int16_t& value) { Int<int16_t>(offset, value); }
  void U32(uint32_t offset, uint32_t& value) { Int<uint32_t>(offset, value); }
  void I32(uint32_t offset, int32_t& value) { Int<int32_t>(offset, value); }
  // A value the writer puts and the reader ignores.
  void Constant8(uint32_t offset, uint8_t value);
  void Constant16(uint32_t offset, uint16_t value);
  void ConstantReal(uint32_t offset, double value);

  // A 10-byte extended real; one without a double (NaN, infinity, out of range) loads as 0.
  void Real(uint32_t offset, double& value);

  // A counted string of fieldSize bytes: length byte, characters, zeros. Loading takes at most
  // fieldSize - 1 and room - 1 characters and terminates them; storing writes at most maxChars (and
  // fieldSize - 1) characters of the zero-terminated `text` (room bytes at most).
  void CountedString(uint32_t offset, uint32_t fieldSize, char* text, uint32_t room, uint32_t maxChars);
  template <uint32_t Room>
  void CountedString(uint32_t offset, uint32_t fieldSize, char (&text)[Room]) {
    CountedString(offset, fieldSize, text, Room, fieldSize - 1);
  }
  // A zero-terminated text in fieldSize bytes; loading stops at the field's end and always terminates.
  void ZeroTerminated(uint32_t offset, uint32_t fieldSize, char* text, uint32_t room);
  template <uint32_t Room>
  void ZeroTerminated(uint32_t offset, uint32_t fieldSize, char (&text)[Room]) {
    ZeroTerminated(offset, fieldSize, text, Room);
  }
  // n bytes carried as they are.
  void Bytes(uint32_t offset, uint32_t n, void* data);

private:
  enum class TMode { kLoad, kStore, kMeasure };
  TFBKRecord(TMode mode, uint8_t* bytes, TFBKExtent extent) : mode_(mode), bytes_(bytes), extent_(extent) {}

  // The bytes of the field [offset, offset + width), or null when the field lies outside the stored
  // extent (or the record only measures). A field that straddles the extent's edge is a layout fault.
  uint8_t* Field(uint32_t offset, uint32_t width);

  TMode mode_;
  uint8_t* bytes_;
  TFBKExtent extent_;
};

} // namespace Bookal
