// The code table: loading the hand-written files (checked against python3's csv reader), the lookups
// and walks, duplicates decided by the walk, Windows-1252 lines, refused files leaving the table empty
// with the message box where the load raised one, identifiers, text search, deep chains and memory
// failures.
#include "Contara/IPtrList.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Ordonna/testing/TMessageBoxRecorder.h"
#include "VantorLib/ITolvexDBImp.h"
#include "Vcl/tests/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

using TablePtr = Fundal::TOwnedPtr<ITolvexDBImp>;

// The letters beyond ASCII of codes_features.csv: U+00DC and its small form U+00FC.
const std::string kCapitalUUmlaut = "\xc3\x9c", kSmallUUmlaut = "\xc3\xbc";

// ORTIVEX_TEST_DATA must be supplied by the build as text. The joined path is a temporary string,
// so a caller that uses c_str() on it must do so within the same statement, or first keep the
// string in a variable as RefusedFilesLeaveTheTableEmpty does.
std::string DataFile(const char* name) { return std::string(ORTIVEX_TEST_DATA) + "/" + name; }

// Every field starts at zero and size is then filled in, because the lookups check it: a record
// one byte short is answered with kInvalidArg further down. A record handed to a lookup should
// start here.
TolvexDBRecord EmptyRecord() {
  TolvexDBRecord r{};
  r.size = sizeof r;
  return r;
}

// The load is checked with EXPECT because gtest's ASSERT macros return without a value and cannot
// stand in a function that returns one. After a failed load the test is marked as failed but goes
// on with whatever the table then holds.
TablePtr Loaded(const char* name) {
  TablePtr table(new ITolvexDBImp());
  EXPECT_EQ(table->LoadFromCSVFile(DataFile(name).c_str()), kOk) << name;
  return table;
}

// A code that is not found marks the test as failed and gives back the record as EmptyRecord()
// made it, with whatever the lookup wrote. The record is returned by value, so it can be kept
// while the table is asked again.
TolvexDBRecord ByCode(ITolvexDB& table, const char* code) {
  TolvexDBRecord r = EmptyRecord();
  EXPECT_EQ(table.GetRecByCode(code, &r), kOk) << code;
  return r;
}

// Parent 0 stands for the level above the roots, so index 0 under it is the first root. Tests ask
// for its identifier instead of assuming 1, since a reload gives out new numbers.
uint32_t RootId(ITolvexDB& table) {
  TolvexDBRecord r = EmptyRecord();
  EXPECT_EQ(table.GetRecByParentIDAndIndex(0, 0, &r), kOk);
  return r.id;
}

// The count starts at 99, so a call that answers kOk without writing its result shows up as a
// wrong number and cannot pass for an empty table.
uint32_t RootCount(ITolvexDB& table) {
  uint32_t count = 99;
  EXPECT_EQ(table.GetRecCount(0, &count), kOk);
  return count;
}

// Elements come out of the list as untyped pointers, so this fits only lists made by the
// GetPathOfRecsToRec calls, whose elements are TolvexDBRecord. The codes are copied into strings
// and outlive the list, which stays the caller's to free.
std::vector<std::string> CodesOfPath(Contara::IPtrList* path) {
  std::vector<std::string> codes;
  uint32_t count = 0;
  path->GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    void* element = nullptr;
    path->GetData(i, &element);
    const auto* record = static_cast<const TolvexDBRecord*>(element);
    EXPECT_EQ(record->size, sizeof(TolvexDBRecord));
    codes.emplace_back(record->code);
  }
  return codes;
}

// Seventeen significant digits are enough to tell any two doubles apart, and the Python script
// prints with the same format, so equal strings mean equal values. The longest such number, like
// -1.2345678901234567e-308, takes 24 characters and fits the buffer.
std::string Row(const TolvexDBRecord& r) {
  char value[40];
  std::snprintf(value, sizeof value, "%.17g", r.value);
  return std::string(r.code) + "|" + r.text + "|" + r.shortText + "|" + value;
}

