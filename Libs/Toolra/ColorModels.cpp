/*
 * Converts a colour between alpha-only, RGB, YUV and HSL byte forms, with RGB as the hub. A typed
 * call copies its record into a TAnyColor, ConvertColor works on that, and the result is copied
 * into the target record. ConvertColor decodes the source model to RGB bytes and encodes those in
 * the target model, so YUV to HSL is rounded to bytes twice. Alpha travels beside the components
 * and never enters the arithmetic. There is no shared state, so calls need no order.
 */
#include "Toolra/ColorModels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Toolra {

namespace {

using Extended = long double;

// kNone stands for the alpha-only form, which has no components to convert.
enum class Model { kNone, kRGB, kYUV, kHSL };

struct Encoding {
  Model model;
  bool hasAlpha;
};

// The test relies on the codes 1 to 7 being contiguous; the palette index, 8, falls outside.
bool Known(uint8_t code) { return code >= kEncAlpha && code <= kEncHSLA; }

// The default is meant for kEncAlpha but would accept any other code as well, so ConvertColor
// checks both codes with Known first.
Encoding EncodingOf(uint8_t code) {
  switch (code) {
  case kEncRGB: return {Model::kRGB, false};
  case kEncRGBA: return {Model::kRGB, true};
  case kEncYUV: return {Model::kYUV, false};
  case kEncYUVA: return {Model::kYUV, true};
  case kEncHSL: return {Model::kHSL, false};
  case kEncHSLA: return {Model::kHSL, true};
  default: return {Model::kNone, true};
  }
}

using Components = std::array<uint8_t, 3>;

// x clamped to [lo, hi], mapped linearly onto [0, top] and rounded half up.
uint8_t Scale(Extended x, Extended lo, Extended hi, int top) {
  // Written as a negation so that a NaN also becomes lo instead of reaching the integer cast.
  if (!(x >= lo)) x = lo;
  if (x > hi) x = hi;
  // After the clamp the value is never negative, so the cast's truncation after adding 0.5 rounds
  // half up.
  const auto scaled = static_cast<long>((x - lo) / (hi - lo) * top + Extended{0.5});
  return static_cast<uint8_t>(std::clamp(scaled, 0L, static_cast<long>(top)));
}

uint8_t ByteOf(Extended x) { return Scale(x, 0, 255, 255); }
// Zero lands on 128: 128 / 256 * 255 is 127.5, and the added half makes it 128, which RGBFromYUV
// reads back as 0. Black therefore packs as 0, 128, 128.
uint8_t SignedByteOf(Extended x) { return Scale(x, -128, 128, 255); }

// Pure red, 255, 0, 0, gives Y 76.2, U -37.5 and V 156.8. V is clipped at 128, so the bytes are
// 76, 90, 255, and RGBFromYUV turns them into 221, 17, 0.
Components YUVFromRGB(const Components& c) {
  const Extended r = c[0], g = c[1], b = c[2];
  return {ByteOf(Extended{0.299} * r + Extended{0.587} * g + Extended{0.114} * b),
          SignedByteOf(Extended{-0.147} * r - Extended{0.289} * g + Extended{0.436} * b),
          SignedByteOf(Extended{0.615} * r - Extended{0.515} * g - Extended{0.1} * b)};
}

// U and V are unpacked without undoing the 255/256 of the packing.
Components RGBFromYUV(const Components& c) {
  const Extended y = c[0];
  const Extended u = static_cast<Extended>(c[1]) - 128;
  const Extended v = static_cast<Extended>(c[2]) - 128;
  return {ByteOf(y + Extended{1.14} * v), ByteOf(y - Extended{0.396} * u - Extended{0.581} * v),
          ByteOf(y + Extended{2.029} * u)};
}

// Blue, 0, 0, 255, has lightness 0.5, saturation 1 and a hue of 4 sixths, stored as 160, 240, 120.
Components HSLFromRGB(const Components& c) {
  const Extended unit = Extended{1} / 255;
  const Extended r = c[0] * unit, g = c[1] * unit, b = c[2] * unit;
  const Extended max = std::max({r, g, b});
  const Extended min = std::min({r, g, b});
  const Extended l = (max + min) / 2;
  Extended h = 0, s = 0;
  // A grey has no hue and d would be 0, so it keeps hue and saturation 0 and skips the divisions.
  if (max != min) {
    const Extended d = max - min;
    s = l <= Extended{0.5} ? d / (max + min) : d / (2 - max - min);
    const Extended rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
    // Exact comparison works because max is a copy of one of the three. Each branch starts at its
    // primary, red 0, green 2 or blue 4, and moves by at most one sextant either way.
    if (r == max) h = bc - gc;
    else if (g == max) h = 2 + rc - bc;
    else h = 4 + gc - rc;
    h /= 6;
    // Only a red maximum with more blue than green gets here: 255, 0, 128 gives -0.084, which
    // becomes 0.916 and is stored as 220.
    if (h < 0) h += 1;
  }
  return {Scale(h, 0, 1, 240), Scale(s, 0, 1, 240), Scale(l, 0, 1, 240)};
}

Components RGBFromHSL(const Components& c) {
  const Extended unit = Extended{1} / 240;
  const Extended h = c[0] * unit, s = c[1] * unit, l = c[2] * unit;
  // v is the largest component and m, below, the smallest; their mean is the lightness.
  const Extended v = l <= Extended{0.5} ? l * (1 + s) : l + s - l * s;
  Extended rgb[3] = {l, l, l};
  // Without saturation the colour is the grey already in rgb. The test of v keeps black from
  // dividing by zero.
  if (s != 0 && v != 0) {
    const Extended m = 2 * l - v;
    const Extended sv = (v - m) / v;
    Extended h6 = h * 6;
    auto sextant = static_cast<int>(h6);
    // HSLFromRGB itself can round a hue up to 240, as for 255, 0, 1. The largest byte, 255, gives
    // 6.375, so one subtraction is enough to keep the index inside the table.
    if (sextant >= 6) { // a hue of 240 or more has turned full circle
      sextant -= 6;
      h6 -= 6;
    }
    // v * sv is v - m, so mid1 climbs from m to v across a sextant while mid2 falls from v to m.
    // Bytes 10, 240, 120 give h6 0.25 and mid1 0.25, hence 255, 64, 0.
    const Extended vsf = v * sv * (h6 - static_cast<int>(h6));
    const Extended mid1 = m + vsf, mid2 = v - vsf;
    const Extended table[6][3] = {{v, mid1, m}, {mid2, v, m}, {m, v, mid1},
                                  {m, mid2, v}, {mid1, m, v}, {v, m, mid2}};
    std::copy(table[sextant], table[sextant] + 3, rgb);
  }
  // Saturation or lightness bytes above 240 can push a component outside 0 to 1; Scale clips it.
  return {Scale(rgb[0], 0, 1, 255), Scale(rgb[1], 0, 1, 255), Scale(rgb[2], 0, 1, 255)};
}

Components ToRGB(Model from, const Components& c) {
  switch (from) {
  case Model::kYUV: return RGBFromYUV(c);
  case Model::kHSL: return RGBFromHSL(c);
  default: return c;
  }
}

Components FromRGB(Model to, const Components& rgb) {
  switch (to) {
  case Model::kYUV: return YUVFromRGB(rgb);
  case Model::kHSL: return HSLFromRGB(rgb);
  default: return rgb;
  }
}

// -- Typed records and TAnyColor ------------------------------------------------

template <class T> struct CodeOf;
// The primary template has no definition, so a record type without a code here fails to compile.
template <> struct CodeOf<TColorAlpha> { static constexpr uint8_t value = kEncAlpha; };
template <> struct CodeOf<TColorRGB> { static constexpr uint8_t value = kEncRGB; };
template <> struct CodeOf<TColorRGBA> { static constexpr uint8_t value = kEncRGBA; };
template <> struct CodeOf<TColorYUV> { static constexpr uint8_t value = kEncYUV; };
template <> struct CodeOf<TColorYUVA> { static constexpr uint8_t value = kEncYUVA; };
template <> struct CodeOf<TColorHSL> { static constexpr uint8_t value = kEncHSL; };
template <> struct CodeOf<TColorHSLA> { static constexpr uint8_t value = kEncHSLA; };

// Where a record of the given size sits in TAnyColor::bytes: forms without alpha start at the components.
constexpr std::size_t OffsetFor(std::size_t recordSize) { return recordSize == 3 ? 1 : 0; }

// The raw copy needs records without padding and with alpha first. RGB 10, 20, 30 becomes bytes 0,
// 10, 20, 30.
template <class T> TAnyColor ToAny(const T& record) {
  TAnyColor any{CodeOf<T>::value, {0, 0, 0, 0}};
  std::memcpy(any.bytes + OffsetFor(sizeof record), &record, sizeof record);
  return any;
}

// Both codes come from CodeOf and are known, so ConvertColor always fills the bytes that are
// copied out.
template <class S, class T> void Convert(const S& source, T& target) {
  TAnyColor converted{0, {0, 0, 0, 0}};
  ConvertColor(ToAny(source), CodeOf<T>::value, converted);
  std::memcpy(&target, converted.bytes + OffsetFor(sizeof target), sizeof target);
}

} // namespace

