#include "Autrel/ACADColors.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Autrel/testing/TTempFolder.h"
#include "Fundal/testing/ShellWord.h"

namespace Autrel {
namespace {

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += static_cast<uint32_t>(d * d);
  }
  return sum;
}

TEST(ACADColorTable, EqualsTheStandardPaletteOfEzdxf) {
  Testing::TTempFolder folder;
  std::string rows;
  for (uint32_t i = 1; i < 256; ++i) rows += std::to_string(i) + " " + std::to_string(ACADColorTable[i]) + "\n";
  const std::string table = folder.Write("aci.txt", rows);
  const std::string checker = (std::filesystem::path(ORTIVEX_TEST_DATA).parent_path() / "check_aci.py").string();
  const std::string command =
      "/usr/bin/python3 " + Fundal::Testing::ShellWord(checker) + " " + Fundal::Testing::ShellWord(table);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(MapACADColorToRGB, GivesTheTableAndBlackPastIt) {
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(MapACADColorToRGB(i), ACADColorTable[i]) << i;
  EXPECT_EQ(MapACADColorToRGB(256), 0u);
  EXPECT_EQ(MapACADColorToRGB(0xFFFFFFFF), 0u);
}

TEST(FindNearestACADColor, NamedColours) {
  struct Case {
    const char* name;
    uint32_t color;
    uint32_t index;
  };
  const Case cases[] = {
      {"White", 0xFFFFFF, 7},            // 7 before 255
      {"Black", 0x000000, 250},          // not 0, which is no drawing colour
      {"Red", 0x0000FF, 1},              // 0x00BBGGRR
      {"Blue", 0xFF0000, 5},
      {"HighByteIgnored", 0xFF00FFFF, 2}, // yellow
      {"ByLayerMarker", 0xFFFFFFFF, 7},  // the marker -1 read as a colour is white
      {"NearlyWhite", 0xFEFEFE, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(FindNearestACADColor(c.color), c.index) << c.name;
}

TEST(FindNearestACADColor, EveryPaletteColourGivesItsFirstIndex) {
  for (uint32_t i = 1; i < 256; ++i) {
    uint32_t first = 1;
    while (ACADColorTable[first] != ACADColorTable[i]) ++first;
    EXPECT_EQ(FindNearestACADColor(ACADColorTable[i]), first) << i;
  }
}

TEST(FindNearestACADColor, MatchesAnExhaustiveSearchOnSeededColours) {
  std::mt19937 random(20240611);
  for (int n = 0; n < 5000; ++n) {
    const uint32_t color = random() & 0xFFFFFF;
    uint32_t best = 1;
    for (uint32_t i = 2; i < 256; ++i)
      if (SquaredDistance(color, ACADColorTable[i]) < SquaredDistance(color, ACADColorTable[best])) best = i;
    ASSERT_EQ(FindNearestACADColor(color), best) << std::hex << color;
  }
}

} // namespace
} // namespace Autrel
