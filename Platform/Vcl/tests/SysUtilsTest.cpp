#include "Vcl/SysUtils.h"

#include "Vcl/tests/TempFolder.h"

#include <gtest/gtest.h>

namespace Vcl {
namespace {

TEST(Trim, RemovesControlCharactersAndBlanksAtBothEndsOnly) {
  struct Case { std::string_view text; const char* trimmed; };
  const Case kCases[] = {
      {"", ""},           {" \t\r\n", ""},         {"a", "a"},
      {"  a b  ", "a b"}, {"\x01x\x1f", "x"},      {std::string_view("\0y\0", 3), "y"},
      {"\x7f", "\x7f"},   {"\xc3\xa9 ", "\xc3\xa9"}, // bytes above 127 are text, not blanks
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Trim(c.text), c.trimmed);
  }
}

TEST(SameText, IgnoresTheCaseOfAsciiLettersOnly) {
  struct Case { const char* a; const char* b; bool same; };
  const Case kCases[] = {
      {"", "", true},        {"JobMRUList", "jobmrulist", true}, {"a", "ab", false},
      {"@", "`", false},     {"[", "{", false}, // neighbours of the letter ranges
      {"\xc3\xa9", "\xc3\x89", false},      // é and É are different bytes
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameText(c.a, c.b), c.same);
    EXPECT_EQ(SameText(c.b, c.a), c.same);
  }
}

TEST(ExtractFileParts, SplitAtEitherSeparatorAndTheLastDotOfTheName) {
  struct Case { const char* name; const char* path; const char* file; const char* ext; };
  const Case kCases[] = {
      {"/a/b.txt", "/a/", "b.txt", ".txt"},
      {"C:\\a\\b.~txt", "C:\\a\\", "b.~txt", ".~txt"},
      {"/a.d/readme", "/a.d/", "readme", ""},
      {"x.tar.gz", "", "x.tar.gz", ".gz"},
      {"/home/u/.bashrc", "/home/u/", ".bashrc", ".bashrc"},
      {"name.", "", "name.", "."},
      {"/dir/", "/dir/", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
  }
}

TEST(FileExists, TrueForFilesOnly) {
  OrtivexTest::TTempFolder folder;
  OrtivexTest::WriteBytes(folder.File("f"), "x");
  EXPECT_TRUE(FileExists(folder.File("f")));
  EXPECT_FALSE(FileExists(folder.File("missing")));
  EXPECT_FALSE(FileExists(folder.Path().string()));
}

} // namespace
} // namespace Vcl
