/*
 * Checks the splitting of CSV rows into trimmed fields, either as a list or into a caller's array,
 * the parsing and composing of int rows with ranges such as 1-3, and the loading of a file into
 * lines. Tables pair input rows with expected results, and the table tests for array output fill
 * the array with a marker first, so that a write beyond the returned count shows. The
 * out-of-memory tests repeat one call with a different allocation failing and expect the answer
 * given for no fields, or null from the loader.
 */
#include "Toolra/CSVRows.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"
#include "Vcl/tests/TempFolder.h"

#include <climits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

using Fields = std::vector<Vcl::AnsiString>;

// A null list reads as no fields, so this alone cannot tell null from an empty list; tests that
// care about the difference compare the pointer as well.
Fields ToFields(const Vcl::TStringList* list) {
  Fields fields;
  for (int i = 0; list != nullptr && i < list->Count(); ++i) fields.push_back((*list)[i]);
  return fields;
}

TEST(SplitCSVRowList, QuotesSwitchTheSeparatorOffAndFieldsAreTrimmed) {
  // The null flag is kept apart from the fields because a row of one empty field, such as a lone
  // separator, gives a list, while a blank row gives none.
  struct Case { const char* row; char separator; bool null; Fields fields; };
  const Case kCases[] = {
      {"a, b ,, \"c,d\"", ',', false, {"a", "b", "", "c,d"}},
      {"a,b, ", ',', false, {"a", "b"}}, // no empty last field
      {",", ',', false, {""}},
      {",x", ',', false, {"", "x"}},
      {"   ", ',', true, {}},
      {"", ',', true, {}},
      {"\"\"", ',', true, {}},            // quotes alone leave nothing
      {"a\"\"b", ',', false, {"ab"}},     // no escaped quote
      {"x\" y;z\" w;v", ';', false, {"x y;z w", "v"}},
      {"\"open;a", ';', false, {"open;a"}},
      {"12.5", ',', false, {"12.5"}},
      {"1\t2\t", '\t', false, {"1", "2"}}, // the row is trimmed first: the last tab goes with it
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.row);
    const auto list = SplitCSVRow(c.separator, c.row);
    EXPECT_EQ(list == nullptr, c.null);
    EXPECT_EQ(ToFields(list.get()), c.fields);
  }
}

TEST(SplitCSVRowArray, StoresTheLastFieldOnlyAfterASeparatorAndWithinTheLimit) {
  struct Case { int maxFields; const char* row; Fields fields; };
  const Case kCases[] = {
      {11, "1,2,3,4,5", {"1", "2", "3", "4", "5"}},
      {11, "12.5", {}},                   // no separator: no field, unlike the list form
      {2, "a,b,c", {"a", "b"}},
      {3, "a,b,", {"a", "b"}},
      {3, "a,b,\"\"", {"a", "b", ""}},    // a quoted empty last field is stored
      {3, " a , \"b,c\" ", {"a", "b,c"}},
      {1, "a,b", {"a"}},
      {0, "a,b", {}},
      {-1, "a,b", {}},
      {5, "   ", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.row) + " max " + std::to_string(c.maxFields));
    // Twelve slots are one more than the largest limit in the table, 11, so even the largest limit
    // leaves a marked slot behind it.
    Fields fields(12, "untouched");
    const int count = SplitCSVRow(c.maxFields, ',', c.row, fields.data());
    ASSERT_EQ(count, static_cast<int>(c.fields.size()));
    EXPECT_EQ(Fields(fields.begin(), fields.begin() + count), c.fields);
    // Slots from the count onwards must keep their marker, also where a limit of 2 cuts a,b,c
    // short after b.
    for (std::size_t i = static_cast<std::size_t>(count); i < fields.size(); ++i) EXPECT_EQ(fields[i], "untouched");
  }
  EXPECT_EQ(SplitCSVRow(3, ',', "a,b", nullptr), 0);
}

TEST(SplitCSVRowLine, SplitsTheLineAtTheIndexAndRefusesOthers) {
  Vcl::TStringList list;
  list.Add("a;b");
  list.Add(" ");
  EXPECT_EQ(ToFields(SplitCSVRow(';', &list, 0).get()), (Fields{"a", "b"}));
  EXPECT_EQ(SplitCSVRow(';', &list, 1), nullptr);
  EXPECT_EQ(SplitCSVRow(';', &list, 2), nullptr);
  EXPECT_EQ(SplitCSVRow(';', &list, -1), nullptr);
  EXPECT_EQ(SplitCSVRow(';', nullptr, 0), nullptr);
}

