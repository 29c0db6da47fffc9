#include "Toolra/StoredSpelling.h"

#include "Fundal/testing/FatDisk.h"
#include "Vcl/tests/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

TEST(EqualIgnoringCase, FoldsTheCapitalsOfTheScriptsNamesAreWrittenIn) {
  struct Case { const char* a; const char* b; bool equal; };
  const Case kCases[] = {
      {"SITE.VPJ", "site.vpj", true},
      {"Left01_R1.BMP", "LEFT01_r1.bmp", true},
      {"CAFÉ À ÞÆ", "café à þæ", true},           // Latin-1
      {"ŁÓDŹ ŒUVRE Ÿ", "łódź œuvre ÿ", true},      // Latin Extended-A, Ÿ out of its block
      {"ΑΘΗΝΑ", "αθηνα", true},                    // Greek
      {"МОСКВА ЁЖ", "москва ёж", true},            // Cyrillic, Ё among the capitals before А
      {"×", "÷", false},                           // signs, no letters, beside the Latin-1 capitals
      {"site.vpj", "site.vpk", false},
      {"site.vpj", "site.vpj ", false},
      {"", "", true},
      {"\xC3", "\xC3", true},                      // a byte that starts no whole character equals itself
      {"\xC3", "\xE3", false},
      {"\xC3\x89", "\xC3", false},                 // É against its first byte alone
      {"A\xFF", "a\xFF", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualIgnoringCase(c.b, c.a), c.equal);
  }
}

// On a disk that keeps case, a name in other case is another file, or none; each part that exists keeps
// its own spelling, and a path past the last part found is kept as given.
TEST(StoredSpelling, ADiskThatKeepsCaseSpellsEachPartAsGiven) {
  OrtivexTest::TTempFolder folder;
  std::filesystem::create_directories(folder.File("Site/photos"));
  std::ofstream(folder.File("Site/photos/P1.jpg")) << "one";
  std::ofstream(folder.File("Site/photos/p1.jpg")) << "another";
  const std::string root = folder.Path().string();
  for (const char* part : {"/Site/photos/P1.jpg", "/Site/photos/p1.jpg", "/site/PHOTOS/p1.JPG", "/Site/gone/x"}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(StoredSpelling(root + part), root + part);
  }
  EXPECT_FALSE(SameStoredPath(root + "/Site/photos/P1.jpg", root + "/Site/photos/p1.jpg"));
  EXPECT_TRUE(SameStoredPath(root + "/Site/photos/P1.jpg", root + "/Site/photos/P1.jpg"));
}

// On a FAT disk every part that the disk finds is spelled as its folder stores it, the folders' parts as
// the file's; two spellings of one file are one path, two files are two, whatever their inode numbers.
TEST(StoredSpelling, AFoldingDiskSpellsEachPartFoundAsItsFolderStoresIt) {
  const int mounted = Fundal::Testing::OnEachFatDisk([](const std::string& disk) {
    std::filesystem::create_directory(disk + "Photos");
    std::ofstream(disk + "Photos/left01_R1.bmp") << "rectified";
    std::ofstream(disk + "Photos/site.vpj") << "project";
    struct Case { const char* given; const char* stored; };
    const Case kCases[] = {
        {"PHOTOS/LEFT01_R1.BMP", "Photos/left01_R1.bmp"},
        {"photos/Left01_r1.Bmp", "Photos/left01_R1.bmp"},
        {"Photos/left01_R1.bmp", "Photos/left01_R1.bmp"},
        {"PHOTOS/SITE.VPJ", "Photos/site.vpj"},
        {"PHOTOS/GONE.BMP", "Photos/GONE.BMP"},       // no such file: kept as given from there on
        {"GONE/SITE.VPJ", "GONE/SITE.VPJ"},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.given);
      EXPECT_EQ(StoredSpelling(disk + c.given), disk + c.stored);
    }
    EXPECT_TRUE(SameStoredPath(disk + "PHOTOS/SITE.VPJ", disk + "photos/site.vpj"));
    EXPECT_FALSE(SameStoredPath(disk + "PHOTOS/SITE.VPJ", disk + "photos/left01_r1.bmp"));
    EXPECT_FALSE(SameStoredPath(disk + "PHOTOS/SITE.VPJ", disk + "photos/site_v2.vpj"));
  });
  if (mounted == 0) GTEST_SKIP() << "no FAT disk can be mounted here";
}

} // namespace
} // namespace Toolra