// Bytes the target form does not use keep their old content: bytes[0] for a form without alpha,
// bytes[1..3] for alpha only.
void ConvertColor(const TAnyColor& source, uint8_t targetCode, TAnyColor& target) {
  const TAnyColor from = source; // source and target may be one record
  target.code = targetCode;
  if (!Known(from.code) || !Known(targetCode)) return;
  const Encoding in = EncodingOf(from.code);
  const Encoding out = EncodingOf(targetCode);
  // In a form without alpha bytes[0] is not part of the colour and may hold anything, so it is not
  // read.
  const uint8_t alpha = in.hasAlpha ? from.bytes[0] : 0;
  if (out.model == Model::kNone) {
    target.bytes[0] = alpha;
    return;
  }
  Components c{0, 0, 0};
  // Equal models are copied because a detour through RGB would alter them: YUV 76, 90, 255 would
  // return as 76, 90, 254.
  if (in.model == out.model) c = {from.bytes[1], from.bytes[2], from.bytes[3]};
  else if (in.model != Model::kNone)
    c = FromRGB(out.model, ToRGB(in.model, {from.bytes[1], from.bytes[2], from.bytes[3]}));
  std::copy(c.begin(), c.end(), target.bytes + 1);
  if (out.hasAlpha) target.bytes[0] = alpha;
}

