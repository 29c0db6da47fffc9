// One colour held in an encoding of its choice (the codes of ColorModels.h) and handed out in any other,
// converting on demand and caching each conversion until the colour changes. A new object is RGB black.
// Every Set replaces the whole colour, keeping the current encoding: SetAlpha leaves black with that
// alpha (or plain black in an encoding without alpha); SetRGB on an RGBA colour leaves alpha 0.
// Palette indexes are not converted: SetPalIdx leaves the colour as it is, GetPalIdx answers the
// palette byte of its cache (0 unless a derived class fills it), SetEncoding(8) only relabels.
#pragma once

#include <cstdint>

#include "Toolra/ColorModels.h"
#include "Vcl/Graphics.h"

namespace Toolra {

class TEncodedColor {
public:
  TEncodedColor() = default;
  virtual ~TEncodedColor() = default;
  // Clears the cached conversions; called after every change, and the hook for a derived class.
  virtual void Changed();

  // Converts the colour into `code` when that differs from the current encoding.
  void SetEncoding(uint8_t code);

  TColorAlpha GetAlpha();
  void SetAlpha(const TColorAlpha& color);
  TColorRGB GetRGB();
  void SetRGB(const TColorRGB& color);
  TColorRGBA GetRGBA();
  void SetRGBA(const TColorRGBA& color);
  TColorYUV GetYUV();
  void SetYUV(const TColorYUV& color);
  TColorYUVA GetYUVA();
  void SetYUVA(const TColorYUVA& color);
  TColorHSL GetHSL();
  void SetHSL(const TColorHSL& color);
  TColorHSLA GetHSLA();
  void SetHSLA(const TColorHSLA& color);
  uint8_t GetPalIdx();
  void SetPalIdx(uint8_t index);

  // red + green * 256 + blue * 65536.
  uint32_t GetWinColor();
  // Bits 0-7 red, 8-15 green, 16-23 blue; the top byte is ignored.
  void SetWinColor(uint32_t colorRef);
  uint32_t GetVCLColor();
  // System colour values resolve to their RGB first.
  void SetVCLColor(Vcl::TColor color);

  // Scale the HSL lightness to (100 - percent)% or (100 + percent)% (at most 240); percentages outside
  // 1-100 change nothing. Alpha is lost on the way through HSL.
  void MakeDarker(int32_t percent);
  void MakeLighter(int32_t percent);

private:
  const TAnyColor& Converted(uint8_t code);
  void Set(const TAnyColor& value);
  void SetLightness(double lightness, TColorHSL hsl);

  TAnyColor color_{kEncRGB, {0, 0, 0, 0}};
  // Indexed by code - 1: alpha, RGB, RGBA, YUV, YUVA, HSL, HSLA, palette index.
  TAnyColor cache_[8]{};
  uint32_t cacheValid_[8]{};
};

} // namespace Toolra
