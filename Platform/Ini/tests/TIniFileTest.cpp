/*
 * Runs TIniFile on real files in a temporary folder and mostly judges it by the bytes left on
 * disk, so an edit that disturbs another line shows up. Where the format itself matters, Python's
 * configparser reads the result as a second opinion. Typed reads are tested with a default that
 * tells a refused value from a parsed one. The last test makes memory allocations fail and checks
 * both the answer and the file.
 */
#include "Ini/TIniFile.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Ini/tests/ConfigParser.h"
#include "Vcl/tests/TempFolder.h"

#include <cmath>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace Ini {
namespace {

using Fundal::kFailed;
using Fundal::kOk;
using OrtivexTest::ReadBytes;
using OrtivexTest::WriteBytes;

TEST(TIniFileReadString, AnswersTheDefaultWhenFileSectionOrKeyIsMissing) {
  OrtivexTest::TTempFolder folder;
  // The blanks around key and value test trimming, and the first lookup spells both names in the
  // other case.
  WriteBytes(folder.File("a.ini"), "[S]\nk = v \n");
  const TIniFile file(folder.File("a.ini"));
  EXPECT_EQ(file.ReadString("s", "K", "d"), "v");
  EXPECT_EQ(file.ReadString("S", "other", "d"), "d");
  EXPECT_EQ(file.ReadString("T", "k", "d"), "d");
  EXPECT_EQ(TIniFile(folder.File("missing.ini")).ReadString("S", "k", "d"), "d");
}

TEST(TIniFileWriteString, CreatesTheFileAndWritesEachValueThrough) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("new.ini"));
  EXPECT_EQ(file.WriteString("Printer", "Left", "10"), kOk);
  EXPECT_EQ(file.WriteString("Printer", "Top", "20"), kOk);
  // This differs from the first write in case only, so it must replace that line and keep the
  // spelling "Left" already in the file.
  EXPECT_EQ(file.WriteString("printer", "LEFT", "11"), kOk);
  EXPECT_EQ(ReadBytes(file.FileName()), "[Printer]\nLeft=11\nTop=20\n");
  // A second object has nothing but the file to read from, so the value must have reached the
  // disk.
  EXPECT_EQ(TIniFile(file.FileName()).ReadString("PRINTER", "left", ""), "11");
}

TEST(TIniFileWriteString, KeepsOtherLinesAndIsReadableByConfigParser) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("o.ini"));
  // The CR LF ends must also appear on the added lines, while "Language = it" keeps its blanks
  // because nothing edits it.
  WriteBytes(file.FileName(), "; kept\r\n[StartUp]\r\nLanguage = it\r\n\r\n[Printer]\r\nLeft=1\r\n");
  // The new entry belongs after Language and before the blank line that closes the section.
  EXPECT_EQ(file.WriteString("StartUp", "Splash", "1"), kOk);
  EXPECT_EQ(file.WriteString("HelpSystem", "it", "help it.chm"), kOk);
  // Removing the last entry leaves the header, so [Printer] remains as an empty section.
  EXPECT_EQ(file.DeleteKey("printer", "left"), kOk);
  EXPECT_EQ(ReadBytes(file.FileName()), "; kept\r\n[StartUp]\r\nLanguage = it\r\nSplash=1\r\n\r\n"
                                        "[Printer]\r\n[HelpSystem]\r\nit=help it.chm\r\n");
  using Entries = std::map<std::string, std::string>;
  // The reader is strict about duplicates, so an answer also shows that no section or key was
  // written twice.
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(file.FileName(), "StartUp"),
            (Entries{{"Language", "it"}, {"Splash", "1"}}));
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(file.FileName(), "HelpSystem"),
            (Entries{{"it", "help it.chm"}}));
  // An empty map means the section was found without keys; a missing section would give no map at
  // all.
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(file.FileName(), "Printer"), Entries{});
}

TEST(TIniFileWriteString, ANameThatCannotBeReadAsAFileIsNotOverwritten) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("folder.ini"));
  // A folder under the file's name exists but cannot be read as a file, which must count as a
  // failure and not as a missing file that may be created.
  ASSERT_EQ(::mkdir(file.FileName().c_str(), 0700), 0);
  // This content shows afterwards that the folder was not replaced.
  OrtivexTest::WriteBytes(folder.File("folder.ini/inside"), "x");
  EXPECT_EQ(file.WriteString("S", "k", "2"), kFailed);
  EXPECT_EQ(file.DeleteKey("S", "k"), kFailed);
  EXPECT_EQ(ReadBytes(folder.File("folder.ini/inside")), "x");
}

TEST(TIniFileWriteString, AFolderThatCannotBeWrittenFailsAndLeavesNoFile) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("missing-folder/a.ini"));
  // WriteString creates a missing file but not a missing folder, so the save fails.
  EXPECT_EQ(file.WriteString("S", "k", "1"), kFailed);
  EXPECT_EQ(file.ReadString("S", "k", "none"), "none");
}