TColorAlpha AsALPHA(uint8_t alpha) { return {alpha}; }
TColorRGB AsRGB(uint8_t red, uint8_t green, uint8_t blue) { return {red, green, blue}; }
TColorYUV AsYUV(uint8_t y, uint8_t u, uint8_t v) { return {y, u, v}; }
TColorHSL AsHSL(uint8_t hue, uint8_t saturation, uint8_t lightness) { return {hue, saturation, lightness}; }
// Alpha is the last parameter but the first byte: 10, 20, 30 with alpha 40 is stored as 40, 10,
// 20, 30.
TColorRGBA AsRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  return {alpha, red, green, blue};
}
TColorYUVA AsYUVA(uint8_t y, uint8_t u, uint8_t v, uint8_t alpha) { return {alpha, y, u, v}; }
TColorHSLA AsHSLA(uint8_t hue, uint8_t saturation, uint8_t lightness, uint8_t alpha) {
  return {alpha, hue, saturation, lightness};
}

// Every pair goes through ConvertColor, so the table of conversions lives in one place.
void ALPHA2RGB(const TColorAlpha& s, TColorRGB& t) { Convert(s, t); }
void ALPHA2RGBA(const TColorAlpha& s, TColorRGBA& t) { Convert(s, t); }
// The zero components read back through YUV2RGB as the green 0, 125, 0.
void ALPHA2YUV(const TColorAlpha& s, TColorYUV& t) { Convert(s, t); }
void ALPHA2YUVA(const TColorAlpha& s, TColorYUVA& t) { Convert(s, t); }
void ALPHA2HSL(const TColorAlpha& s, TColorHSL& t) { Convert(s, t); }
void ALPHA2HSLA(const TColorAlpha& s, TColorHSLA& t) { Convert(s, t); }

