// Small builders shared by the library's tests.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxPtSource3.h"
#include "Pictal/IGfxZoomerImp.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace Pictal::Testing {

// A zoomer of the base extents at the zoom factor; a failure when it refuses them.
inline Fundal::TOwnedPtr<IGfxZoomerImp> MakeZoomer(double baseWidth = 100, double baseHeight = 100,
                                                   double factor = 1) {
  Fundal::TOwnedPtr<IGfxZoomerImp> z(new IGfxZoomerImp());
  EXPECT_EQ(z->SetBaseExts(baseWidth, baseHeight), Fundal::kOk);
  EXPECT_EQ(z->SetZoomFactor(0, factor), Fundal::kOk);
  return z;
}

// Every point of `source`, in order.
inline std::vector<Fundal::T_POINT3D> PointsOf(IGfxPtSource3& source) {
  uint32_t n = 0;
  EXPECT_EQ(source.GetCount(&n), Fundal::kOk);
  std::vector<Fundal::T_POINT3D> points(n);
  for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(source.GetPoint(i, &points[i]), Fundal::kOk);
  return points;
}

// Bytes written over a zeroed image at an offset.
struct BytePatch {
  size_t at;
  std::vector<uint8_t> bytes;
};

// `size` zero bytes with the patches applied: stored forms written by hand from their layout.
inline std::vector<uint8_t> HandWrittenBytes(size_t size, std::initializer_list<BytePatch> patches) {
  std::vector<uint8_t> image(size, 0);
  for (const BytePatch& patch : patches)
    for (size_t i = 0; i < patch.bytes.size(); ++i) image.at(patch.at + i) = patch.bytes[i];
  return image;
}

}  // namespace Pictal::Testing