TEST(TIniFileDeleteKey, AMissingKeyLeavesTheFileUntouched) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("d.ini"));
  WriteBytes(file.FileName(), "[S]\nk=1");  // no final line end: a rewrite would add one
  EXPECT_EQ(file.DeleteKey("S", "other"), kOk);
  // A missing section, and below a missing file, count as success just like a missing key: the
  // entry is absent either way.
  EXPECT_EQ(file.DeleteKey("T", "k"), kOk);
  EXPECT_EQ(ReadBytes(file.FileName()), "[S]\nk=1");
  EXPECT_EQ(TIniFile(folder.File("none.ini")).DeleteKey("S", "k"), kOk);
}

TEST(TIniFileReadValue, AnswersWhatItFoundOrWhy) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("a.ini"), "[S]\nk = v \nempty=\n");
  const TIniFile file(folder.File("a.ini"));
  struct Case { const char* file; const char* section; const char* key; int32_t code; const char* value; };
  // The "empty" case answers kOk with an empty value, the missing ones kNo; the code is what tells
  // them apart, since `value` is empty in both.
  const Case kCases[] = {
      {"a.ini", "s", "K", kOk, "v"},           {"a.ini", "S", "empty", kOk, ""},
      {"a.ini", "S", "other", Fundal::kNo, ""}, {"a.ini", "T", "k", Fundal::kNo, ""},
      {"missing.ini", "S", "k", Fundal::kNo, ""}, {"", "S", "k", kFailed, ""}, // the folder itself
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + "/" + c.section + "/" + c.key);
    // Starting from a non-empty string catches a failed read that leaves the caller's old value in
    // place.
    std::string value = "stale";
    EXPECT_EQ(TIniFile(folder.File(c.file)).ReadValue(c.section, c.key, value), c.code);
    EXPECT_EQ(value, c.value);
  }
}

TEST(TIniFileReadInteger, AnswersTheDefaultForAnythingButAWholeDecimalNumber) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("n.ini"),
             "[N]\nplain= 42 \nnegative=-7\nplus=+8\nplusMinus=+-8\nhex=0x10\nreal=1.0\ncomma=512,5\n"
             "empty=\nwords=12 apples\nbig=2147483647\ntooBig=2147483648\nsmall=-2147483648\n"
             "zero=0\ntwo=2\n");
  const TIniFile file(folder.File("n.ini"));
  struct Case { const char* key; int32_t integer; bool boolean; };
  // For the integers -1 marks a refused text, as no entry holds that number. The limits are tested
  // from both sides: 2147483647 is read, 2147483648 is one too many. The smallest value is written
  // as a subtraction because 2147483648 does not fit an int before the minus applies.
  const Case kCases[] = {
      {"plain", 42, true},       {"negative", -7, true},  {"plus", 8, true},
      {"plusMinus", -1, false},  {"hex", -1, false},      {"real", -1, false},
      {"comma", -1, false},      {"empty", -1, false},    {"words", -1, false},
      {"big", 2147483647, true}, {"tooBig", -1, false},   {"small", -2147483647 - 1, true},
      {"zero", 0, false},        {"two", 2, true},        {"missing", -1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(file.ReadInteger("n", c.key, -1), c.integer);
    EXPECT_EQ(file.ReadBool("N", c.key, false), c.boolean);
  }
  // The loop's default of false cannot tell a refused text from a parsed zero. With true as the
  // default, "0x10" gives the default and "0" still gives false.
  EXPECT_TRUE(file.ReadBool("N", "hex", true));
  EXPECT_FALSE(file.ReadBool("N", "zero", true));
}

TEST(TIniFileReadFloat, ReadsOnlyFiniteNumbersWithADecimalPoint) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("f.ini"), "[Fixes]\nMaxDFoc=512,5\npoint=512.5\nexp=-1.25e-3\nleading=.5\n"
                                   "plus=+2\nint=7\ninf=inf\nnan=nan\nhuge=1e400\nhexfloat=0x1p3\n");
  const TIniFile file(folder.File("f.ini"));
  struct Case { const char* key; double value; };
  // 512.0 is the default here. "1e400" is beyond the range of a double, about 1.8e308, and must
  // give the default instead of infinity; "0x1p3" would be 8 if hexadecimal forms were accepted.
  const Case kCases[] = {{"MaxDFoc", 512.0}, {"point", 512.5}, {"exp", -1.25e-3}, {"leading", 0.5},
                         {"plus", 2.0},      {"int", 7.0},     {"inf", 512.0},    {"nan", 512.0},
                         {"huge", 512.0},    {"hexfloat", 512.0}, {"missing", 512.0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(file.ReadFloat("Fixes", c.key, 512.0), c.value);
  }
}

