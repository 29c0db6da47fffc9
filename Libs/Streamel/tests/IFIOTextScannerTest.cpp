/*
 * Runs the text scanner over small files. It hands the source line by line to a procedure,
 * together with a working copy the procedure may edit; with option 0 on, the working copies go to
 * the destination with CRLF ends, and the source is rewritten from there once the scan is done.
 * Here the procedure mostly records into a Recorder passed as user pointer, so tests can compare
 * the lines seen with both files afterwards. Names and option have to be set before Execute.
 */
#include "Streamel/IFIOTextScannerImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "StreamelFixtures.h"

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace Streamel {
namespace {

using namespace Fundal;

using TScannerHolder = Fundal::TOwnedPtr<IFIOTextScannerImp>;

// What the line procedure saw, and what it does to each line.
struct Recorder {
  std::vector<std::string> lines;
  std::vector<uint32_t> indices;
  // The default of -1 matches no index, so the scan runs to the end.
  int stopAt = -1;                                  // index at which to answer 0
  std::string (*edit)(const std::string&) = nullptr; // new working copy
};

// The stop is tested before anything is recorded, so the line at which the procedure answers 0 is
// missing from the list as well as from the output.
int32_t Record(uint32_t index, const char* line, char* work, void* user) {
  auto* r = static_cast<Recorder*>(user);
  EXPECT_STREQ(line, work); // the working copy starts as the line
  if (static_cast<int>(index) == r->stopAt) return 0;
  r->lines.emplace_back(line);
  r->indices.push_back(index);
  if (r->edit != nullptr) {
    const std::string edited = r->edit(line);
    // Copies the terminator along, since an edited line may be shorter than the original. The
    // result must fit the working room of kTextLineRoom bytes, which is not checked here.
    std::memcpy(work, edited.c_str(), edited.size() + 1);
  }
  return 1;
}

// An empty destination means reading only: the option stays off and no destination name is set.
TScannerHolder MakeScanner(const std::string& source, const std::string& destination) {
  TScannerHolder scanner(new IFIOTextScannerImp);
  EXPECT_EQ(scanner->SetSrcFileName(source.c_str()), kOk);
  if (!destination.empty()) {
    EXPECT_EQ(scanner->SetDstFileName(destination.c_str()), kOk);
    EXPECT_EQ(scanner->SetOption(0, 1), kOk);
  }
  return scanner;
}

// One scan: what the procedure does to the source, which lines it must see, and what source and
// destination must both hold at the end.
struct FilterCase {
  const char* name;
  std::string source;
  std::string (*edit)(const std::string&);
  int stopAt;
  std::vector<std::string> seen;
  std::string rewritten; // the source afterwards
};

std::string Empty(const std::string&) { return ""; }
// Turns "ab" into "a\nb". It needs at least one character, because substr(1) throws on an empty
// string.
std::string SplitAfterFirst(const std::string& s) { return s.substr(0, 1) + "\n" + s.substr(1); }
std::string Upper(const std::string& s) {
  std::string u = s;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : u) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return u;
}

// Line feeds put in by an edit become breaks of their own: "ab" is seen once and written as two
// lines. Stopping at index 2 of ten lines also drops the rest, so the source shrinks to its first
// two.
const FilterCase kFilterCases[] = {
    {"EmptyFile", "", nullptr, -1, {}, ""},
    {"LfBecomesCrLf", "a\nb\nc\n", nullptr, -1, {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
    {"LastLineWithoutEnd", "a\r\nb", nullptr, -1, {"a", "b"}, "a\r\nb\r\n"},
    {"EditedLines", "ab\ncd\n", Upper, -1, {"ab", "cd"}, "AB\r\nCD\r\n"},
    {"EmptiedLineStaysAsEmptyLine", "ab\ncd\n", Empty, -1, {"ab", "cd"}, "\r\n\r\n"},
    {"InsertedLineFeedSplits", "ab\n", SplitAfterFirst, -1, {"ab"}, "a\r\nb\r\n"},
    {"StopKeepsLinesBefore", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n", nullptr, 2, {"0", "1"}, "0\r\n1\r\n"},
};

TEST(IFIOTextScannerExecute, RewritesTheSourceThroughTheDestination) {
  TTempDir dir;
  for (const FilterCase& c : kFilterCases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.File(std::string(c.name) + ".txt");
    const std::string destination = dir.File(std::string(c.name) + ".tmp");
    WriteFileBytes(source, c.source);
    TScannerHolder scanner = MakeScanner(source, destination);
    Recorder recorder;
    recorder.edit = c.edit;
    recorder.stopAt = c.stopAt;
    EXPECT_EQ(scanner->Execute(Record, &recorder), kOk);
    EXPECT_EQ(recorder.lines, c.seen);
    // Indices count from 0 without gaps, so each one equals its place in the list.
    for (size_t i = 0; i < recorder.indices.size(); ++i) EXPECT_EQ(recorder.indices[i], i);
    EXPECT_EQ(ReadFileBytes(source), c.rewritten);
    EXPECT_EQ(ReadFileBytes(destination), c.rewritten); // the destination stays in place
  }
}

TEST(IFIOTextScannerExecute, WithOptionOffOnlyReads) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "x\ny\n");
  TScannerHolder scanner = MakeScanner(dir.File("a"), "");
  Recorder recorder;
  // The edit still changes the working copy, but with the option off it goes nowhere, and the LF
  // ends stay as they are too.
  recorder.edit = Upper;
  EXPECT_EQ(scanner->Execute(Record, &recorder), kOk);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "x\ny\n");
}

TEST(IFIOTextScannerExecute, TooLongLineAnswersNoAndKeepsTheSource) {
  TTempDir dir;
  // The room includes the terminator, so a line of kTextLineRoom characters is one too long.
  const std::string source = "ok\n" + std::string(kTextLineRoom, 'x') + "\n";
  WriteFileBytes(dir.File("a"), source);
  TScannerHolder scanner = MakeScanner(dir.File("a"), dir.File("b"));
  Recorder recorder;
  // The first line had already been written when the long one was met. The source is still whole
  // because it is not rewritten after a scan that breaks off.
  EXPECT_EQ(scanner->Execute(Record, &recorder), kNo);
  EXPECT_EQ(ReadFileBytes(dir.File("a")), source);
  EXPECT_EQ(ReadFileBytes(dir.File("b")), "ok\r\n"); // the lines written so far

  // 4095 characters still fit.
  const std::string longest(kTextLineRoom - 1, 'y');
  WriteFileBytes(dir.File("a"), longest + "\n");
  recorder = Recorder{};
  // The same scanner runs again after answering kNo, with its names and option still set.
  EXPECT_EQ(scanner->Execute(Record, &recorder), kOk);
  EXPECT_EQ(ReadFileBytes(dir.File("a")), longest + "\r\n");
}

// Procedure that fills the whole working room without a terminator.
int32_t FillRoom(uint32_t, const char*, char* work, void*) {
  // Overwrites the terminator as well, so nothing inside the room marks the end of the text.
  std::memset(work, 'z', kTextLineRoom);
  return 1;
}

TEST(IFIOTextScannerExecute, UnterminatedWorkingCopyIsCutToItsRoom) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "a\n");
  TScannerHolder scanner = MakeScanner(dir.File("a"), dir.File("b"));
  EXPECT_EQ(scanner->Execute(FillRoom, nullptr), kOk);
  // The last byte of the room is given up for the terminator, which leaves kTextLineRoom - 1
  // characters.
  EXPECT_EQ(ReadFileBytes(dir.File("a")), std::string(kTextLineRoom - 1, 'z') + "\r\n");
}

