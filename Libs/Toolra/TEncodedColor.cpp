/*
 * Holds one colour in a current encoding and serves it in others through a small cache. A typed
 * setter wraps its record with Tagged and hands it to Set, which converts it into the current
 * encoding and calls Changed. A typed getter asks Converted, which fills the slot for that
 * encoding on first use, and copies the record out with Read. Code that alters color_ must call
 * Changed afterwards, or getters keep answering the old colour.
 */
#include "Toolra/TEncodedColor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Toolra {

namespace {

// Where a record sits in TAnyColor::bytes: forms without alpha start at the components.
template <class T> T Read(const TAnyColor& any) {
  T record;
  std::memcpy(&record, any.bytes + (sizeof record == 3 ? 1 : 0), sizeof record);
  return record;
}

// The inverse of Read: a 3-byte record lands in bytes 1 to 3 and byte 0 stays 0; other sizes start
// at byte 0.
template <class T> TAnyColor Tagged(uint8_t code, const T& record) {
  TAnyColor any{code, {0, 0, 0, 0}};
  std::memcpy(any.bytes + (sizeof record == 3 ? 1 : 0), &record, sizeof record);
  return any;
}

} // namespace

// Resets only the flags; the old bytes stay in cache_ until Converted clears and refills a slot.
void TEncodedColor::Changed() { std::fill(std::begin(cacheValid_), std::end(cacheValid_), 0u); }

void TEncodedColor::SetEncoding(uint8_t code) {
  if (code == color_.code) return;
  ConvertColor(color_, code, color_);
  Changed();
}

const TAnyColor& TEncodedColor::Converted(uint8_t code) {
  // Codes count from 1 and slots from 0, so the code must lie in 1 to 8 to stay inside the cache.
  const int slot = code - 1;
  if (!cacheValid_[slot]) {
    // Cleared first: a conversion from an encoding none knows writes nothing, and must not hand out
    // what an earlier colour left behind.
    cache_[slot] = TAnyColor{code, {0, 0, 0, 0}};
    ConvertColor(color_, code, cache_[slot]);
    cacheValid_[slot] = 1;
  }
  return cache_[slot];
}

void TEncodedColor::Set(const TAnyColor& value) {
  ConvertColor(value, color_.code, color_);
  Changed();
}

TColorAlpha TEncodedColor::GetAlpha() { return Read<TColorAlpha>(Converted(kEncAlpha)); }
void TEncodedColor::SetAlpha(const TColorAlpha& color) { Set(Tagged(kEncAlpha, color)); }
TColorRGB TEncodedColor::GetRGB() { return Read<TColorRGB>(Converted(kEncRGB)); }
void TEncodedColor::SetRGB(const TColorRGB& color) { Set(Tagged(kEncRGB, color)); }
TColorRGBA TEncodedColor::GetRGBA() { return Read<TColorRGBA>(Converted(kEncRGBA)); }
void TEncodedColor::SetRGBA(const TColorRGBA& color) { Set(Tagged(kEncRGBA, color)); }
TColorYUV TEncodedColor::GetYUV() { return Read<TColorYUV>(Converted(kEncYUV)); }
void TEncodedColor::SetYUV(const TColorYUV& color) { Set(Tagged(kEncYUV, color)); }
TColorYUVA TEncodedColor::GetYUVA() { return Read<TColorYUVA>(Converted(kEncYUVA)); }
void TEncodedColor::SetYUVA(const TColorYUVA& color) { Set(Tagged(kEncYUVA, color)); }
TColorHSL TEncodedColor::GetHSL() { return Read<TColorHSL>(Converted(kEncHSL)); }
void TEncodedColor::SetHSL(const TColorHSL& color) { Set(Tagged(kEncHSL, color)); }
TColorHSLA TEncodedColor::GetHSLA() { return Read<TColorHSLA>(Converted(kEncHSLA)); }
void TEncodedColor::SetHSLA(const TColorHSLA& color) { Set(Tagged(kEncHSLA, color)); }
uint8_t TEncodedColor::GetPalIdx() { return Converted(kEncPalIdx).bytes[0]; }
void TEncodedColor::SetPalIdx(uint8_t index) { Set(TAnyColor{kEncPalIdx, {index, 0, 0, 0}}); }

uint32_t TEncodedColor::GetWinColor() {
  const TColorRGB rgb = GetRGB();
  // Red 0x12, green 0x34 and blue 0x56 give 0x563412.
  return rgb.red | uint32_t{rgb.green} << 8 | uint32_t{rgb.blue} << 16;
}

void TEncodedColor::SetWinColor(uint32_t colorRef) {
  SetRGB({static_cast<uint8_t>(colorRef), static_cast<uint8_t>(colorRef >> 8),
          static_cast<uint8_t>(colorRef >> 16)});
}

uint32_t TEncodedColor::GetVCLColor() { return GetWinColor(); }
void TEncodedColor::SetVCLColor(Vcl::TColor color) { SetWinColor(Vcl::ColorToRGB(color)); }

void TEncodedColor::SetLightness(double lightness, TColorHSL hsl) {
  // The cast drops the fraction, then the cap applies: darkening 101 by 50 percent gives 50.5 and
  // stores 50; lightening 200 by 50 percent gives 300 and stores 240. Uncapped, 300 would wrap to
  // 44 in the byte.
  hsl.lightness = static_cast<uint8_t>(std::min(static_cast<int32_t>(lightness), 240));
  SetHSL(hsl);
}

void TEncodedColor::MakeDarker(int32_t percent) {
  if (percent < 1 || percent > 100) return;
  const TColorHSL hsl = GetHSL();
  SetLightness((100 - percent) * hsl.lightness * 0.01, hsl);
}

void TEncodedColor::MakeLighter(int32_t percent) {
  if (percent < 1 || percent > 100) return;
  const TColorHSL hsl = GetHSL();
  SetLightness((percent * 0.01 + 1) * hsl.lightness, hsl);
}

} // namespace Toolra
