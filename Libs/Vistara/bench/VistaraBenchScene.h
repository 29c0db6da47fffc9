// The scene the display-list benchmarks record and replay: 10^5 groups, each a 10-segment polyline
// of segments 1 to 32 pixels long in a 4000 x 3000 image, recorded as the program's draw targets do
// (a group with its pen colour first; PenUp, MoveTo, PenDown, MoveTo per segment).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Vistara/IDisplayList.h"

namespace Vistara::Bench {

inline constexpr int32_t kImageWidth = 4000;
inline constexpr int32_t kImageHeight = 3000;
inline constexpr int kGroups = 100000;
inline constexpr int kSegmentsPerGroup = 10;
inline constexpr Fundal::T_RECT2D kImageClip = {0, 0, kImageWidth - 1, kImageHeight - 1};

struct TPolyline {
  uint32_t color;
  Fundal::T_IPOINT2D points[kSegmentsPerGroup + 1];
};

// `insidePercent` of the groups (every group whose index modulo 100 is below it) lie in the image,
// the others far to its right. Deterministic.
inline std::vector<TPolyline> MakeScene(int insidePercent, bool oneColor) {
  std::mt19937 rng(20240611);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<TPolyline> scene(kGroups);
  for (int g = 0; g < kGroups; ++g) {
    TPolyline& line = scene[g];
    line.color = oneColor ? 0x000080u : 0x010101u * static_cast<uint32_t>(uniform(1, 200));
    const int32_t shift = g % 100 < insidePercent ? 0 : 100000;
    Fundal::T_IPOINT2D p = {uniform(0, kImageWidth - 1), uniform(0, kImageHeight - 1)};
    for (Fundal::T_IPOINT2D& point : line.points) {
      point = {p.x + shift, p.y};
      // The next point: 1 to 32 pixels away along the longer axis, kept in the image.
      const int32_t length = uniform(1, 32);
      int32_t dx = uniform(-length, length), dy = uniform(-length, length);
      (uniform(0, 1) == 0 ? dx : dy) = uniform(0, 1) == 0 ? -length : length;
      p.x = p.x + dx < 0 || p.x + dx >= kImageWidth ? p.x - dx : p.x + dx;
      p.y = p.y + dy < 0 || p.y + dy >= kImageHeight ? p.y - dy : p.y + dy;
    }
  }
  return scene;
}

inline void RecordScene(IDisplayList& list, const std::vector<TPolyline>& scene) {
  for (std::size_t g = 0; g < scene.size(); ++g) {
    TVistaraOpInfo info{};
    info.size = sizeof info;
    info.refs = GroupRefsOf(&scene[g]);
    list.BeginGroup(&info, 0);
    list.PenColor(scene[g].color);
    for (int s = 0; s < kSegmentsPerGroup; ++s) {
      const Fundal::T_IPOINT2D& a = scene[g].points[s];
      const Fundal::T_IPOINT2D& b = scene[g].points[s + 1];
      list.PenUp();
      list.MoveTo(a.x, a.y);
      list.PenDown();
      list.MoveTo(b.x, b.y);
    }
    list.EndGroup(&info);
  }
}

} // namespace Vistara::Bench
