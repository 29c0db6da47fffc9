#include "Vcl/Graphics.h"

#include <array>

namespace Vcl {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// Linux has no system colour settings to ask, so the classic desktop scheme stands in, by index:
// scroll bar, desktop, active and inactive caption, menu, window, window frame, menu text, window text,
// caption text, active and inactive border, application workspace, highlight, highlight text, button
// face, button shadow, grey text, button text, inactive caption text, button highlight, 3D dark shadow,
// 3D light, info text, info background, (unused), hot light, the two caption gradients, menu highlight,
// menu bar.
constexpr std::array<uint32_t, 31> kDefaultSystemColors = {
    Rgb(212, 208, 200), Rgb(58, 110, 165),  Rgb(10, 36, 106),   Rgb(128, 128, 128), Rgb(212, 208, 200),
    Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(255, 255, 255),
    Rgb(212, 208, 200), Rgb(212, 208, 200), Rgb(128, 128, 128), Rgb(10, 36, 106),   Rgb(255, 255, 255),
    Rgb(212, 208, 200), Rgb(128, 128, 128), Rgb(128, 128, 128), Rgb(0, 0, 0),       Rgb(212, 208, 200),
    Rgb(255, 255, 255), Rgb(64, 64, 64),    Rgb(212, 208, 200), Rgb(0, 0, 0),       Rgb(255, 255, 225),
    Rgb(0, 0, 0),       Rgb(0, 0, 128),     Rgb(166, 202, 240), Rgb(192, 192, 192), Rgb(49, 106, 197),
    Rgb(236, 233, 216)};

} // namespace

uint32_t ColorToRGB(TColor color) {
  if ((color & kSystemColorFlag) == 0) return color;
  const uint32_t index = color & 0xFFu;
  return index < kDefaultSystemColors.size() ? kDefaultSystemColors[index] : 0;
}

} // namespace Vcl
