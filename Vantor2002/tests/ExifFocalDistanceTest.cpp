// The focal distance of a photograph in its own units from the EXIF focal length: the sensor's density,
// the 35-mm equivalent, the old rule, and the values that are passed over. Sets built by hand; files
// written by exiftool are read in SrcImgRectificationTest.
#include "dialogs/ExifFocalDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Contara/ITaggedValSetImp.h"

namespace Vantor {
namespace {

// One EXIF entry as the reader stores it: RATIONAL as doubles, SHORT as unsigned integers.
struct TEntry {
  uint32_t tag;
  std::vector<double> values;
  bool rational = true;
};

double FocalOf(const std::vector<TEntry>& entries, double dpiX = 72, double dpiY = 72, uint32_t width = 1500,
               uint32_t height = 1000) {
  Contara::ITaggedValSetImp set;
  for (const TEntry& e : entries) {
    if (e.rational) {
      set.AddFloatValues(e.tag, static_cast<uint32_t>(e.values.size()), e.values.data());
      continue;
    }
    std::vector<uint32_t> numbers(e.values.begin(), e.values.end());
    set.AddUIntValues(e.tag, static_cast<uint32_t>(numbers.size()), numbers.data());
  }
  return ExifFocalDistance(set, dpiX, dpiY, width, height);
}

TEST(ExifFocalDistance, ConvertsThroughTheSensorsDensityOrThe35mmEquivalent) {
  const double atDensity = 0.035 * 2540 / 72; // 35 mm on 10 um pixels, a pixel being 0.35 mm
  const double diagonal = std::hypot(1500, 1000) * 0.0254 / 72;
  const TEntry focal{kExifFocalLength, {35}};
  const TEntry inch{kExifFocalPlaneResolutionUnit, {2}, false}, cm{kExifFocalPlaneResolutionUnit, {3}, false};
  const struct {
    const char* name;
    std::vector<TEntry> entries;
    double expected;
  } rows[] = {
      {"x density per inch", {focal, {kExifFocalPlaneXResolution, {2540}}, inch}, atDensity},
      {"x density, no unit: inch", {focal, {kExifFocalPlaneXResolution, {2540}}}, atDensity},
      {"x density per cm", {focal, {kExifFocalPlaneXResolution, {1000}}, cm}, atDensity},
      {"y density alone", {focal, {kExifFocalPlaneYResolution, {2540}}, inch}, atDensity},
      {"35-mm equivalent", {focal, {kExifFocalLengthIn35mmFilm, {84}, false}}, 84 / std::hypot(36, 24) * diagonal},
      {"equivalent as a rational", {focal, {kExifFocalLengthIn35mmFilm, {84}}}, 84 / std::hypot(36, 24) * diagonal},
      {"density before the equivalent", {focal, {kExifFocalPlaneXResolution, {2540}}, {kExifFocalLengthIn35mmFilm, {50}, false}},
       atDensity},
      {"unit 1 (none): the equivalent",
       {focal, {kExifFocalPlaneXResolution, {2540}}, {kExifFocalPlaneResolutionUnit, {1}, false}, {kExifFocalLengthIn35mmFilm, {84}, false}},
       84 / std::hypot(36, 24) * diagonal},
      {"zero density: the old rule", {focal, {kExifFocalPlaneXResolution, {0}}}, 0.035},
      {"two densities: the old rule", {focal, {kExifFocalPlaneXResolution, {2540, 2540}}}, 0.035},
      {"zero equivalent: the old rule", {focal, {kExifFocalLengthIn35mmFilm, {0}, false}}, 0.035},
      {"focal length only: the old rule", {focal}, 0.035},
      {"no focal length", {{kExifFocalPlaneXResolution, {2540}}, {kExifFocalLengthIn35mmFilm, {84}, false}}, 0},
      {"zero focal length", {{kExifFocalLength, {0}}, {kExifFocalPlaneXResolution, {2540}}}, 0},
      {"two focal lengths", {{kExifFocalLength, {35, 50}}}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(FocalOf(row.entries), row.expected, 1e-12 * (1 + row.expected));
  }
}

TEST(ExifFocalDistance, APhotographWithoutDensityOrPixelsKeepsTheOldRule) {
  const std::vector<TEntry> density = {{kExifFocalLength, {35}}, {kExifFocalPlaneXResolution, {2540}}};
  const std::vector<TEntry> equivalent = {{kExifFocalLength, {35}}, {kExifFocalLengthIn35mmFilm, {84}, false}};
  EXPECT_EQ(FocalOf(density, 0, 72), 0.035);
  EXPECT_EQ(FocalOf(density, 72, NAN), 0.035);
  EXPECT_EQ(FocalOf(equivalent, 72, 72, 0, 1000), 0.035);
  EXPECT_NEAR(FocalOf(density, 300, 72), 0.035 * 2540 / 300, 1e-15); // the horizontal density's
  EXPECT_NEAR(FocalOf(equivalent, 72, 144), 84 / std::hypot(36, 24) * std::hypot(1500 / 72.0, 1000 / 144.0) * 0.0254, 1e-15);
}

TEST(ExifFocalDistance, FocalLengthStoredAsTextIsPassedOver) {
  Contara::ITaggedValSetImp set;
  set.AddStrValue(kExifFocalLength, "35");
  EXPECT_EQ(ExifFocalDistance(set, 72, 72, 1500, 1000), 0.0);
}

} // namespace
} // namespace Vantor