TEST(TIniFileWriteFloat, WritesTheShortestTextThatReadsBackExactly) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("w.ini"));
  // 0.1 and 1/3 have no exact binary form, 4.9e-324 is the smallest positive double, and the
  // others cover exponents, a negative sign and a whole number.
  const double values[] = {0.1, 1.0 / 3.0, -2.5e-300, 1e21, 512.0, 4.9e-324};
  for (const double value : values) {
    ASSERT_EQ(file.WriteFloat("F", "v", value), kOk);
    // The comparison is exact on purpose. The default 0.0 is not among the values, so a failed
    // read cannot pass.
    EXPECT_EQ(file.ReadFloat("F", "v", 0.0), value);
  }
  // Replaces the loop's last value, so the file is left with a single "v" line of known text.
  EXPECT_EQ(file.WriteFloat("F", "v", 0.1), kOk);
  EXPECT_EQ(file.WriteInteger("F", "i", -2147483647 - 1), kOk);
  EXPECT_EQ(file.WriteBool("F", "yes", true), kOk);
  EXPECT_EQ(file.WriteBool("F", "no", false), kOk);
  // The refused floats use keys of their own; the final bytes show that neither key was added.
  EXPECT_EQ(file.WriteFloat("F", "nan", std::nan("")), Fundal::kInvalidArg);
  EXPECT_EQ(file.WriteFloat("F", "inf", HUGE_VAL), Fundal::kInvalidArg);
  EXPECT_EQ(ReadBytes(file.FileName()), "[F]\nv=0.1\ni=-2147483648\nyes=1\nno=0\n");
}

TEST(TIniFileWriteSection, AddsAnEmptySectionOnlyWhenMissing) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("s.ini"));
  EXPECT_EQ(file.WriteSection("JobMRUList"), kOk);
  // The name differs in case only, so no second header may appear.
  EXPECT_EQ(file.WriteSection("jobmrulist"), kOk);
  EXPECT_EQ(file.WriteString("LastSession", "MainWindowMaximized", "0"), kOk);
  EXPECT_EQ(file.WriteSection("LastSession"), kOk);
  // The header would be "[a]b]", which reads back as "a".
  EXPECT_EQ(file.WriteSection("a]b"), Fundal::kInvalidArg);
  EXPECT_EQ(ReadBytes(file.FileName()), "[JobMRUList]\n[LastSession]\nMainWindowMaximized=0\n");
  using Entries = std::map<std::string, std::string>;
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(file.FileName(), "JobMRUList"), Entries{});
}

// Memory running out at any allocation answers kOutOfMemory (an empty string from ReadString; a save
// whose temporary file cannot be had for lack of memory is a failed save, kFailed), never an exception,
// and leaves the file as it was.
TEST(TIniFile, OutOfMemoryAnswersOutOfMemoryAndLeavesTheFile) {
  using Fundal::Testing::ForEveryNewFailure;
  OrtivexTest::TTempFolder folder;
  // Long names and values do not fit a string's internal buffer, so copying them allocates and
  // gives the test more places to fail.
  const std::string name = folder.File("a settings file with a long name.ini");
  const std::string before = "[LastSession]\nPath=/a folder with a long name/the project.prj\n";
  WriteBytes(name, before);
  TIniFile file(name);
  std::string value;
  // `value` is shared by the runs, so a failed read must also clear what an earlier run may have
  // left. The checks treat `failing` 0 as the run in which no allocation failed.
  ForEveryNewFailure([&] { return file.ReadValue("LastSession", "Path", value); },
                     [&](int32_t code, uint32_t failing) {
                       EXPECT_EQ(code, failing == 0 ? kOk : Fundal::kOutOfMemory) << failing;
                       EXPECT_EQ(value, failing == 0 ? "/a folder with a long name/the project.prj" : "");
                     });
  // The default itself needs memory, so a failure yields an empty string and not the default.
  ForEveryNewFailure([&] { return file.ReadString("LastSession", "Path", "a default that needs memory"); },
                     [&](const std::string& read, uint32_t failing) {
                       EXPECT_EQ(read, failing == 0 ? "/a folder with a long name/the project.prj" : "") << failing;
                     });
  const auto savedOrFailed = [](int32_t code, uint32_t failing) {
    if (failing == 0) {
      EXPECT_EQ(code, kOk);
    } else {
      EXPECT_TRUE(code == Fundal::kOutOfMemory || code == kFailed) << failing << ": " << Fundal::ResultName(code);
    }
  };
  ForEveryNewFailure([&] { return file.WriteString("LastSession", "Other", "a value that needs memory"); },
                     [&](int32_t code, uint32_t failing) {
                       savedOrFailed(code, failing);
                       if (failing != 0) {
                         EXPECT_EQ(ReadBytes(name), before);
                       }
                     });
  // The successful write above added "Other", so the starting text is restored before deletion is
  // tested.
  WriteBytes(name, before);
  ForEveryNewFailure([&] { return file.DeleteKey("LastSession", "Path"); },
                     [&](int32_t code, uint32_t failing) {
                       savedOrFailed(code, failing);
                       // Success leaves the bare header; after a failure the file must match byte
                       // for byte.
                       EXPECT_EQ(ReadBytes(name), failing == 0 ? "[LastSession]\n" : before);
                     });
}

} // namespace
} // namespace Ini
