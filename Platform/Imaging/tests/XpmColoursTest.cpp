/*
 * Checks the rewriting of an XPM's colour names to hex values. Small XPM texts are built from a
 * colour table and a counts string, passed through XpmWithHexColours with X11ColourOfDisputedName
 * as the lookup, and compared whole, so a change outside the table fails too. The lookup is also
 * tested alone.
 */
#include "Imaging/XpmColours.h"

#include <string>

#include <gtest/gtest.h>

namespace Imaging {
namespace {

// `table` goes in raw: each entry brings its own quotes, comma and newline. The counts are width,
// height, colours and characters per pixel.
std::string Xpm(const std::string& table, const std::string& counts = "2 1 2 1") {
  return "/* XPM */\nstatic char *x[] = {\n\"" + counts + "\",\n" + table + "\"ab\"\n};\n";
}

std::string Rewritten(const std::string& xpm) { return XpmWithHexColours(xpm, X11ColourOfDisputedName); }

TEST(X11ColourOfDisputedName, GivesX11sValuesWhateverTheCase) {
  RGBQUAD c{};
  ASSERT_TRUE(X11ColourOfDisputedName("GREY", &c));
  EXPECT_EQ(c.rgbRed, 190);
  ASSERT_TRUE(X11ColourOfDisputedName("Green", &c));
  EXPECT_EQ(c.rgbGreen, 255);
  EXPECT_EQ(c.rgbRed, 0);
  EXPECT_FALSE(X11ColourOfDisputedName("navy", &c));
  // The whole name must match: beginning with "green" is not enough.
  EXPECT_FALSE(X11ColourOfDisputedName("greenish", &c));
}

TEST(XpmWithHexColours, RewritesOnlyTheColourTable) {
  struct Case {
    const char* name;
    std::string in, out; // out "" when nothing changes
  };
  // With two characters per pixel, the first two spaces of "   c green" are the pixel code and the
  // third separates it from the key. In PixelRowsNotTouched the counts promise two colours, so the
  // third string is past the table.
  const Case cases[] = {
      {"DisputedNames", Xpm("\"a c green\",\n\"b c Gray\",\n"), Xpm("\"a c #00FF00\",\n\"b c #BEBEBE\",\n")},
      {"OtherKeysKeptSymbolicNameLeft", Xpm("\"a s green c purple m white\",\n\"b c #102030\",\n"),
       Xpm("\"a s green c #A020F0 m white\",\n\"b c #102030\",\n")},
      {"CommentBetweenEntries", Xpm("\"a c maroon\",\n/* grey */\n\"b c grey\",\n"), Xpm("\"a c #B03060\",\n/* grey */\n\"b c #BEBEBE\",\n")},
      {"SpaceAsPixelCode", Xpm("\"   c green\",\n\"b  c None\",\n", "2 1 2 2"), Xpm("\"   c #00FF00\",\n\"b  c None\",\n", "2 1 2 2")},
      {"NoDisputedName", Xpm("\"a c navy\",\n\"b c white\",\n"), ""},
      {"PixelRowsNotTouched", Xpm("\"a c navy\",\n\"b c white\",\n\"green\",\n"), ""},
      {"NotAKey", Xpm("\"a x green\",\n\"b c grey\",\n"), Xpm("\"a x green\",\n\"b c #BEBEBE\",\n")},
      {"KeyWithoutValue", Xpm("\"a c\",\n\"b c grey\",\n"), Xpm("\"a c\",\n\"b c #BEBEBE\",\n")},
      {"CodeLongerThanTheEntry", Xpm("\"a\",\n\"b c grey\",\n", "2 1 2 2"), ""},
      {"NoCounts", "/* XPM */\nstatic char *x[] = {\n\"two\",\n\"a c grey\"};\n", ""},
      {"NotXpm", "! XPM2\n2 1 2 1\na c grey\n", ""},
      {"Unterminated", "/* XPM */\n{\"2 1 2 1\",\n\"a c grey", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewritten(c.in), c.out) << c.name;
}

} // namespace
} // namespace Imaging
