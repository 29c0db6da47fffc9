// Colours as packed byte records in seven encodings, one conversion function for every ordered pair of
// encodings (source "2" target), and TAnyColor, which holds a colour in any encoding.
// RGB and YUV components span 0-255, HSL components 0-240. Records with alpha keep it first in memory.
// A target with alpha gets the source's alpha, or 0 when the source has none; an alpha-only source gives
// zero components in every model (also in YUV, where zero bytes are not black).
// YUV packs U and V as (x + 128) * 255/256 and unpacks them as byte - 128 without undoing the factor, so
// a round trip through YUV may move a component by one or two, and saturated colours clip.
#pragma once

#include <cstdint>

namespace Toolra {

// Encoding codes of TAnyColor. The palette index is held in the alpha byte; no conversion knows it.
inline constexpr uint8_t kEncAlpha = 1;
inline constexpr uint8_t kEncRGB = 2;
inline constexpr uint8_t kEncRGBA = 3;
inline constexpr uint8_t kEncYUV = 4;
inline constexpr uint8_t kEncYUVA = 5;
inline constexpr uint8_t kEncHSL = 6;
inline constexpr uint8_t kEncHSLA = 7;
inline constexpr uint8_t kEncPalIdx = 8;

struct TColorAlpha { uint8_t alpha; };
struct TColorRGB { uint8_t red, green, blue; };
struct TColorRGBA { uint8_t alpha, red, green, blue; };
struct TColorYUV { uint8_t y, u, v; };
struct TColorYUVA { uint8_t alpha, y, u, v; };
struct TColorHSL { uint8_t hue, saturation, lightness; };
struct TColorHSLA { uint8_t alpha, hue, saturation, lightness; };

// The code, then the colour: bytes[0] the alpha (or the palette index), bytes[1..3] the three components
// of the model. A form with alpha occupies bytes[0..3] in its record's order, a form without bytes[1..3].
struct TAnyColor {
  uint8_t code;
  uint8_t bytes[4];
};
static_assert(sizeof(TAnyColor) == 5 && sizeof(TColorRGBA) == 4 && sizeof(TColorRGB) == 3);

TColorAlpha AsALPHA(uint8_t alpha);
TColorRGB AsRGB(uint8_t red, uint8_t green, uint8_t blue);
TColorYUV AsYUV(uint8_t y, uint8_t u, uint8_t v);
TColorHSL AsHSL(uint8_t hue, uint8_t saturation, uint8_t lightness);
TColorRGBA AsRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
TColorYUVA AsYUVA(uint8_t y, uint8_t u, uint8_t v, uint8_t alpha);
TColorHSLA AsHSLA(uint8_t hue, uint8_t saturation, uint8_t lightness, uint8_t alpha);

// Stores `targetCode` in `target`, then writes the target's colour bytes converted from `source` (copied
// for equal codes). A source or target code outside 1-7 converts nothing: only the code changes. The
// source is read before anything is written, so source and target may be the same record.
void ConvertColor(const TAnyColor& source, uint8_t targetCode, TAnyColor& target);

void ALPHA2RGB(const TColorAlpha& s, TColorRGB& t);
void ALPHA2RGBA(const TColorAlpha& s, TColorRGBA& t);
void ALPHA2YUV(const TColorAlpha& s, TColorYUV& t);
void ALPHA2YUVA(const TColorAlpha& s, TColorYUVA& t);
void ALPHA2HSL(const TColorAlpha& s, TColorHSL& t);
void ALPHA2HSLA(const TColorAlpha& s, TColorHSLA& t);

void RGB2ALPHA(const TColorRGB& s, TColorAlpha& t);
void RGB2RGBA(const TColorRGB& s, TColorRGBA& t);
void RGB2YUV(const TColorRGB& s, TColorYUV& t);
void RGB2YUVA(const TColorRGB& s, TColorYUVA& t);
void RGB2HSL(const TColorRGB& s, TColorHSL& t);
void RGB2HSLA(const TColorRGB& s, TColorHSLA& t);

void RGBA2ALPHA(const TColorRGBA& s, TColorAlpha& t);
void RGBA2RGB(const TColorRGBA& s, TColorRGB& t);
void RGBA2YUV(const TColorRGBA& s, TColorYUV& t);
void RGBA2YUVA(const TColorRGBA& s, TColorYUVA& t);
void RGBA2HSL(const TColorRGBA& s, TColorHSL& t);
void RGBA2HSLA(const TColorRGBA& s, TColorHSLA& t);

void YUV2ALPHA(const TColorYUV& s, TColorAlpha& t);
void YUV2RGB(const TColorYUV& s, TColorRGB& t);
void YUV2RGBA(const TColorYUV& s, TColorRGBA& t);
void YUV2YUVA(const TColorYUV& s, TColorYUVA& t);
void YUV2HSL(const TColorYUV& s, TColorHSL& t);
void YUV2HSLA(const TColorYUV& s, TColorHSLA& t);

void YUVA2ALPHA(const TColorYUVA& s, TColorAlpha& t);
void YUVA2RGB(const TColorYUVA& s, TColorRGB& t);
void YUVA2RGBA(const TColorYUVA& s, TColorRGBA& t);
void YUVA2YUV(const TColorYUVA& s, TColorYUV& t);
void YUVA2HSL(const TColorYUVA& s, TColorHSL& t);
void YUVA2HSLA(const TColorYUVA& s, TColorHSLA& t);

// A hue of 240 and above is a full turn: it is read as hue - 240, not as a seventh sextant.
void HSL2ALPHA(const TColorHSL& s, TColorAlpha& t);
void HSL2RGB(const TColorHSL& s, TColorRGB& t);
void HSL2RGBA(const TColorHSL& s, TColorRGBA& t);
void HSL2YUV(const TColorHSL& s, TColorYUV& t);
void HSL2YUVA(const TColorHSL& s, TColorYUVA& t);
void HSL2HSLA(const TColorHSL& s, TColorHSLA& t);

void HSLA2ALPHA(const TColorHSLA& s, TColorAlpha& t);
void HSLA2RGB(const TColorHSLA& s, TColorRGB& t);
void HSLA2RGBA(const TColorHSLA& s, TColorRGBA& t);
void HSLA2YUV(const TColorHSLA& s, TColorYUV& t);
void HSLA2YUVA(const TColorHSLA& s, TColorYUVA& t);
void HSLA2HSL(const TColorHSLA& s, TColorHSL& t);

} // namespace Toolra