// Opening the destination truncates it; were it the source, the source would be lost unread.
TEST(IFIOTextScannerExecute, DestinationThatIsTheSourceAnswersFailed) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "keep\n");
  // A hard link is the same file under an unrelated name. Comparing paths as text would catch only
  // the first of the three destinations.
  ASSERT_EQ(link(dir.File("a").c_str(), dir.File("hard").c_str()), 0);
  for (const std::string& destination : {dir.File("a"), dir.Path() + "/./a", dir.File("hard")}) {
    SCOPED_TRACE(destination);
    TScannerHolder scanner = MakeScanner(dir.File("a"), destination);
    Recorder recorder;
    EXPECT_EQ(scanner->Execute(Record, &recorder), kFailed);
    // The refusal comes before the first line is handed out, not after a part of the scan.
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_EQ(ReadFileBytes(dir.File("a")), "keep\n");
  }
}

TEST(IFIOTextScannerExecute, MissingArgumentsAndFilesAnswerTheirCodes) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "x\n");
  Recorder recorder;
  TScannerHolder scanner(new IFIOTextScannerImp);
  EXPECT_EQ(scanner->Execute(Record, &recorder), kInvalidArg); // no source name
  ASSERT_EQ(scanner->SetSrcFileName(dir.File("a").c_str()), kOk);
  EXPECT_EQ(scanner->Execute(nullptr, &recorder), kInvalidArg);
  ASSERT_EQ(scanner->SetOption(0, 1), kOk);
  EXPECT_EQ(scanner->Execute(Record, &recorder), kInvalidArg); // option on, no destination
  // The folder does not exist, so the destination cannot be created, although the source itself is
  // readable.
  ASSERT_EQ(scanner->SetDstFileName((dir.File("missing-dir") + "/b").c_str()), kOk);
  EXPECT_EQ(scanner->Execute(Record, &recorder), kFailed);
  ASSERT_EQ(scanner->SetSrcFileName(dir.File("missing").c_str()), kOk);
  EXPECT_EQ(scanner->Execute(Record, &recorder), kFailed);
  // None of the refusals so far may have called the procedure.
  EXPECT_TRUE(recorder.lines.empty());
  ASSERT_EQ(scanner->SetSrcFileName(dir.File("a").c_str()), kOk);
  ASSERT_EQ(scanner->SetDstFileName(dir.File("b").c_str()), kOk);
  for (uint32_t nth : {1u, 2u}) { // the input stream, then the output stream
    // The count starts at this call, so 2 lets the first allocation succeed and fails the next.
    // Switching it off again keeps it from hitting the test's own allocations.
    FailNthAllocation(nth);
    EXPECT_EQ(scanner->Execute(Record, &recorder), kOutOfMemory);
    FailNthAllocation(0);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "x\n");
}

