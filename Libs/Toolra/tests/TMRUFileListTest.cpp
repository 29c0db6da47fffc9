/*
 * Checks a list of recently used paths, newest first, and its storage as numbered keys in an ini
 * section. Add puts a path at the front and removes an equal one, compared without case; Get
 * copies an entry into a buffer of kPathRecordSize bytes. Saving writes the keys from 0 up and
 * loading reads them back until one is missing or empty. The last two tests make allocations fail
 * and expect an error answer instead of an exception.
 */
#include "Toolra/TMRUFileList.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Ini/tests/ConfigParser.h"
#include "Vcl/tests/TempFolder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Paths = std::vector<std::string>;

Paths Entries(TMRUFileList& list) {
  Paths paths;
  char buffer[TMRUFileList::kPathRecordSize];
  for (uint32_t i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Get(i, buffer), 1);
    paths.push_back(buffer);
  }
  return paths;
}

// The last path added ends at index 0, so Entries gives the reverse of this order.
void AddAll(TMRUFileList& list, const Paths& oldestFirst) {
  for (const std::string& path : oldestFirst) ASSERT_EQ(list.Add(path.c_str()), kOk);
}

TEST(TMRUFileListAdd, MovesAnEqualPathToTheFrontWithTheNewSpelling) {
  TMRUFileList list;
  AddAll(list, {"/p/A.prj", "/p/B.prj", "/P/a.PRJ"});
  EXPECT_EQ(Entries(list), (Paths{"/P/a.PRJ", "/p/B.prj"}));
}

TEST(TMRUFileListAdd, RefusesAPathThatDoesNotFitARecord) {
  TMRUFileList list;
  // 255 characters is the longest path accepted; with one more the path is refused and not cut
  // short.
  const std::string longest(255, 'x');
  EXPECT_EQ(list.Add(longest.c_str()), kOk);
  EXPECT_EQ(list.Add((longest + "y").c_str()), kInvalidArg);
  EXPECT_EQ(list.Add(nullptr), kInvalidArg);
  EXPECT_EQ(Entries(list), Paths{longest});
}

TEST(TMRUFileListGet, AnIndexOutsideTheListAnswersZeroAndAnEmptyBuffer) {
  TMRUFileList list;
  AddAll(list, {"a"});
  // The old text shows that a failed Get empties the buffer instead of leaving it as it was.
  char buffer[TMRUFileList::kPathRecordSize] = "junk";
  EXPECT_EQ(list.Get(1, buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(list.Get(0, nullptr), 0);
}

TEST(TMRUFileListRemove, RemovesByIndexOrByPathWithoutCase) {
  TMRUFileList list;
  AddAll(list, {"c", "b", "a"});
  // Remove answers 1 even for an index outside the list, where it removes nothing, so its answer
  // does not tell whether an entry went. RemovePath does tell, with 1 or 0.
  EXPECT_EQ(list.Remove(7), 1);
  EXPECT_EQ(list.Remove(1), 1);
  EXPECT_EQ(Entries(list), (Paths{"a", "c"}));
  EXPECT_EQ(list.RemovePath("C"), 1);
  EXPECT_EQ(list.RemovePath("c"), 0);
  EXPECT_EQ(list.RemovePath(nullptr), 0);
  EXPECT_EQ(Entries(list), Paths{"a"});
  EXPECT_EQ(list.Clear(), kOk);
  EXPECT_EQ(list.Count(), 0u);
}

TEST(TMRUFileListLoadFromIniFile, StopsAtTheFirstGapAndReadsKeysZeroToNineOnly) {
  struct Case { const char* name; std::string ini; Paths paths; };
  const std::string tooLong(300, 'l');
  // A missing key or an empty value ends the reading, but a value too long for a record is passed
  // over and the next key is still read. Blanks around a value are cut off while those inside it
  // stay, and the section name matches without case.
  const Case kCases[] = {
      {"Gap", "[JobMRUList]\n0=/a\n1=/b\n3=/d\n", {"/a", "/b"}},
      {"TenKeysAtMost", "[JobMRUList]\n0=0\n1=1\n2=2\n3=3\n4=4\n5=5\n6=6\n7=7\n8=8\n9=9\n10=10\n",
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"EmptyValueEnds", "[jobmrulist]\n0 = /a b \n1=\n2=/c\n", {"/a b"}},
      {"TooLongValueSkipped", "[JobMRUList]\n0=/a\n1=" + tooLong + "\n2=/c\n", {"/a", "/c"}},
      {"OtherSection", "[Other]\n0=/a\n", {}},
  };
  OrtivexTest::TTempFolder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OrtivexTest::WriteBytes(folder.File("o.ini"), c.ini);
    TMRUFileList list;
    // This entry has to be gone after each load, even when the section is not in the file and the
    // list ends up empty.
    AddAll(list, {"stale"});
    EXPECT_EQ(list.LoadFromIniFile(folder.File("o.ini").c_str(), "JobMRUList"), 1);
    EXPECT_EQ(Entries(list), c.paths);
  }
}

TEST(TMRUFileListSaveToIniFile, AShorterListLeavesNoStaleKeys) {
  OrtivexTest::TTempFolder folder;
  const std::string ini = folder.File("Ortivex.ini");
  // Key 9 lies beyond what either save writes, so it disappears only if the save clears the old
  // section; the other section has to survive that.
  OrtivexTest::WriteBytes(ini, "[StartUp]\nLanguage=it\n[JobMRUList]\n9=/stale/from/long/ago.prj\n");
  TMRUFileList list;
  AddAll(list, {"/p/5.prj", "/p/4.prj", "/p/3.prj", "/p/2.prj", "/p/1 100%.prj"});
  ASSERT_EQ(list.SaveToIniFile(ini.c_str(), "JobMRUList"), 1);
  ASSERT_EQ(list.RemovePath("/p/2.prj"), 1);
  // The front is now 1, 3, 4, 5, so index 3 removes /p/5.prj and three keys remain to be written.
  // The percent sign in the first path has to reach the file unchanged.
  list.Remove(3);
  ASSERT_EQ(list.SaveToIniFile(ini.c_str(), "JobMRUList"), 1);

  using Map = std::map<std::string, std::string>;
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(ini, "JobMRUList"),
            (Map{{"0", "/p/1 100%.prj"}, {"1", "/p/3.prj"}, {"2", "/p/4.prj"}}));
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(ini, "StartUp"), (Map{{"Language", "it"}}));
  TMRUFileList reloaded;
  reloaded.LoadFromIniFile(ini.c_str(), "JobMRUList");
  EXPECT_EQ(Entries(reloaded), (Paths{"/p/1 100%.prj", "/p/3.prj", "/p/4.prj"}));
}