// The source has no alpha, so the result is 0 whatever the colour.
void RGB2ALPHA(const TColorRGB& s, TColorAlpha& t) { Convert(s, t); }
void RGB2RGBA(const TColorRGB& s, TColorRGBA& t) { Convert(s, t); }
void RGB2YUV(const TColorRGB& s, TColorYUV& t) { Convert(s, t); }
void RGB2YUVA(const TColorRGB& s, TColorYUVA& t) { Convert(s, t); }
void RGB2HSL(const TColorRGB& s, TColorHSL& t) { Convert(s, t); }
void RGB2HSLA(const TColorRGB& s, TColorHSLA& t) { Convert(s, t); }

void RGBA2ALPHA(const TColorRGBA& s, TColorAlpha& t) { Convert(s, t); }
void RGBA2RGB(const TColorRGBA& s, TColorRGB& t) { Convert(s, t); }
void RGBA2YUV(const TColorRGBA& s, TColorYUV& t) { Convert(s, t); }
void RGBA2YUVA(const TColorRGBA& s, TColorYUVA& t) { Convert(s, t); }
void RGBA2HSL(const TColorRGBA& s, TColorHSL& t) { Convert(s, t); }
void RGBA2HSLA(const TColorRGBA& s, TColorHSLA& t) { Convert(s, t); }

void YUV2ALPHA(const TColorYUV& s, TColorAlpha& t) { Convert(s, t); }
void YUV2RGB(const TColorYUV& s, TColorRGB& t) { Convert(s, t); }
void YUV2RGBA(const TColorYUV& s, TColorRGBA& t) { Convert(s, t); }
void YUV2YUVA(const TColorYUV& s, TColorYUVA& t) { Convert(s, t); }
void YUV2HSL(const TColorYUV& s, TColorHSL& t) { Convert(s, t); }
void YUV2HSLA(const TColorYUV& s, TColorHSLA& t) { Convert(s, t); }

void YUVA2ALPHA(const TColorYUVA& s, TColorAlpha& t) { Convert(s, t); }
void YUVA2RGB(const TColorYUVA& s, TColorRGB& t) { Convert(s, t); }
void YUVA2RGBA(const TColorYUVA& s, TColorRGBA& t) { Convert(s, t); }
void YUVA2YUV(const TColorYUVA& s, TColorYUV& t) { Convert(s, t); }
void YUVA2HSL(const TColorYUVA& s, TColorHSL& t) { Convert(s, t); }
void YUVA2HSLA(const TColorYUVA& s, TColorHSLA& t) { Convert(s, t); }

void HSL2ALPHA(const TColorHSL& s, TColorAlpha& t) { Convert(s, t); }
void HSL2RGB(const TColorHSL& s, TColorRGB& t) { Convert(s, t); }
void HSL2RGBA(const TColorHSL& s, TColorRGBA& t) { Convert(s, t); }
void HSL2YUV(const TColorHSL& s, TColorYUV& t) { Convert(s, t); }
void HSL2YUVA(const TColorHSL& s, TColorYUVA& t) { Convert(s, t); }
// Components are copied unread, so a hue above 240 stays as it is here and wraps only on the way
// to RGB or YUV.
void HSL2HSLA(const TColorHSL& s, TColorHSLA& t) { Convert(s, t); }

void HSLA2ALPHA(const TColorHSLA& s, TColorAlpha& t) { Convert(s, t); }
void HSLA2RGB(const TColorHSLA& s, TColorRGB& t) { Convert(s, t); }
void HSLA2RGBA(const TColorHSLA& s, TColorRGBA& t) { Convert(s, t); }
void HSLA2YUV(const TColorHSLA& s, TColorYUV& t) { Convert(s, t); }
void HSLA2YUVA(const TColorHSLA& s, TColorYUVA& t) { Convert(s, t); }
void HSLA2HSL(const TColorHSLA& s, TColorHSL& t) { Convert(s, t); }

} // namespace Toolra