TEST(IFIOTextScannerNames, LimitsAndOptionIndex) {
  TScannerHolder scanner(new IFIOTextScannerImp);
  // kMaxFileName includes the terminator, so one character less is the longest name accepted.
  const std::string longest(kMaxFileName - 1, 'p');
  char name[kMaxFileName];
  uint32_t len = 0;
  EXPECT_EQ(scanner->SetSrcFileName(longest.c_str()), kOk);
  EXPECT_EQ(scanner->SetSrcFileName((longest + "p").c_str()), kInvalidArg);
  // The length shows that the refused longer name did not disturb the one set before.
  EXPECT_EQ(scanner->GetSrcFileName(name, &len), kOk);
  EXPECT_EQ(len, kMaxFileName - 1);
  EXPECT_EQ(scanner->SetDstFileName(nullptr), kInvalidArg);
  // A null buffer asks for the length alone, which is 0 for a name never set. With both arguments
  // null there is nothing to answer.
  EXPECT_EQ(scanner->GetDstFileName(nullptr, &len), kOk);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(scanner->GetDstFileName(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(scanner->GetOption(0), kNo);
  // 3 has bit 0 set and turns the option on; 2 has it clear and turns it off again, although it is
  // not zero.
  EXPECT_EQ(scanner->SetOption(0, 3), kOk);
  EXPECT_EQ(scanner->GetOption(0), kOk);
  EXPECT_EQ(scanner->SetOption(0, 2), kOk); // only bit 0 counts
  EXPECT_EQ(scanner->GetOption(0), kNo);
  EXPECT_EQ(scanner->GetOption(1), kInvalidArg);
  EXPECT_EQ(scanner->SetOption(1, 1), kInvalidArg);
}

} // namespace
} // namespace Streamel
