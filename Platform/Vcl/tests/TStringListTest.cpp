#include "Vcl/TStringList.h"

#include "Fundal/testing/NewFailure.h"
#include "Vcl/tests/TempFolder.h"

#include <gtest/gtest.h>

namespace Vcl {
namespace {

std::vector<AnsiString> Lines(const TStringList& list) {
  std::vector<AnsiString> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

TEST(TStringListLoadFromFile, SplitsAtCrAndLfAndCrLf) {
  struct Case { const char* name; std::string_view bytes; std::vector<AnsiString> lines; };
  const Case kCases[] = {
      {"Empty", "", {}},
      {"NoLineEnd", "a", {"a"}},
      {"Mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"EndedLastLine", "a\r\n", {"a"}},
      {"EmptyLines", "\n\r\n\r", {"", "", ""}},
      {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
      {"BlanksKept", " a ;b \n", {" a ;b "}},
      {"ZeroByteKept", std::string_view("a\0b", 3), {std::string("a\0b", 3)}},
  };
  OrtivexTest::TTempFolder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OrtivexTest::WriteBytes(folder.File(c.name), c.bytes);
    TStringList list;
    list.Add("old");
    ASSERT_TRUE(list.LoadFromFile(folder.File(c.name)));
    EXPECT_EQ(Lines(list), c.lines);
  }
}

TEST(TStringListLoadFromFile, MissingFileOrFolderFailsAndEmpties) {
  OrtivexTest::TTempFolder folder;
  for (const std::string& name : {folder.File("missing"), folder.Path().string()}) {
    SCOPED_TRACE(name);
    TStringList list;
    list.Add("old");
    EXPECT_FALSE(list.LoadFromFile(name));
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(TStringListAdd, AnswersTheIndexOfTheNewLine) {
  TStringList list;
  EXPECT_EQ(list.Add("a"), 0);
  EXPECT_EQ(list.Add("b"), 1);
  EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"a", "b"}));
}

TEST(TStringList, OutOfMemoryAnswersFailureAndLeavesTheListAsBeforeOrEmpty) {
  using Fundal::Testing::ForEveryNewFailure;
  OrtivexTest::TTempFolder folder;
  const AnsiString name = folder.File("f");
  OrtivexTest::WriteBytes(name, "the first line of the file\nthe second line of the file\n");
  TStringList list;
  ForEveryNewFailure([&] { return list.LoadFromFile(name); },
                     [&](bool loaded, uint32_t failing) {
                       EXPECT_EQ(loaded, failing == 0) << failing;
                       EXPECT_EQ(list.Count(), failing == 0 ? 2 : 0);
                     });
  const AnsiString line = "a third line, long enough to need memory of its own";
  ForEveryNewFailure([&] { return list.Add(line); },
                     [&](int index, uint32_t failing) {
                       EXPECT_EQ(index, failing == 0 ? 2 : -1) << failing;
                       EXPECT_EQ(list.Count(), failing == 0 ? 3 : 2);
                       if (failing == 0) {
                         EXPECT_EQ(list[2], line);
                       }
                     });
}

} // namespace
} // namespace Vcl