// The rows of a code-table file as python3's csv reader splits them after the loader's cleaning, with
// the fields cut to the record's widths on character boundaries: "code|text|short|value", in file order.
std::vector<std::string> PythonRows(const std::string& fileName) {
  // Each line is decoded on its own: UTF-8 first, Windows-1252 if that fails. Cleaning strips both
  // ends, then drops control characters and any space that follows a kept space, so "a", space,
  // tab, space, "b" becomes "a b". Comment lines are recognised only after cleaning. The cut
  // counts bytes and drops a character it would split: a two-byte letter at bytes 7 and 8 of the
  // short text disappears whole. The parent field f[0] is not printed.
  static const char kScript[] =
      "import csv, sys\n"
      "def clean(line):\n"
      "    out = []\n"
      "    for ch in line.strip(''.join(map(chr, range(33)))):\n"
      "        if ord(ch) < 32 or (ch == ' ' and out and out[-1] == ' '): continue\n"
      "        out.append(ch)\n"
      "    return ''.join(out)\n"
      "def cut(text, n): return text.encode()[:n].decode('utf-8', 'ignore')\n"
      "for raw in open(sys.argv[1], 'rb').read().splitlines():\n"
      "    try: line = raw.decode('utf-8')\n"
      "    except UnicodeDecodeError: line = raw.decode('cp1252')\n"
      "    line = clean(line)\n"
      "    if not line or line[0] == ';': continue\n"
      "    f = [x.strip() for x in next(csv.reader([line]))]\n"
      "    print('%s|%s|%s|%.17g' % (cut(f[1], 15), cut(f[2], 255), cut(f[3], 7), float(f[4])))\n";
  const OrtivexTest::TTempFolder folder;
  const std::string scriptFile = folder.File("rows.py");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before python3 opens it.
  std::ofstream(scriptFile) << kScript;
  std::vector<std::string> rows;
  // The quotes keep paths with spaces in one piece. If python3 is missing, the shell still starts
  // and exits with an error, so that case is noticed at pclose and not here.
  std::FILE* pipe =
      ::popen(("/usr/bin/python3 '" + scriptFile + "' '" + fileName + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return rows;
  std::string output;
  char chunk[4096];
  // The output is read to its end before pclose, which waits for the script: closing early could
  // cut the script off while it is still writing.
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  // An exception halfway through the script gives a non-zero exit, and the rows printed up to then
  // are dropped. The caller thus sees either the whole file or an empty list, which it reports.
  const bool ran = ::pclose(pipe) == 0;
  if (!ran) return rows;
  for (size_t start = 0; start < output.size();) {
    // Each row ends in a newline, so "a\nb\n" gives "a" from 0, "b" from 2, then start is 4, the
    // size, and no empty row follows. Without a last newline, find answers npos, substr stops at
    // the end of the text and the loop ends.
    const size_t end = output.find('\n', start);
    rows.push_back(output.substr(start, end - start));
    start = end == std::string::npos ? output.size() : end + 1;
  }
  return rows;
}

TEST(ITolvexDBLoad, TheRootAndItsChild) {
  TablePtr table = Loaded("codes_root_a1.csv");
  EXPECT_EQ(RootCount(*table), 1u);
  const TolvexDBRecord root = ByCode(*table, "ROOT");
  EXPECT_EQ(root.childCount, 1u);
  uint32_t count = 0, parent = 99;
  ASSERT_EQ(table->GetRecCount(root.id, &count), kOk);
  EXPECT_EQ(count, 1u);
  // The file's code is "A1", as the path below shows; asking in small letters checks that the
  // lookup ignores case.
  const TolvexDBRecord a1 = ByCode(*table, "a1");
  EXPECT_STREQ(a1.text, "First child");
  EXPECT_EQ(a1.value, 1.5);
  ASSERT_EQ(table->GetParentRecIDByID(a1.id, &parent), kOk);
  EXPECT_EQ(parent, root.id);
  // The parent variable still holds root.id from the call before, so reading 0 proves that the
  // call wrote it. This 0 is the same number the count and child lookups take for the level above
  // the roots.
  ASSERT_EQ(table->GetParentRecIDByID(root.id, &parent), kOk);
  EXPECT_EQ(parent, 0u);
  Contara::IPtrList* path = nullptr;
  ASSERT_EQ(table->GetPathOfRecsToRecByCode("a1", &path), kOk);
  EXPECT_EQ(CodesOfPath(path), (std::vector<std::string>{"ROOT", "A1"}));
  // The path list belongs to the caller. It has to be freed before the same pointer receives the
  // next list, or the first one leaks.
  Fundal::StdClassFree(path);
  ASSERT_EQ(table->GetPathOfRecsToRecByID(root.id, &path), kOk);
  EXPECT_EQ(CodesOfPath(path), std::vector<std::string>{"ROOT"});
  Fundal::StdClassFree(path);
}

// Python's csv module serves as an independent second reader, so the expected rows are not worked
// out by the loader under test. The comparison covers code, text, short text and value; parents
// are checked in other tests.
TEST(ITolvexDBLoad, StoresTheRowsPythonsCsvReaderSplits) {
  for (const char* name : {"codes_root_a1.csv", "codes_features.csv", "codes_cp1252.csv"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> expected = PythonRows(DataFile(name));
    ASSERT_FALSE(expected.empty()) << "python3 is needed (scripts/install-deps)";
    TablePtr table = Loaded(name);
    // Identifiers are given in row order.
    const uint32_t first = RootId(*table);
    std::vector<std::string> stored;
    // This relies on consecutive identifiers: row i of the file, counted from 0 without comments
    // and blank lines, must have identifier first + i. A gap would make a lookup fail, and a
    // changed order would make the lists differ.
    for (uint32_t id = first; id < first + expected.size(); ++id) {
      TolvexDBRecord r = EmptyRecord();
      EXPECT_EQ(table->GetRecByID(id, &r), kOk);
      stored.push_back(Row(r));
    }
    EXPECT_EQ(stored, expected);
  }
}

TEST(ITolvexDBLoad, CleansLinesAndCutsFields) {
  TablePtr table = Loaded("codes_features.csv");
  EXPECT_STREQ(ByCode(*table, "WALL").text, "Walls, load-bearing");
  EXPECT_EQ(ByCode(*table, "WALL").value, 2.5);
  EXPECT_STREQ(ByCode(*table, "FLR").text, "Floor with runs of spaces");
  EXPECT_EQ(ByCode(*table, "FLR").value, -1000.0);
  EXPECT_STREQ(ByCode(*table, "W1").text, "Wall one inner");  // the tab and 0x01 dropped
  // A 20-character code is kept as its first 15 and found only by them.
  EXPECT_STREQ(ByCode(*table, "abcdefghijklmno").shortText, "LONGSHO");
  TolvexDBRecord r = EmptyRecord();
  // The stored code is cut to 15 characters but the code asked for is not, so the full 20 letters
  // match nothing and the answer is kNo.
  EXPECT_EQ(table->GetRecByCode("ABCDEFGHIJKLMNOPQRST", &r), kNo);
  EXPECT_EQ(std::string(ByCode(*table, "LONG").text), std::string(255, 'x'));
  // The code is asked for with the small umlaut while the file's record has the capital one, so
  // this also covers case folding beyond ASCII.
  EXPECT_EQ(ByCode(*table, (kSmallUUmlaut + "1").c_str()).text,
            kCapitalUUmlaut + "ber UTF-8 text \xe2\x82\xac");
}

// The choice of encoding is made per line, not per file: the record UTF sits in the same file and
// keeps its UTF-8 text. The euro sign and the curly quotes tell Windows-1252 from Latin-1, which
// has control codes at those byte values.
TEST(ITolvexDBLoad, ReadsLinesThatAreNoUtf8AsWindows1252) {
  TablePtr table = Loaded("codes_cp1252.csv");
  EXPECT_STREQ(ByCode(*table, "ROOT").text, "Caf\xc3\xa9 \xe2\x82\xac price");
  const TolvexDBRecord ete = ByCode(*table, "\xc3\xa9t\xc3\xa9");  // found without regard to Latin-1 case
  EXPECT_STREQ(ete.code, "\xc3\x89T\xc3\x89");
  EXPECT_STREQ(ete.text, "\xe2\x80\x9cQuoted\xe2\x80\x9d \xc3\xa9t\xc3\xa9");
  EXPECT_STREQ(ByCode(*table, "UTF").text, "Caf\xc3\xa9 already UTF-8");
}

// The walk goes depth first, a parent before its children and siblings in row order, so a deeper
// record can precede one that stands earlier in the file. The same rule decides which DUP a code
// lookup finds and which DUP the row of KID is attached to.
TEST(ITolvexDBLoad, DuplicateCodesResolveToTheFirstInTheWalk) {
  TablePtr table = Loaded("codes_features.csv");
  // DUP under FLR is the later row but comes first in the walk (ROOT, WALL, W1, FLR, DUP ...).
  const TolvexDBRecord dup = ByCode(*table, "dup");
  EXPECT_STREQ(dup.shortText, "D2");
  EXPECT_EQ(dup.childCount, 1u);  // KID attached to it
  uint32_t parent = 0;
  // The answer is not checked here, but parent starts at 0, which is no record's identifier, so a
  // failed call would make the comparison below fail.
  table->GetParentRecIDByID(ByCode(*table, "KID").id, &parent);
  EXPECT_EQ(parent, dup.id);
  Contara::IPtrList* path = nullptr;
  ASSERT_EQ(table->GetPathOfRecsToRecByCode("kid", &path), kOk);
  EXPECT_EQ(CodesOfPath(path), (std::vector<std::string>{"ROOT", "FLR", "DUP", "KID"}));
  Fundal::StdClassFree(path);
}

// Each case starts from a filled table, so the checks prove both that the old records are gone and
// that no rows of the refused file stay behind.
TEST(ITolvexDBLoad, RefusedFilesLeaveTheTableEmpty) {
  struct Case {
    const char* file;
    int32_t answer;
    // Null means that no message box may appear. The text "cannot open" is only a marker, because
    // the real message contains the full path and has to be put together in the loop.
    const char* message;
  };
  const Case kCases[] = {
      {"codes_bad_unknown_parent.csv", kFailed, nullptr},
      {"codes_bad_four_fields.csv", kFailed, nullptr},
      {"codes_bad_six_fields.csv", kFailed, nullptr},
      {"codes_bad_value.csv", kFailed,
       "[ITolvexDBImp::LoadFromCSVFile()]\n\nException: 'abc' is not a valid floating point value"},
      {"no_such_file.csv", kFailed, "cannot open"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    TablePtr table = Loaded("codes_root_a1.csv");  // a load empties what was there first
    OrdonnaTesting::TMessageBoxRecorder boxes;
    const std::string path = DataFile(c.file);
    EXPECT_EQ(table->LoadFromCSVFile(path.c_str()), c.answer);
    EXPECT_EQ(RootCount(*table), 0u);
    TolvexDBRecord r = EmptyRecord();
    EXPECT_EQ(table->GetRecByCode("ROOT", &r), kNo);
    if (c.message == nullptr) {
      EXPECT_TRUE(boxes.Texts().empty());
    } else if (std::string(c.message) == "cannot open") {
      // ASSERT stops the test here if no box was recorded; the next line would otherwise read past
      // the end of the list.
      ASSERT_EQ(boxes.Texts().size(), 1u);
      EXPECT_EQ(boxes.Texts()[0],
                "[ITolvexDBImp::LoadFromCSVFile()]\n\nException: Cannot open file \"" + path + "\"");
    } else {
      EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
    }
  }
  TablePtr table(new ITolvexDBImp());
  EXPECT_EQ(table->LoadFromCSVFile(nullptr), kInvalidArg);
  // A folder is no file.
  OrdonnaTesting::TMessageBoxRecorder boxes;
  EXPECT_EQ(table->LoadFromCSVFile(ORTIVEX_TEST_DATA), kFailed);
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

// Some answers differ from those of a filled table. Looking up an unknown identifier gives kNo
// here but kInvalidArg once records exist, and a path to an unknown code gives kFailed here but
// kNo there. Callers that tell these codes apart depend on it.
TEST(ITolvexDB, AnEmptyTableAnswersEachOperationAsDocumented) {
  TablePtr table = Loaded("codes_empty.csv");
  uint32_t count = 9, id = 9;
  EXPECT_EQ(table->GetRecCount(0, &count), kOk);
  EXPECT_EQ(count, 0u);
  TolvexDBRecord r = EmptyRecord();
  EXPECT_EQ(table->GetRecByID(1, &r), kNo);
  EXPECT_EQ(table->GetRecByCode("A", &r), kNo);
  EXPECT_EQ(table->GetRecByParentIDAndIndex(0, 0, &r), kInvalidArg);
  EXPECT_EQ(table->EnumRecs(
                0, [](const TolvexDBRecord*, void*) { return 1; }, nullptr),
            kInvalidArg);
  EXPECT_EQ(table->FindFirstMatch("A", &id), kNo);
  // The variable held 9, so a search without a hit must set the result to 0 and not leave the old
  // identifier in place.
  EXPECT_EQ(id, 0u);
  // The pointer is deliberately made non-null, so that finding nullptr after the failed call
  // proves the call cleared it. It is only compared, never followed.
  Contara::IPtrList* path = reinterpret_cast<Contara::IPtrList*>(&id);
  EXPECT_EQ(table->GetPathOfRecsToRecByCode("A", &path), kFailed);
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(table->GetPathOfRecsToRecByID(1, &path), kFailed);
  EXPECT_EQ(table->SaveToCSVFile("never.csv"), kNotImplemented);
  EXPECT_FALSE(std::filesystem::exists("never.csv"));
}

// The calls run while the array is being built, in the order written, and share count, r and
// parent. Only their answers are kept, and the loop afterwards names each wrong one by its
// description.
TEST(ITolvexDB, ArgumentsAndIdentifiersThatNameNoRecord) {
  TablePtr table = Loaded("codes_root_a1.csv");
  // The table holds two records, so a1 + 100 in the cases below is an identifier that has not been
  // given out.
  const uint32_t a1 = ByCode(*table, "A1").id;
  uint32_t count = 0, parent = 0;
  TolvexDBRecord r = EmptyRecord();
  struct Case {
    const char* what;
    int32_t answer;
    int32_t expected;
  };
  TolvexDBRecord shortRecord = EmptyRecord();
  shortRecord.size = sizeof shortRecord - 1;
  const Case kCases[] = {
      {"count of parent -1", table->GetRecCount(0xFFFFFFFF, &count), kInvalidArg},
      {"count into null", table->GetRecCount(0, nullptr), kInvalidArg},
      {"count of an unknown parent", table->GetRecCount(a1 + 100, &count), kInvalidArg},
      {"count of a leaf", table->GetRecCount(a1, &count), kOk},
      {"record 0", table->GetRecByID(0, &r), kInvalidArg},
      {"unknown record", table->GetRecByID(a1 + 100, &r), kInvalidArg},
      {"short record", table->GetRecByID(a1, &shortRecord), kInvalidArg},
      {"code into a short record", table->GetRecByCode("A1", &shortRecord), kInvalidArg},
      {"null code", table->GetRecByCode(nullptr, &r), kInvalidArg},
      {"unknown code", table->GetRecByCode("ZZ", &r), kNo},
      {"parent of 0", table->GetParentRecIDByID(0, &parent), kInvalidArg},
      {"parent of an unknown record", table->GetParentRecIDByID(a1 + 100, &parent), kInvalidArg},
      {"child past the last", table->GetRecByParentIDAndIndex(0, 1, &r), kInvalidArg},
      {"child of a leaf", table->GetRecByParentIDAndIndex(a1, 0, &r), kInvalidArg},
      {"child of parent -1", table->GetRecByParentIDAndIndex(0xFFFFFFFF, 0, &r), kInvalidArg},
      {"path to an unknown code",
       [&] {
         Contara::IPtrList* p = nullptr;
         return table->GetPathOfRecsToRecByCode("ZZ", &p);
       }(),
       kNo},
      {"path to an unknown record",
       [&] {
         Contara::IPtrList* p = nullptr;
         return table->GetPathOfRecsToRecByID(a1 + 100, &p);
       }(),
       kInvalidArg},
      {"path into null", table->GetPathOfRecsToRecByID(a1, nullptr), kInvalidArg},
      {"enumerate parent -1",
       table->EnumRecs(
           0xFFFFFFFF, [](const TolvexDBRecord*, void*) { return 1; }, nullptr),
       kInvalidArg},
      {"enumerate without callback", table->EnumRecs(0, nullptr, nullptr), kInvalidArg},
      {"search without text", table->FindFirstMatch(nullptr, &parent), kInvalidArg},
      {"search after an unknown record", table->FindNextMatch("A", a1 + 100, &parent), kInvalidArg},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.answer, c.expected) << c.what;
  // Identifiers are never given out again, not even after a reload.
  ASSERT_EQ(table->LoadFromCSVFile(DataFile("codes_root_a1.csv").c_str()), kOk);
  EXPECT_GT(ByCode(*table, "ROOT").id, a1);
  // An identifier kept from before the reload is refused, although the same file was loaded again
  // and holds the same code.
  EXPECT_EQ(table->GetRecByID(a1, &r), kInvalidArg);
}

TEST(ITolvexDBEnumRecs, VisitsDirectChildrenInRowOrderUntilTheCallbackSaysStop) {
  TablePtr table = Loaded("codes_features.csv");
  struct Visit {
    std::vector<std::string> codes;
    int stopAfter;
  };
  // The lambda captures nothing, because only then does it convert to the plain function pointer
  // EnumRecs takes; its state travels through the user pointer instead.
  const auto proc = [](const TolvexDBRecord* record, void* user) -> int32_t {
    auto& visit = *static_cast<Visit*>(user);
    visit.codes.emplace_back(record->code);
    // Zero stops the enumeration and 1 continues it. With stopAfter 2 the first visit makes the
    // size 1 and goes on, the second makes it 2 and stops. The value -1 never equals a size, so
    // every child is visited.
    return static_cast<int>(visit.codes.size()) == visit.stopAfter ? 0 : 1;
  };
  Visit all{{}, -1};
  ASSERT_EQ(table->EnumRecs(RootId(*table), proc, &all), kOk);
  // W1 and KID are missing because they lie deeper than the root's direct children. The DUP listed
  // here is the root's own child, not the one under FLR.
  EXPECT_EQ(all.codes, (std::vector<std::string>{"WALL", "FLR", "ABCDEFGHIJKLMNO", "DUP",
                                                 kCapitalUUmlaut + "1", "LONG"}));
  Visit one{{}, 1};
  ASSERT_EQ(table->EnumRecs(0, proc, &one), kOk);
  EXPECT_EQ(one.codes, std::vector<std::string>{"ROOT"});
  Visit stopped{{}, 2};
  ASSERT_EQ(table->EnumRecs(RootId(*table), proc, &stopped), kOk);
  EXPECT_EQ(stopped.codes.size(), 2u);
  Visit none{{}, -1};
  // A record without children is a valid parent: the answer is kOk and the callback is not called,
  // whereas a parent that does not exist is refused.
  EXPECT_EQ(table->EnumRecs(ByCode(*table, "LONG").id, proc, &none), kOk);
  EXPECT_TRUE(none.codes.empty());
}

TEST(ITolvexDBFindMatch, FindsTextThenCodeWithoutRegardToCaseAndResumes) {
  TablePtr table = Loaded("codes_features.csv");
  const auto codeOf = [&](uint32_t id) {
    TolvexDBRecord r = EmptyRecord();
    table->GetRecByID(id, &r);
    return std::string(r.code);
  };
  uint32_t id = 0;
  ASSERT_EQ(table->FindFirstMatch("duplicate", &id), kOk);
  EXPECT_EQ(codeOf(id), "DUP");  // the one under FLR: first in the walk
  EXPECT_STREQ(ByCode(*table, "dup").shortText, "D2");
  // The same variable gives the record to resume after and receives the next hit, so repeated
  // calls step through the walk: DUP under FLR, KID, the root's DUP, then kNo with 0. Both DUP
  // records have the same code, so only the identifier can mark the position.
  ASSERT_EQ(table->FindNextMatch("duplicate", id, &id), kOk);
  EXPECT_EQ(codeOf(id), "KID");  // "Child of the duplicate ..."
  ASSERT_EQ(table->FindNextMatch("duplicate", id, &id), kOk);
  EXPECT_EQ(codeOf(id), "DUP");
  EXPECT_EQ(table->FindNextMatch("duplicate", id, &id), kNo);
  EXPECT_EQ(id, 0u);
  ASSERT_EQ(table->FindFirstMatch("w1", &id), kOk);  // in no text: the code
  EXPECT_EQ(codeOf(id), "W1");
  ASSERT_EQ(table->FindFirstMatch((kSmallUUmlaut + "BER").c_str(), &id), kOk);  // Latin-1 letters too
  EXPECT_EQ(codeOf(id), kCapitalUUmlaut + "1");
  EXPECT_EQ(table->FindFirstMatch("", &id), kNo);
  EXPECT_EQ(table->FindFirstMatch("nowhere", &id), kNo);
}

// A chain 100000 records deep loads, answers its deepest path and frees without recursion.
TEST(ITolvexDBLoad, ADeepChainLoadsAndFrees) {
  constexpr int kDepth = 100000;
  const OrtivexTest::TTempFolder folder;
  const std::string file = folder.File("chain.csv");
  {
    // The enclosing braces end the stream's life, so the rows are flushed and the file closed
    // before it is loaded. For i = 1 the row is "C0,C1,t,s,1": each record names the one before it
    // as its parent, and the first row's empty parent field makes C0 the root.
    std::ofstream out(file);
    out << ",C0,t,s,0\n";
    for (int i = 1; i < kDepth; ++i) out << 'C' << i - 1 << ",C" << i << ",t,s," << i << '\n';
  }
  TablePtr table(new ITolvexDBImp());
  ASSERT_EQ(table->LoadFromCSVFile(file.c_str()), kOk);
  // The insert puts one 'C' in front of 99999, giving "C99999".
  const std::string deepest = std::to_string(kDepth - 1).insert(0, 1, 'C');
  Contara::IPtrList* path = nullptr;
  ASSERT_EQ(table->GetPathOfRecsToRecByCode(deepest.c_str(), &path), kOk);
  uint32_t count = 0;
  path->GetCount(&count);
  // The path counts the root and the record itself, C0 to C99999, hence the full depth and not one
  // less.
  EXPECT_EQ(count, uint32_t(kDepth));
  Fundal::StdClassFree(path);
  uint32_t id = 0;
  // All texts are "t", so the hit can only come from the code, and the search has to go down the
  // whole chain to reach it.
  ASSERT_EQ(table->FindFirstMatch(deepest.c_str(), &id), kOk);
  EXPECT_EQ(ByCode(*table, deepest.c_str()).id, id);
  ASSERT_EQ(table->Clear(), kOk);
  EXPECT_EQ(RootCount(*table), 0u);
  ASSERT_EQ(table->LoadFromCSVFile(DataFile("codes_features.csv").c_str()), kOk);
  // The destructor frees the second table the same way.
}

TEST(ITolvexDBStoreRecord, EachFailedAllocationAnswersOutOfMemoryAndAddsNothing) {
  TablePtr table = Loaded("codes_root_a1.csv");
  EXPECT_EQ(table->StoreRecord(nullptr), kInvalidArg);
  EXPECT_EQ(table->StoreRecord("\"\""), kOk);  // no field: ignored
  EXPECT_EQ(table->GetRecCount(RootId(*table), nullptr), kInvalidArg);
  const auto childrenOfRoot = [&] {
    uint32_t count = 0;
    table->GetRecCount(RootId(*table), &count);
    return count;
  };
  Fundal::FailNthAllocation(1);
  // The failure is switched on just before this call and off just after it, so that the helpers
  // and gtest's own allocations are not hit.
  EXPECT_EQ(table->StoreRecord("ROOT,B2,Second,B,2"), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(childrenOfRoot(), 1u);
  // The count starts at 1 for A1, since B2 was refused above. It grows only in the run without a
  // failure, so the comparison after the loop would reveal a record that a failed run had left
  // attached.
  uint32_t children = 1;
  Fundal::Testing::ForEveryNewFailure([&] { return table->StoreRecord("ROOT,B3,Third,B,3"); },
                                      [&](int32_t answer, uint32_t failing) {
                                        if (failing == 0) {
                                          EXPECT_EQ(answer, kOk);
                                          ++children;
                                        } else {
                                          EXPECT_EQ(answer, kOutOfMemory);
                                        }
                                      });
  EXPECT_EQ(childrenOfRoot(), children);
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    // The pointer starts as null and is freed whatever the answer, so a run that succeeds does not
    // leak its list.
    Contara::IPtrList* path = nullptr;
    const int32_t answer = table->GetPathOfRecsToRecByCode("B3", &path);
    Fundal::StdClassFree(path);
    return answer;
  });
}

}  // namespace
}  // namespace VantorLib
