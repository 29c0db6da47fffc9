// The scales a pattern is drawn at, worked out from the lengths of patterns read from pattern text.
#include "Stripel/HatchScaleRange.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "StripelFixtures.h"

namespace Stripel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The definition of the only pattern of `patText`.
const HatchDefinitionHdr* Definition(testing::TPatRegistry& patterns, const char* patText) {
  const std::vector<HatchID_Dummy*> ids = patterns.AddPatterns(patText);
  HatchDefinitionHdr* def = nullptr;
  EXPECT_EQ(ids.size(), 1u);
  if (ids.size() == 1) {
    EXPECT_EQ(patterns.Registry()->GetHatchDefByID(ids[0], &def), Fundal::kOk);
  }
  return def;
}

TEST(DrawableHatchScales, FromTheShortestSpacingOrRepeatAndTheLongestLength) {
  struct Case {
    const char* name;
    const char* patText;
    double smallest;
    double largest;
  };
  const Case cases[] = {
      // Lines 0.125 apart: a micrometre apart at 8e-6, ten million units at 8e7.
      {"OneFamily", "*ANSI31, Lines\n45, 0,0, 0,.125\n", 8e-6, 8e7},
      // The closer family sets the smallest scale, the wider one the largest.
      {"TwoFamilies", "*TWO, Two\n0, 0,0, 0,.25\n90, 0,0, 0,4\n", 4e-6, 2.5e6},
      // Dashes repeating every 0.0625 along lines 0.5 apart: the repeat must stay told apart too.
      {"ShortRepeat", "*DOTS, Dots\n0, 0,0, 0,.5, .03125,-.03125\n", 1.6e-5, 2e7},
      // A far origin and a long shift are lengths the drawing must hold.
      {"FarOrigin", "*FAR, Far\n0, 100,-250, 0,.5\n", 2e-6, 4e4},
      {"LongShift", "*SHIFT, Shift\n0, 0,0, 50,.5\n", 2e-6, 2e5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TPatRegistry patterns;
    const HatchScaleRange range = DrawableHatchScales(Definition(patterns, c.patText));
    EXPECT_EQ(range.smallest, c.smallest);
    EXPECT_EQ(range.largest, c.largest);
    EXPECT_TRUE(range.scaled);
  }
}

TEST(IsDrawableHatchScale, TheEndsAreDrawnAndNothingBeyondThem) {
  testing::TPatRegistry patterns;
  const HatchDefinitionHdr* lines = Definition(patterns, "*ANSI31, Lines\n45, 0,0, 0,.125\n");
  struct Case {
    double scale;
    bool drawn;
  };
  const Case cases[] = {{1.0, true},
                        {8e-6, true},
                        {8e7, true},
                        {std::nextafter(8e-6, 0.0), false},
                        {std::nextafter(8e7, kInf), false},
                        {-1.0, false},
                        {-8e-6, false},
                        {0.0, false},
                        {-0.0, false},
                        {1e-320, false},
                        {kNaN, false},
                        {kInf, false},
                        {-kInf, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(IsDrawableHatchScale(lines, c.scale), c.drawn);
  }
}

// Without lines to scale (no definition, the solid fill whatever families its file gives it) any scale
// of full precision will do; a pattern with a spacing of 0 draws at none.
TEST(IsDrawableHatchScale, WithoutLinesEveryPositiveNumberAndWithAZeroSpacingNone) {
  testing::TPatRegistry patterns;
  const HatchDefinitionHdr* solid = Definition(patterns, "*Solid, Solid fill\n45, 0,0, 0,.125\n");
  for (const HatchDefinitionHdr* def : {static_cast<const HatchDefinitionHdr*>(nullptr), solid}) {
    SCOPED_TRACE(def == nullptr ? "none" : "solid");
    EXPECT_FALSE(DrawableHatchScales(def).scaled);
    for (const double scale : {1.0, std::numeric_limits<double>::min(), std::numeric_limits<double>::max()})
      EXPECT_TRUE(IsDrawableHatchScale(def, scale)) << scale;
    for (const double scale : {0.0, -1.0, 1e-320, kNaN, kInf})
      EXPECT_FALSE(IsDrawableHatchScale(def, scale)) << scale;
  }
  testing::TPatRegistry flatPatterns;
  const HatchDefinitionHdr* flat = Definition(flatPatterns, "*FLAT, Flat\n0, 0,0, 0,0\n");
  EXPECT_TRUE(DrawableHatchScales(flat).scaled);
  for (const double scale : {1e-300, 1.0, 1e300}) EXPECT_FALSE(IsDrawableHatchScale(flat, scale)) << scale;
}

} // namespace
} // namespace Stripel