TEST(ParseCSVRowOfInts, ReadsNumbersAndRangesLikeScanfLongDashLong) {
  struct Case { int maxValues; const char* row; std::vector<int> values; };
  // Limits count values and not fields: 1-10 with a limit of 4 stops inside the range. The range
  // from 2147483647 to itself must end after one value, since stepping an int beyond it would
  // overflow.
  const Case kCases[] = {
      {4, "1-10", {1, 2, 3, 4}},
      {20, "1-3,5,7-8", {1, 2, 3, 5, 7, 8}},
      {20, "-5--3", {-5, -4, -3}},
      {20, "-5", {-5}},
      {20, "2 - 5", {2}},                 // a blank before the dash ends the first number
      {20, "2- 5", {2, 3, 4, 5}},         // blanks after the dash are skipped like scanf's
      {20, "5-3", {}},
      {20, "x, 7 ,abc,+9", {7, 9}},
      {20, "3-", {3}},
      {20, "3-x", {3}},
      {20, "12.5", {12}},
      {20, "", {}},
      {0, "1", {}},
      {20, "2147483646-2147483647", {2147483646, 2147483647}},
      {20, "-2147483648", {INT_MIN}},
      {20, "2147483648,4", {4}},          // outside int: the field is skipped
      {20, "99999999999999999999999,4", {4}},
      {3, "2147483647-2147483647,1-2", {2147483647, 1, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.row);
    // No row expects -77, and 24 slots exceed the largest limit of 20, so the slot at the returned
    // count exists and still shows whether it was written.
    std::vector<int> values(24, -77);
    const int count = ParseCSVRowOfInts(c.maxValues, ',', c.row, values.data());
    ASSERT_EQ(count, static_cast<int>(c.values.size()));
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + count), c.values);
    EXPECT_EQ(values[static_cast<std::size_t>(count)], -77);
  }
}