TEST(TMRUFileListSaveToIniFile, AFileThatCannotBeWrittenAnswersZero) {
  OrtivexTest::TTempFolder folder;
  TMRUFileList list;
  AddAll(list, {"/a"});
  EXPECT_EQ(list.SaveToIniFile(folder.File("missing/Ortivex.ini").c_str(), "JobMRUList"), 0);
  EXPECT_EQ(list.SaveToIniFile(nullptr, "JobMRUList"), 0);
}

TEST(TMRUFileList, AllocationFailuresAnswerOutOfMemory) {
  // Armed before the constructor, so the first allocation made for this list is the one that
  // fails. The object must still answer calls, as an empty list that cannot take a path.
  Fundal::FailNthAllocation(1);
  TMRUFileList withoutList;
  EXPECT_EQ(withoutList.Add("/a"), kOutOfMemory);
  EXPECT_EQ(withoutList.Count(), 0u);
  TMRUFileList list;
  AddAll(list, {"/a"});
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(list.Add("/b"), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(Entries(list), Paths{"/a"});
}

// Memory running out at any allocation of a save or a load answers 0, never an exception; a failed
// save leaves the file as the last complete save made it.
TEST(TMRUFileList, OutOfMemoryInSaveOrLoadAnswersZero) {
  OrtivexTest::TTempFolder folder;
  const std::string ini = folder.File("a settings file with a long name.ini");
  TMRUFileList list;
  AddAll(list, {"/projects/the second project.prj", "/projects/the first project.prj"});
  ASSERT_EQ(list.SaveToIniFile(ini.c_str(), "JobMRUList"), 1);
  const std::string saved = OrtivexTest::ReadBytes(ini);
  // The call is repeated with a different allocation failing each time; failing is its number, or
  // 0 for the run in which none failed. The file must equal the first save after every run, so a
  // save that breaks off may not leave half of its text there.
  Fundal::Testing::ForEveryNewFailure([&] { return list.SaveToIniFile(ini.c_str(), "JobMRUList"); },
                                      [&](int32_t answer, uint32_t failing) {
                                        EXPECT_EQ(answer, failing == 0 ? 1 : 0) << failing;
                                        EXPECT_EQ(OrtivexTest::ReadBytes(ini), saved);
                                      });
  TMRUFileList loaded;
  Fundal::Testing::ForEveryNewFailure([&] { return loaded.LoadFromIniFile(ini.c_str(), "JobMRUList"); },
                                      [&](int32_t answer, uint32_t failing) {
                                        EXPECT_EQ(answer, failing == 0 ? 1 : 0) << failing;
                                        // The entries are compared after the complete load alone;
                                        // what a failed load leaves in the list is not laid down
                                        // here.
                                        if (failing == 0) {
                                          EXPECT_EQ(Entries(loaded), Entries(list));
                                        }
                                      });
}

} // namespace
} // namespace Toolra
