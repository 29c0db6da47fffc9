// The focal distance of a photograph in its own units from the EXIF focal length: the sensor's density,
// the 35-mm equivalent, resized and cropped photos, the millimetres alone, and the values that are
// passed over. Sets built by hand; files written by exiftool are read in SrcImgRectificationTest.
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

TExifFocal FocalOf(const std::vector<TEntry>& entries, double dpiX = 72, double dpiY = 72, uint32_t width = 1500,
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

// The photograph of the rows: 1500 x 1000 pixels; its camera's sensor is 15 x 10 mm of 10 um pixels
// (2540 a inch), so a 35 mm lens is 3500 pixels and 84 mm in 35-mm terms.
constexpr double kFilmDiagonalMm = 43.266615305567875;
double AtDensity(double dpi) { return 0.035 * 2540 / dpi; }
double ByEquivalent(double equivalentMm, double dpi, double width = 1500, double height = 1000) {
  return equivalentMm / kFilmDiagonalMm * std::hypot(width, height) * 0.0254 / dpi;
}

constexpr TExifFocalKind kFixed = TExifFocalKind::kFixed, kResized = TExifFocalKind::kResized,
                         kNoSensor = TExifFocalKind::kNoSensor, kNone = TExifFocalKind::kNone;

TEST(ExifFocalDistance, ConvertsThroughTheSensorsDensityOrThe35mmEquivalent) {
  const TEntry focal{kExifFocalLength, {35}};
  const TEntry inch{kExifFocalPlaneResolutionUnit, {2}, false}, cm{kExifFocalPlaneResolutionUnit, {3}, false};
  const TEntry density{kExifFocalPlaneXResolution, {2540}}, equivalent{kExifFocalLengthIn35mmFilm, {84}, false};
  const auto frame = [](double w, double h) {
    return std::vector<TEntry>{{kExifPixelXDimension, {w}, false}, {kExifPixelYDimension, {h}, false}};
  };
  const auto with = [](std::vector<TEntry> entries, const std::vector<TEntry>& more) {
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
  };
  const struct {
    const char* name;
    std::vector<TEntry> entries;
    TExifFocalKind kind;
    double metres;
    double dpi = 72;
  } rows[] = {
      {"x density per inch", {focal, density, inch}, kFixed, AtDensity(72)},
      {"x density per inch, 300 dpi", {focal, density, inch}, kFixed, AtDensity(300), 300},
      {"x density, no unit: inch", {focal, density}, kFixed, AtDensity(72)},
      {"x density per cm", {focal, {kExifFocalPlaneXResolution, {1000}}, cm}, kFixed, AtDensity(72)},
      {"y density alone", {focal, {kExifFocalPlaneYResolution, {2540}}, inch}, kFixed, AtDensity(72)},
      {"35-mm equivalent", {focal, equivalent}, kFixed, ByEquivalent(84, 72)},
      {"equivalent as a rational", {focal, {kExifFocalLengthIn35mmFilm, {84}}}, kFixed, ByEquivalent(84, 72)},
      {"both within 5 %: the density", {focal, density, {kExifFocalLengthIn35mmFilm, {86}, false}}, kFixed, AtDensity(72)},
      {"unit 1 (none): the equivalent", {focal, density, {kExifFocalPlaneResolutionUnit, {1}, false}, equivalent}, kFixed,
       ByEquivalent(84, 72)},
      {"the frame written is the photo's", with({focal, density, equivalent}, frame(1500, 1000)), kFixed, AtDensity(72)},
      {"the photo turned a quarter turn", with({focal, density}, frame(1000, 1500)), kFixed, AtDensity(72)},
      // Resized or cropped.
      {"tags half apart, no frame", {focal, density, {kExifFocalLengthIn35mmFilm, {42}, false}}, kResized, 0},
      {"tags half apart, the photo's frame", with({focal, density, {kExifFocalLengthIn35mmFilm, {42}, false}}, frame(1500, 1000)),
       kResized, 0},
      {"half-size copy: the equivalent", with({focal, density, equivalent}, frame(3000, 2000)), kFixed, ByEquivalent(84, 72)},
      {"half-size copy turned", with({focal, density, equivalent}, frame(2000, 3000)), kFixed, ByEquivalent(84, 72)},
      {"half-size copy, density only: scaled", with({focal, density}, frame(3000, 2000)), kFixed, AtDensity(72) / 2},
      {"half-size copy, rounded frame", with({focal, equivalent}, frame(3001, 1999)), kFixed, ByEquivalent(84, 72)},
      {"crop of another aspect", with({focal, density, equivalent}, frame(1500, 2000)), kResized, 0},
      {"crop of another aspect, density only", with({focal, density}, frame(3000, 1000)), kResized, 0},
      // The millimetres alone: a film scanned at its density, or no camera at a nominal density.
      {"millimetres alone, 2540 dpi", {focal}, kFixed, 0.035, 2540},
      {"millimetres alone, 72 dpi", {focal}, kNoSensor, 0},
      {"millimetres alone, 300 dpi", {focal}, kNoSensor, 0, 300},
      {"zero density, 2540 dpi", {focal, {kExifFocalPlaneXResolution, {0}}}, kFixed, 0.035, 2540},
      {"two densities, 2540 dpi", {focal, {kExifFocalPlaneXResolution, {2540, 2540}}}, kFixed, 0.035, 2540},
      {"zero equivalent, 72 dpi", {focal, {kExifFocalLengthIn35mmFilm, {0}, false}}, kNoSensor, 0},
      {"half-size copy, millimetres alone, 2540 dpi", with({focal}, frame(3000, 2000)), kFixed, 0.035, 2540},
      // No focal length.
      {"no focal length", {density, equivalent}, kNone, 0},
      {"zero focal length", {{kExifFocalLength, {0}}, density}, kNone, 0},
      {"two focal lengths", {{kExifFocalLength, {35, 50}}}, kNone, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TExifFocal answer = FocalOf(row.entries, row.dpi, row.dpi);
    EXPECT_EQ(answer.kind, row.kind);
    EXPECT_NEAR(answer.metres, row.metres, 1e-12 * (1 + row.metres));
  }
}

TEST(ExifFocalDistance, APhotographWithoutDensityOrPixelsKeepsTheOldRule) {
  const std::vector<TEntry> density = {{kExifFocalLength, {35}}, {kExifFocalPlaneXResolution, {2540}}};
  const std::vector<TEntry> equivalent = {{kExifFocalLength, {35}}, {kExifFocalLengthIn35mmFilm, {84}, false}};
  EXPECT_EQ(FocalOf(density, 0, 72).metres, 0.035);
  EXPECT_EQ(FocalOf(density, 72, NAN).metres, 0.035);
  EXPECT_EQ(FocalOf(equivalent, 72, 72, 0, 1000).metres, 0.035);
  EXPECT_NEAR(FocalOf(density, 300, 72).metres, 0.035 * 2540 / 300, 1e-15); // the horizontal density's
  EXPECT_NEAR(FocalOf(equivalent, 72, 144).metres,
              84 / std::hypot(36, 24) * std::hypot(1500 / 72.0, 1000 / 144.0) * 0.0254, 1e-15);
}

TEST(ExifFocalDistance, FocalLengthStoredAsTextIsPassedOver) {
  Contara::ITaggedValSetImp set;
  set.AddStrValue(kExifFocalLength, "35");
  const TExifFocal answer = ExifFocalDistance(set, 72, 72, 1500, 1000);
  EXPECT_EQ(answer.kind, TExifFocalKind::kNone);
  EXPECT_EQ(answer.metres, 0.0);
}

TEST(PhotoDpi, BelowTenCountsAsTen) {
  EXPECT_EQ(PhotoDpi(0), 10.0);
  EXPECT_EQ(PhotoDpi(9), 10.0);
  EXPECT_EQ(PhotoDpi(10), 10.0);
  EXPECT_EQ(PhotoDpi(72), 72.0);
}

} // namespace
} // namespace Vantor
