// The focal distance of a photograph in its own units from the EXIF focal length: the sensor's density,
// the 35-mm equivalent (also alone), resized and cropped photos left free, the millimetres alone, the
// lens window every tag's focal distance passes, the digital zoom, the tags a value comes from, and the
// values that are passed over. Sets built by hand;
// files written by exiftool are read in SrcImgRectificationTest.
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
                         kNoSensor = TExifFocalKind::kNoSensor, kNone = TExifFocalKind::kNone,
                         kNoLens = TExifFocalKind::kNoLens, kZoomed = TExifFocalKind::kZoomed;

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
      {"frame written a pixel off", with({focal, equivalent}, frame(1501, 999)), kFixed, ByEquivalent(84, 72)},
      // Resized or cropped: the pixels differ from the frame the tags describe. A copy at half the size
      // and the centre half of the frame (its aspect kept) carry the same tags; the first has half the
      // focal distance in its pixels, the second the whole one: both are left free.
      {"tags half apart, no frame", {focal, density, {kExifFocalLengthIn35mmFilm, {42}, false}}, kResized, 0},
      {"tags half apart, the photo's frame", with({focal, density, {kExifFocalLengthIn35mmFilm, {42}, false}}, frame(1500, 1000)),
       kResized, 0},
      {"half-size copy or centre crop", with({focal, density, equivalent}, frame(3000, 2000)), kResized, 0},
      {"half-size copy turned", with({focal, density, equivalent}, frame(2000, 3000)), kResized, 0},
      {"half-size copy, density only", with({focal, density}, frame(3000, 2000)), kResized, 0},
      {"half-size copy, the equivalent only", with({focal, equivalent}, frame(3001, 1999)), kResized, 0},
      {"crop of another aspect", with({focal, density, equivalent}, frame(1500, 2000)), kResized, 0},
      {"crop of another aspect, density only", with({focal, density}, frame(3000, 1000)), kResized, 0},
      // The 35-mm equivalent without the lens's millimetres: the equivalent of the whole frame.
      {"the equivalent alone", {equivalent}, kFixed, ByEquivalent(84, 72)},
      {"the equivalent alone beside a density", {density, equivalent}, kFixed, ByEquivalent(84, 72)},
      {"the equivalent alone, the photo's frame", with({equivalent}, frame(1500, 1000)), kFixed, ByEquivalent(84, 72)},
      {"the equivalent alone, a half-size copy", with({equivalent}, frame(3000, 2000)), kResized, 0},
      // The millimetres alone: a film scanned at its density, or no camera at a nominal density.
      {"millimetres alone, 2540 dpi", {focal}, kFixed, 0.035, 2540},
      {"millimetres alone, 72 dpi", {focal}, kNoSensor, 0},
      {"millimetres alone, 300 dpi", {focal}, kNoSensor, 0, 300},
      {"zero density, 2540 dpi", {focal, {kExifFocalPlaneXResolution, {0}}}, kFixed, 0.035, 2540},
      {"two densities, 2540 dpi", {focal, {kExifFocalPlaneXResolution, {2540, 2540}}}, kFixed, 0.035, 2540},
      {"zero equivalent, 72 dpi", {focal, {kExifFocalLengthIn35mmFilm, {0}, false}}, kNoSensor, 0},
      {"half-size copy, millimetres alone, 2540 dpi", with({focal}, frame(3000, 2000)), kResized, 0, 2540},
      // Neither a focal length nor an equivalent.
      {"no focal length", {density}, kNone, 0},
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

