// The installed fonts include DejaVu Sans (fonts-dejavu-core, installed by scripts/install-deps).
#include "SysFonts/IFontSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace SysFonts;

TEST(InstalledFontsEnumFonts, DescribesDejaVuSansAsWesternTrueType) {
  std::vector<TEnumFont> fonts;
  // Copies each record, since the one passed in lasts only for the call.
  InstalledFonts().EnumFonts([&](const TEnumFont& font) { fonts.push_back(font); });
  // Searches by full name because the bold and oblique faces share the family name; the plain face
  // calls its style "Book".
  const auto sans = std::find_if(fonts.begin(), fonts.end(), [](const TEnumFont& f) { return f.fullName == "DejaVu Sans"; });
  ASSERT_NE(sans, fonts.end());
  EXPECT_EQ(sans->faceName, "DejaVu Sans");
  EXPECT_EQ(sans->styleName, "Book");
  EXPECT_EQ(sans->scriptName, "Western");
  EXPECT_EQ(sans->fontType, kTrueTypeFontType);
}

TEST(InstalledFontsRegisteredFonts, NamesExistingFilesInAFixedOrder) {
  const std::vector<TRegisteredFont> files = InstalledFonts().RegisteredFonts();
  const auto sans = std::find_if(files.begin(), files.end(), [](const TRegisteredFont& f) { return f.name == "DejaVu Sans"; });
  ASSERT_NE(sans, files.end());
  EXPECT_EQ(std::filesystem::path(sans->file).filename(), "DejaVuSans.ttf");
  // The paths must be usable as they stand, without FontsFolder in front.
  for (const TRegisteredFont& file : files) EXPECT_TRUE(std::filesystem::exists(file.file)) << file.file;
  // Compares paths only, so several faces from one file count as sorted; the order of their names
  // is not checked.
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end(),
                             [](const TRegisteredFont& a, const TRegisteredFont& b) { return a.file < b.file; }));
}

TEST(InstalledFontsFontsFolder, IsAnExistingFolder) {
  // The interface promises only a name that is not empty; with fonts installed, the folder must
  // exist as well.
  EXPECT_TRUE(std::filesystem::is_directory(InstalledFonts().FontsFolder()));
}

} // namespace
