#include "Ini/TIniFile.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Ini/tests/ConfigParser.h"
#include "Vcl/tests/TempFolder.h"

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
  EXPECT_EQ(file.WriteString("printer", "LEFT", "11"), kOk);
  EXPECT_EQ(ReadBytes(file.FileName()), "[Printer]\nLeft=11\nTop=20\n");
  EXPECT_EQ(TIniFile(file.FileName()).ReadString("PRINTER", "left", ""), "11");
}

TEST(TIniFileWriteString, KeepsOtherLinesAndIsReadableByConfigParser) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("o.ini"));
  WriteBytes(file.FileName(), "; kept\r\n[StartUp]\r\nLanguage = it\r\n\r\n[Printer]\r\nLeft=1\r\n");
  EXPECT_EQ(file.WriteString("StartUp", "Splash", "1"), kOk);
  EXPECT_EQ(file.WriteString("HelpSystem", "it", "help it.chm"), kOk);
  EXPECT_EQ(file.DeleteKey("printer", "left"), kOk);
  EXPECT_EQ(ReadBytes(file.FileName()), "; kept\r\n[StartUp]\r\nLanguage = it\r\nSplash=1\r\n\r\n"
                                        "[Printer]\r\n[HelpSystem]\r\nit=help it.chm\r\n");
  using Entries = std::map<std::string, std::string>;
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(file.FileName(), "StartUp"),
            (Entries{{"Language", "it"}, {"Splash", "1"}}));
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(file.FileName(), "HelpSystem"),
            (Entries{{"it", "help it.chm"}}));
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(file.FileName(), "Printer"), Entries{});
}

TEST(TIniFileWriteString, ANameThatCannotBeReadAsAFileIsNotOverwritten) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("folder.ini"));
  ASSERT_EQ(::mkdir(file.FileName().c_str(), 0700), 0);
  OrtivexTest::WriteBytes(folder.File("folder.ini/inside"), "x");
  EXPECT_EQ(file.WriteString("S", "k", "2"), kFailed);
  EXPECT_EQ(file.DeleteKey("S", "k"), kFailed);
  EXPECT_EQ(ReadBytes(folder.File("folder.ini/inside")), "x");
}

TEST(TIniFileWriteString, AFolderThatCannotBeWrittenFailsAndLeavesNoFile) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("missing-folder/a.ini"));
  EXPECT_EQ(file.WriteString("S", "k", "1"), kFailed);
  EXPECT_EQ(file.ReadString("S", "k", "none"), "none");
}

TEST(TIniFileDeleteKey, AMissingKeyLeavesTheFileUntouched) {
  OrtivexTest::TTempFolder folder;
  TIniFile file(folder.File("d.ini"));
  WriteBytes(file.FileName(), "[S]\nk=1");  // no final line end: a rewrite would add one
  EXPECT_EQ(file.DeleteKey("S", "other"), kOk);
  EXPECT_EQ(file.DeleteKey("T", "k"), kOk);
  EXPECT_EQ(ReadBytes(file.FileName()), "[S]\nk=1");
  EXPECT_EQ(TIniFile(folder.File("none.ini")).DeleteKey("S", "k"), kOk);
}

TEST(TIniFileReadValue, AnswersWhatItFoundOrWhy) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("a.ini"), "[S]\nk = v \nempty=\n");
  const TIniFile file(folder.File("a.ini"));
  struct Case { const char* file; const char* section; const char* key; int32_t code; const char* value; };
  const Case kCases[] = {
      {"a.ini", "s", "K", kOk, "v"},           {"a.ini", "S", "empty", kOk, ""},
      {"a.ini", "S", "other", Fundal::kNo, ""}, {"a.ini", "T", "k", Fundal::kNo, ""},
      {"missing.ini", "S", "k", Fundal::kNo, ""}, {"", "S", "k", kFailed, ""}, // the folder itself
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + "/" + c.section + "/" + c.key);
    std::string value = "stale";
    EXPECT_EQ(TIniFile(folder.File(c.file)).ReadValue(c.section, c.key, value), c.code);
    EXPECT_EQ(value, c.value);
  }
}

// Memory running out at any allocation answers kOutOfMemory (an empty string from ReadString; a save
// whose temporary file cannot be had for lack of memory is a failed save, kFailed), never an exception,
// and leaves the file as it was.
TEST(TIniFile, OutOfMemoryAnswersOutOfMemoryAndLeavesTheFile) {
  using Fundal::Testing::ForEveryNewFailure;
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("a settings file with a long name.ini");
  const std::string before = "[LastSession]\nPath=/a folder with a long name/the project.prj\n";
  WriteBytes(name, before);
  TIniFile file(name);
  std::string value;
  ForEveryNewFailure([&] { return file.ReadValue("LastSession", "Path", value); },
                     [&](int32_t code, uint32_t failing) {
                       EXPECT_EQ(code, failing == 0 ? kOk : Fundal::kOutOfMemory) << failing;
                       EXPECT_EQ(value, failing == 0 ? "/a folder with a long name/the project.prj" : "");
                     });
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
  WriteBytes(name, before);
  ForEveryNewFailure([&] { return file.DeleteKey("LastSession", "Path"); },
                     [&](int32_t code, uint32_t failing) {
                       savedOrFailed(code, failing);
                       EXPECT_EQ(ReadBytes(name), failing == 0 ? "[LastSession]\n" : before);
                     });
}

} // namespace
} // namespace Ini