// Every focal distance a tag gives passes the window of camera lenses, 12 to 2400 mm in 35-mm terms,
// before it is taken or compared: a 35-mm equivalent of 65535 was fixed as 770 m of a 72-dpi photo,
// and a focal-plane resolution of 1 per inch as 0.49 mm. The rows lie at each end of the window (the
// equivalent's whole millimetres exactly, the sensor's density a hair inside) and past it.
TEST(ExifFocalDistance, AFocalDistanceNoCameraLensHasIsLeftFreeWhicheverTagGivesIt) {
  const TEntry inch{kExifFocalPlaneResolutionUnit, {2}, false};
  const auto lens = [](double mm) { return TEntry{kExifFocalLength, {mm}}; };
  const auto equivalent = [](double mm) { return TEntry{kExifFocalLengthIn35mmFilm, {mm}, false}; };
  const auto density = [](double perInch) { return TEntry{kExifFocalPlaneXResolution, {perInch}}; };
  constexpr char kDensityTags[] = "FocalLength, FocalPlaneXResolution";
  constexpr char kEquivalentTag[] = "FocalLengthIn35mmFormat";
  // 1 mm of this sensor's lens is 2.4 mm in 35-mm terms.
  const struct {
    const char* name;
    std::vector<TEntry> entries;
    TExifFocalKind kind;
    double metres;             // kFixed
    double equivalentMm = 0;   // kNoLens
    const char* tags = "";     // kNoLens
    double dpi = 72;
  } rows[] = {
      {"equivalent 12", {lens(35), equivalent(12)}, kFixed, ByEquivalent(12, 72)},
      {"equivalent 11", {lens(35), equivalent(11)}, kNoLens, 0, 11, kEquivalentTag},
      {"equivalent 2400", {lens(35), equivalent(2400)}, kFixed, ByEquivalent(2400, 72)},
      {"equivalent 2401", {lens(35), equivalent(2401)}, kNoLens, 0, 2401, kEquivalentTag},
      {"equivalent 65535", {lens(35), equivalent(65535)}, kNoLens, 0, 65535, kEquivalentTag},
      {"equivalent 65535 beside a good density", {lens(35), density(2540), inch, equivalent(65535)}, kNoLens, 0, 65535,
       kEquivalentTag},
      {"density: 5.01 mm (12.02)", {lens(5.01), density(2540), inch}, kFixed, AtDensity(72) * 5.01 / 35},
      {"density: 4.99 mm (11.98)", {lens(4.99), density(2540), inch}, kNoLens, 0, 11.976, kDensityTags},
      {"density: 999 mm (2397.6)", {lens(999), density(2540), inch}, kFixed, AtDensity(72) * 999 / 35},
      {"density: 1001 mm (2402.4)", {lens(1001), density(2540), inch}, kNoLens, 0, 2402.4, kDensityTags},
      {"1 pixel per inch", {lens(35), density(1), inch}, kNoLens, 0, 84.0 / 2540, kDensityTags},
      {"1 pixel per inch beside a good equivalent", {lens(35), density(1), inch, equivalent(84)}, kNoLens, 0, 84.0 / 2540,
       kDensityTags},
      {"65535 mm on the sensor", {lens(65535), density(2540), inch}, kNoLens, 0, 65535 * 2.4, kDensityTags},
      {"vertical density alone", {lens(1001), {kExifFocalPlaneYResolution, {2540}}, inch}, kNoLens, 0, 2402.4,
       "FocalLength, FocalPlaneYResolution"},
      // The sensor's density counts the pixels of the frame the camera wrote: a quarter-size copy of a
      // 1200 mm lens on a 60 x 40 mm sensor (720 mm in 35-mm terms) is a lens's, though at the copy's
      // diagonal it would be 2880 mm; the copy is left free as resized.
      {"quarter-size copy, density alone",
       {lens(1200), density(2540), inch, {kExifPixelXDimension, {6000}, false}, {kExifPixelYDimension, {4000}, false}},
       kResized, 0},
      {"equivalent 11 alone", {equivalent(11)}, kNoLens, 0, 11, kEquivalentTag},
      // The millimetres alone are judged as before: no lens at this density.
      {"1 mm alone on a film scanned at 2540 dpi", {lens(1)}, kNoSensor, 0, 0, "", 2540},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TExifFocal answer = FocalOf(row.entries, row.dpi, row.dpi);
    EXPECT_EQ(answer.kind, row.kind);
    EXPECT_NEAR(answer.metres, row.metres, 1e-12 * (1 + row.metres));
    EXPECT_NEAR(answer.equivalentMm, row.equivalentMm, 1e-9 * (1 + row.equivalentMm));
    if (row.kind == kNoLens) {
      EXPECT_STREQ(answer.tags, row.tags);
    }
  }
}