TEST(ComposeCSVRowOfInts, JoinsAscendingRunsOnly) {
  struct Case { std::vector<int> values; char separator; const char* row; };
  // Two neighbours are enough for a range, so 3,4 becomes 3-4, while equal or falling values stay
  // separate. INT_MAX followed by INT_MIN must not count as a run, which a wrapping addition of 1
  // would make of it.
  const Case kCases[] = {
      {{1, 2, 3, 5, 7, 8}, ',', "1-3,5,7-8"}, {{7}, ',', "7"},        {{3, 4}, ';', "3-4"},
      {{3, 3}, ',', "3,3"},                   {{3, 2}, ',', "3,2"},    {{-2, -1, 0}, ',', "-2-0"},
      {{}, ',', ""},                          {{INT_MAX, INT_MIN}, ',', "2147483647,-2147483648"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(ComposeCSVRowOfInts(static_cast<int>(c.values.size()), c.separator, c.values.data()), c.row);
  }
  const int one = 1;
  EXPECT_EQ(ComposeCSVRowOfInts(-1, ',', &one), "");
  EXPECT_EQ(ComposeCSVRowOfInts(1, ',', nullptr), "");
}

TEST(ComposeCSVRowOfInts, ParsingTheComposedRowGivesStrictlyAscendingValuesBack) {
  // The fixed seed makes the 200 rounds the same in each run, so a failure can be repeated.
  std::mt19937 random(4);
  for (int round = 0; round < 200; ++round) {
    std::vector<int> values;
    int next = static_cast<int>(random() % 20);
    for (std::size_t n = random() % 12; n > 0; --n) {
      values.push_back(next);
      // Steps of 1 to 3 keep the values strictly ascending: a step of 1 extends a run, while 2 or
      // 3 starts a new one.
      next += 1 + static_cast<int>(random() % 3);
    }
    const Vcl::AnsiString row = ComposeCSVRowOfInts(static_cast<int>(values.size()), ',', values.data());
    SCOPED_TRACE(row);
    // The spare slot gives the parser room to return one value too many, which the count check
    // would then catch. It also keeps the array non-empty when no values were drawn.
    std::vector<int> back(values.size() + 1);
    EXPECT_EQ(ParseCSVRowOfInts(static_cast<int>(back.size()), ',', row, back.data()), static_cast<int>(values.size()));
    back.pop_back();
    EXPECT_EQ(back, values);
  }
}

TEST(LoadCSVFile, LoadsLinesOrAnswersNull) {
  OrtivexTest::TTempFolder folder;
  // The text mixes CR LF, an empty line and a last line without a line end; three lines must come
  // back, with the blanks and quotes inside them kept.
  OrtivexTest::WriteBytes(folder.File("codes.csv"), "1;Walls; 3 \r\n\r\n2;\"Floor;s\"");
  const auto list = LoadCSVFile(folder.File("codes.csv"));
  EXPECT_EQ(ToFields(list.get()), (Fields{"1;Walls; 3 ", "", "2;\"Floor;s\""}));
  EXPECT_EQ(ToFields(SplitCSVRow(';', list.get(), 2).get()), (Fields{"2", "Floor;s"}));
  EXPECT_EQ(LoadCSVFile(folder.File("missing.csv")), nullptr);
  Fundal::FailNthAllocation(1);
  // The same file loaded above, so null here comes from the failed allocation and not from the
  // file.
  EXPECT_EQ(LoadCSVFile(folder.File("codes.csv")), nullptr);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(SplitCSVRow(';', "a;b"), nullptr);
}

// Memory running out inside any of the functions, at each allocation in turn, gives the answer of a
// row without fields: never an exception (the array form and the list form used to let one escape).
TEST(SplitCSVRow, OutOfMemoryAnswersLikeARowWithoutFields) {
  // The row and the expected fields are built before the runs, so the failures strike only inside
  // the call under test.
  const Vcl::AnsiString row = " first field, \"second, with a comma\" ,third field that is long ";
  const Fields expected{"first field", "second, with a comma", "third field that is long"};
  using Fundal::Testing::ForEveryNewFailure;
  ForEveryNewFailure([&] { return SplitCSVRow(',', row); },
                     [&](const std::unique_ptr<Vcl::TStringList>& list, uint32_t failing) {
                       // A failing value of 0 marks the run in which nothing failed; in the other
                       // runs ToFields accepts a null list as well as an empty one.
                       EXPECT_EQ(ToFields(list.get()), failing == 0 ? expected : Fields{}) << failing;
                     });
  Vcl::TStringList lines;
  ASSERT_EQ(lines.Add(row), 0);
  ForEveryNewFailure([&] { return SplitCSVRow(',', &lines, 0); },
                     [&](const std::unique_ptr<Vcl::TStringList>& list, uint32_t failing) {
                       EXPECT_EQ(ToFields(list.get()), failing == 0 ? expected : Fields{}) << failing;
                     });
  Vcl::AnsiString fields[3];
  ForEveryNewFailure([&] { return SplitCSVRow(3, ',', row, fields); },
                     [&](int count, uint32_t failing) {
                       EXPECT_EQ(count, failing == 0 ? 3 : 0) << failing;
                       if (failing == 0) {
                         EXPECT_EQ(Fields(fields, fields + 3), expected);
                       }
                     });
  const Vcl::AnsiString numbers = "1-3, 5, 7-8, 100000, 200000, 300000, 400000, 500000, 600000, 700000";
  int values[16];
  // The 13 values are 3 from 1-3, 1 from 5, 2 from 7-8 and 7 single numbers. A failure must give
  // 0, not the number stored so far.
  ForEveryNewFailure([&] { return ParseCSVRowOfInts(16, ',', numbers, values); },
                     [&](int count, uint32_t failing) { EXPECT_EQ(count, failing == 0 ? 13 : 0) << failing; });
  const int runs[] = {1, 2, 3, 5, 7, 8, 1000000, 2000000, 3000000, 4000000};
  ForEveryNewFailure([&] { return ComposeCSVRowOfInts(10, ',', runs); },
                     [&](const Vcl::AnsiString& composed, uint32_t failing) {
                       EXPECT_EQ(composed, failing == 0 ? "1-3,5,7-8,1000000,2000000,3000000,4000000" : "") << failing;
                     });
}

TEST(LoadCSVFile, OutOfMemoryAnswersNull) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("a rather long file name for the test.csv");
  OrtivexTest::WriteBytes(name, "first line of the file\nsecond line of the file\n");
  Fundal::Testing::ForEveryNewFailure([&] { return LoadCSVFile(name); },
                                      [&](const std::unique_ptr<Vcl::TStringList>& list, uint32_t failing) {
                                        // Null must appear exactly when an allocation failed, so a
                                        // list with only part of the lines is not accepted.
                                        EXPECT_EQ(list == nullptr, failing != 0) << failing;
                                        if (list != nullptr) {
                                          EXPECT_EQ(list->Count(), 2);
                                        }
                                      });
}

} // namespace
} // namespace Toolra