// A digital zoom magnifies the photo's pixels over the lens's: the millimetres and the sensor's density
// never hold it, the 35-mm equivalent holds it in some cameras (Apple's) and not in others. Where the
// equivalent is the density's focal distance times the zoom it is applied; a phone photo of a 2x zoom
// once got half its focal distance, or the "resized or cropped" box where both tags were written.
TEST(ExifFocalDistance, ADigitalZoomIsAppliedWhereTheTagsShowItElseTheFocalDistanceIsLeftFree) {
  const TEntry focal{kExifFocalLength, {35}}, inch{kExifFocalPlaneResolutionUnit, {2}, false};
  const TEntry density{kExifFocalPlaneXResolution, {2540}};
  const auto equivalent = [](double mm) { return TEntry{kExifFocalLengthIn35mmFilm, {mm}, false}; };
  const auto zoom = [](double ratio) { return TEntry{kExifDigitalZoomRatio, {ratio}}; };
  const struct {
    const char* name;
    std::vector<TEntry> entries;
    TExifFocalKind kind;
    double metres;
    double zoom = 0;
    double dpi = 72;
  } rows[] = {
      {"2x, the equivalent holds it", {focal, density, inch, equivalent(168), zoom(2)}, kFixed, AtDensity(72) * 2},
      {"2x, within 5 %", {focal, density, inch, equivalent(175), zoom(2)}, kFixed, AtDensity(72) * 2},
      {"1.4x, the equivalent holds it", {focal, density, inch, equivalent(118), zoom(1.4)}, kFixed, AtDensity(72) * 1.4},
      {"2x, the equivalent without it", {focal, density, inch, equivalent(84), zoom(2)}, kZoomed, 0, 2},
      {"2x, the equivalent alone", {focal, equivalent(168), zoom(2)}, kZoomed, 0, 2},
      {"2x, the density alone", {focal, density, inch, zoom(2)}, kZoomed, 0, 2},
      {"2x, the millimetres alone on a film scan", {focal, zoom(2)}, kZoomed, 0, 2, 2540},
      {"1x: none", {focal, density, inch, equivalent(84), zoom(1)}, kFixed, AtDensity(72)},
      {"0: none used", {focal, density, inch, equivalent(84), zoom(0)}, kFixed, AtDensity(72)},
      {"0.5: none", {focal, equivalent(84), zoom(0.5)}, kFixed, ByEquivalent(84, 72)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TExifFocal answer = FocalOf(row.entries, row.dpi, row.dpi);
    EXPECT_EQ(answer.kind, row.kind);
    EXPECT_NEAR(answer.metres, row.metres, 1e-12 * (1 + row.metres));
    EXPECT_EQ(answer.zoom, row.zoom);
  }
}

TEST(FocalLength35mm, TheFocalDistanceOverThePhotosDiagonalInTheFilmsTerms) {
  // 35 mm on a 36 x 24 mm film scanned at 2540 dpi (3600 x 2400 pixels) is 35 mm; the same photo's
  // pixels at 72 dpi make 35 mm of it a 1 mm lens in 35-mm terms.
  EXPECT_NEAR(FocalLength35mm(0.035, 2540, 2540, 3600, 2400), 35, 1e-12);
  EXPECT_NEAR(FocalLength35mm(0.035, 72, 72, 3600, 2400), 35 * 72 / 2540.0, 1e-12);
  EXPECT_NEAR(FocalLength35mm(0.035, 2540, 1270, 3600, 1200), 35, 1e-12);
  EXPECT_EQ(FocalLength35mm(0.035, 0, 72, 3600, 2400), 0);
  EXPECT_EQ(FocalLength35mm(0.035, 72, 72, 0, 2400), 0);
  EXPECT_FALSE(IsLensFocalLength35mm(11.999));
  EXPECT_TRUE(IsLensFocalLength35mm(12));
  EXPECT_TRUE(IsLensFocalLength35mm(2400));
  EXPECT_FALSE(IsLensFocalLength35mm(2400.001));
  EXPECT_FALSE(IsLensFocalLength35mm(NAN));
  EXPECT_EQ(PhotoDpiText(72, 72), "72");
  EXPECT_EQ(PhotoDpiText(72, 96), "72 x 96");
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
  // An equivalent alone needs the photo's frame to be converted.
  EXPECT_EQ(FocalOf({{kExifFocalLengthIn35mmFilm, {84}, false}}, 72, 72, 0, 1000).kind, kNone);
}

// What the run names as the focal distance's source: the tags a fixed focal distance comes from.
TEST(ExifFocalDistance, AFixedFocalDistanceNamesTheTagsItComesFrom) {
  const TEntry focal{kExifFocalLength, {35}}, inch{kExifFocalPlaneResolutionUnit, {2}, false};
  const TEntry equivalent{kExifFocalLengthIn35mmFilm, {84}, false};
  const struct {
    const char* name;
    std::vector<TEntry> entries;
    const char* tags;
    double dpi = 72;
  } rows[] = {
      {"x density", {focal, {kExifFocalPlaneXResolution, {2540}}, inch}, "FocalLength, FocalPlaneXResolution"},
      {"y density", {focal, {kExifFocalPlaneYResolution, {2540}}, inch}, "FocalLength, FocalPlaneYResolution"},
      {"a zoom the equivalent holds",
       {focal, {kExifFocalPlaneXResolution, {2540}}, inch, {kExifFocalLengthIn35mmFilm, {168}, false}, {kExifDigitalZoomRatio, {2}}},
       "FocalLength, FocalPlaneXResolution, DigitalZoomRatio"},
      {"the equivalent beside the millimetres", {focal, equivalent}, "FocalLengthIn35mmFormat"},
      {"the equivalent alone", {equivalent}, "FocalLengthIn35mmFormat"},
      {"the millimetres of a film scan", {focal}, "FocalLength", 2540},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TExifFocal answer = FocalOf(row.entries, row.dpi, row.dpi);
    EXPECT_EQ(answer.kind, kFixed);
    EXPECT_STREQ(answer.tags, row.tags);
  }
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
