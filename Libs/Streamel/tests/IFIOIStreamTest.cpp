#include "Streamel/IFIOIStreamImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/FileSystemCases.h"
#include "Streamel/IFIOOStreamImp.h"
#include "StreamelFixtures.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace Streamel {
namespace {

using namespace Fundal;

// -- Names ---------------------------------------------------------------------------

// The streams kept 259 bytes, which refused ordinary paths of Linux; they take every path the system
// takes, written and read back under the whole name, and refuse a longer one.
TEST(IFIOIStreamSetFileName, EveryPathTheSystemTakesOpensAndALongerOneIsRefusedKeepingTheFormer) {
  TTempDir dir;
  for (const size_t total : {size_t{255}, size_t{259}, size_t{260}, size_t{1000}, size_t{kMaxFileName - 1}}) {
    SCOPED_TRACE(total);
    const std::string path = Fundal::Testing::MakeNestedPath(dir.Path() + "/", total);
    ASSERT_EQ(path.size(), total);
    for (const uint32_t flags : {0u, kFIOOpenReplacing}) {
      TOutputHolder out(new IFIOOStreamImp);
      ASSERT_EQ(out->SetFileName(path.c_str()), kOk);
      ASSERT_EQ(out->Open(flags), kOk);
      ASSERT_EQ(out->Write("xy", 2), kOk);
      ASSERT_EQ(out->Close(), kOk);
    }
    TInputHolder stream(new IFIOIStreamImp);
    ASSERT_EQ(stream->SetFileName(path.c_str()), kOk);
    std::vector<char> name(kMaxFileName);
    int32_t length = 0;
    ASSERT_EQ(stream->GetFileName(name.data(), &length), kOk);
    EXPECT_EQ(std::string(name.data()), path);
    EXPECT_EQ(length, static_cast<int32_t>(total));
    ASSERT_EQ(stream->Open(0), kOk);
    uint32_t size = 0;
    EXPECT_EQ(stream->GetSize(&size), kOk);
    EXPECT_EQ(size, 2u);
  }
  const std::string former = dir.File("former");
  TInputHolder stream(new IFIOIStreamImp);
  ASSERT_EQ(stream->SetFileName(former.c_str()), kOk);
  for (const size_t total : {size_t{kMaxFileName}, size_t{kMaxFileName + 300}}) {
    const std::string tooLong = Fundal::Testing::MakeNestedPath(dir.Path() + "/", total);
    EXPECT_EQ(stream->SetFileName(tooLong.c_str()), kInvalidArg) << total;
  }
  EXPECT_EQ(stream->SetFileName(nullptr), kInvalidArg);
  char name[kMaxFileName];
  ASSERT_EQ(stream->GetFileName(name, nullptr), kOk);
  EXPECT_EQ(std::string(name), former);
  EXPECT_EQ(stream->GetFileName(nullptr, nullptr), kInvalidArg);
}

// -- Opening -------------------------------------------------------------------------

TEST(IFIOIStreamOpen, StateCodesFollowOpenAndClose) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "abc");
  TInputHolder stream(new IFIOIStreamImp);
  Win32::HANDLE handle = 0;
  EXPECT_EQ(stream->IsOpen(), kNo);
  EXPECT_EQ(stream->GetOSHandle(&handle), kOk);
  EXPECT_EQ(handle, Win32::INVALID_HANDLE_VALUE);
  EXPECT_EQ(stream->GetOSHandle(nullptr), kInvalidArg);
  EXPECT_EQ(stream->Close(), kFailed);

  ASSERT_EQ(stream->SetFileName(dir.File("a").c_str()), kOk);
  ASSERT_EQ(stream->Open(0), kOk);
  EXPECT_EQ(stream->IsOpen(), kOk);
  EXPECT_EQ(stream->Open(0), kFailed);
  EXPECT_EQ(stream->IsOpen(), kOk); // a second Open leaves the file open
  EXPECT_EQ(stream->GetOSHandle(&handle), kOk);
  EXPECT_GE(handle, 0);
  uint32_t size = 0;
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(stream->GetSize(nullptr), kInvalidArg);
  EXPECT_EQ(stream->Close(), kOk);
  EXPECT_EQ(stream->IsOpen(), kNo);

  // Opened again under another name.
  WriteFileBytes(dir.File("b"), "hello");
  ASSERT_EQ(stream->SetFileName(dir.File("b").c_str()), kOk);
  ASSERT_EQ(stream->Open(0), kOk);
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 5u);
}

// Where the system reports an error only at closing (lost writes on NFS), Close must not answer kOk.
TEST(IFIOIStreamClose, SystemFailureAnswersFailedAndLeavesTheStreamClosed) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "abc");
  TOutputHolder stream = OpenOutput(dir.File("a"), kFIOOpenExisting);
  ASSERT_TRUE(stream);
  Win32::HANDLE handle = Win32::INVALID_HANDLE_VALUE;
  ASSERT_EQ(stream->GetOSHandle(&handle), kOk);
  ASSERT_EQ(close(handle), 0); // behind the stream's back: its own close now fails
  EXPECT_EQ(stream->Close(), kFailed);
  EXPECT_EQ(stream->IsOpen(), kNo);
  EXPECT_EQ(stream->GetOSHandle(&handle), kOk);
  EXPECT_EQ(handle, Win32::INVALID_HANDLE_VALUE);
}

TEST(IFIOIStreamOpen, MissingFileEmptyNameAndFolderAnswerFailedAndStayClosed) {
  TTempDir dir;
  for (const std::string& name : {dir.File("missing"), std::string(), dir.Path()}) {
    SCOPED_TRACE(name);
    TInputHolder stream(new IFIOIStreamImp);
    ASSERT_EQ(stream->SetFileName(name.c_str()), kOk);
    EXPECT_EQ(stream->Open(0), kFailed);
    EXPECT_EQ(stream->IsOpen(), kNo);
  }
}

// Sizes and positions are 32-bit: a larger file would be served with a wrapped size.
TEST(IFIOIStreamOpen, FileOf4GiBIsRefused) {
  TTempDir dir;
  const std::string path = dir.File("big");
  WriteFileBytes(path, "");
  ASSERT_EQ(truncate(path.c_str(), 0x100000000LL), 0); // sparse: takes no disk space
  TInputHolder stream(new IFIOIStreamImp);
  ASSERT_EQ(stream->SetFileName(path.c_str()), kOk);
  EXPECT_EQ(stream->Open(0), kFailed);
  EXPECT_EQ(stream->IsOpen(), kNo);
}

TEST(IFIOIStreamOpen, ClosedStreamAnswersFailedToEveryFileOperation) {
  TInputHolder stream(new IFIOIStreamImp);
  uint32_t value = 0;
  char buf[8];
  IFIOROMemMapping* mapping = nullptr;
  EXPECT_EQ(stream->GetSize(&value), kFailed);
  EXPECT_EQ(stream->GetPos(&value), kFailed);
  EXPECT_EQ(stream->SeekAbs(0), kFailed);
  EXPECT_EQ(stream->SeekRel(0), kFailed);
  EXPECT_EQ(stream->CheckEOF(), kFailed);
  EXPECT_EQ(stream->CanRead(0), kFailed);
  EXPECT_EQ(stream->Read(buf, 1, &value), kFailed);
  EXPECT_EQ(stream->ReadStrLn(buf, sizeof buf, &value), kFailed);
  EXPECT_EQ(stream->CreateReadOnlyMemMapping(&mapping), kFailed);
}

// -- Position --------------------------------------------------------------------------

TEST(IFIOIStreamSeek, MovesAreCheckedAgainstThe32BitRange) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "0123456789");
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  uint32_t pos = 0;
  EXPECT_EQ(stream->SeekAbs(4), kOk);
  EXPECT_EQ(stream->SeekRel(-3), kOk);
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(stream->SeekRel(-2), kFailed);
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(stream->GetPos(nullptr), kInvalidArg);
  EXPECT_EQ(stream->SeekAbs(0xFFFFFFFFu), kOk); // past the end is allowed
  EXPECT_EQ(stream->SeekRel(1), kFailed);       // 2^32 is not a 32-bit position
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 0xFFFFFFFFu);

}

// The stream keeps its position itself instead of asking the system at every Write. A move of the
// handle behind its back does not change what it answers, and its next SeekAbs puts the handle back.
TEST(IFIOIStreamSeek, PositionIsTheStreamsOwnAndSeekAbsPutsTheHandleInStep) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "0123456789");
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  char bytes[4] = {};
  ASSERT_EQ(stream->Read(bytes, 3, nullptr), kOk);
  Win32::HANDLE handle = Win32::INVALID_HANDLE_VALUE;
  ASSERT_EQ(stream->GetOSHandle(&handle), kOk);
  EXPECT_EQ(lseek(handle, 0, SEEK_CUR), 3); // the handle follows the stream
  ASSERT_EQ(lseek(handle, 0x100000005LL, SEEK_SET), 0x100000005LL);
  uint32_t pos = 0;
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 3u);
  ASSERT_EQ(stream->SeekAbs(7), kOk);
  EXPECT_EQ(lseek(handle, 0, SEEK_CUR), 7);
  ASSERT_EQ(stream->Read(bytes, 3, nullptr), kOk);
  EXPECT_EQ(std::string(bytes, 3), "789");
}

// A file that grew past 4 GiB behind the stream's back: a read that carries the position past the last
// 32-bit one makes GetPos fail rather than answer a cut position.
TEST(IFIOIStreamGetPos, PositionBeyond32BitsIsRefusedNeverCut) {
  TTempDir dir;
  const std::string path = dir.File("a");
  WriteFileBytes(path, "0123456789");
  TInputHolder stream = OpenInput(path);
  ASSERT_TRUE(stream);
  ASSERT_EQ(truncate(path.c_str(), 0x100000010LL), 0); // sparse: takes no disk space
  ASSERT_EQ(stream->SeekAbs(0xFFFFFFFEu), kOk);
  char bytes[8];
  uint32_t got = 0;
  ASSERT_EQ(stream->Read(bytes, sizeof bytes, &got), kOk);
  EXPECT_EQ(got, 8u);
  uint32_t pos = 0;
  EXPECT_EQ(stream->GetPos(&pos), kFailed);
  EXPECT_EQ(stream->CheckEOF(), kFailed);
  EXPECT_EQ(stream->SeekRel(-8), kFailed);
  EXPECT_EQ(stream->SeekAbs(0), kOk);
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 0u);
}

TEST(IFIOIStreamCanRead, AnswersFromPositionAndRecordedSize) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "0123456789");
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  struct Case {
    uint32_t pos, n;
    int32_t canRead, eof;
  };
  const Case cases[] = {{0, 10, kOk, kNo}, {0, 11, kNo, kNo}, {6, 4, kOk, kNo},  {6, 5, kNo, kNo},
                        {9, 0, kOk, kNo},  {10, 0, kNo, kOk}, {12, 0, kNo, kOk}, {0, 0xFFFFFFFFu, kNo, kNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pos " << c.pos << " n " << c.n);
    ASSERT_EQ(stream->SeekAbs(c.pos), kOk);
    EXPECT_EQ(stream->CanRead(c.n), c.canRead);
    EXPECT_EQ(stream->CheckEOF(), c.eof);
  }
}

TEST(IFIOIStreamCheckEOF, SizeIsTheOneRecordedAtOpen) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "ab");
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  WriteFileBytes(dir.File("a"), "abcdef"); // grows behind the stream's back
  uint32_t size = 0;
  ASSERT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 2u);
  ASSERT_EQ(stream->SeekAbs(2), kOk);
  EXPECT_EQ(stream->CheckEOF(), kOk);
}

// -- Reading ---------------------------------------------------------------------------

TEST(IFIOIStreamRead, ShortReadIsOkOnlyWithACountPointer) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "0123456789");
  // Without a count pointer both streams insist on all n bytes: a short read answered 0 would leave the
  // caller believing in bytes that never came.
  TInputHolder input = OpenInput(dir.File("a"));
  TOutputHolder output = OpenOutput(dir.File("a"), kFIOOpenExisting);
  ASSERT_TRUE(input && output);
  for (IFIOIStream* stream : {static_cast<IFIOIStream*>(input.get()), static_cast<IFIOIStream*>(output.get())}) {
    char buf[10] = {};
    uint32_t count = 99;
    ASSERT_EQ(stream->SeekAbs(6), kOk);
    EXPECT_EQ(stream->Read(buf, 10, &count), kOk);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(stream->Read(buf, 10, &count), kOk);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(stream->SeekAbs(6), kOk);
    EXPECT_EQ(stream->Read(buf, 10, nullptr), kFailed);
    ASSERT_EQ(stream->SeekAbs(6), kOk);
    EXPECT_EQ(stream->Read(buf, 4, nullptr), kOk);
    EXPECT_EQ(stream->Read(nullptr, 4, &count), kInvalidArg);
  }
}

TEST(IFIOIStreamReadStrLn, RefusesNullBufferAndSizeBelowTwo) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "abc\n");
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  char buf[4] = {'x', 'x', 'x', 'x'};
  uint32_t len = 7;
  EXPECT_EQ(stream->ReadStrLn(nullptr, 4, &len), kInvalidArg);
  EXPECT_EQ(stream->ReadStrLn(buf, 1, &len), kInvalidArg);
  EXPECT_EQ(len, 7u);
  EXPECT_EQ(buf[0], 'x');
  // size 2 holds one character; a missing length pointer is fine.
  EXPECT_EQ(stream->ReadStrLn(buf, 2, nullptr), kNo);
  EXPECT_STREQ(buf, "a");
}

struct Line {
  std::string text;
  int32_t inputCode;
  int32_t outputCode; // the output stream answers kNo whenever no line end was met
};

struct LineCase {
  const char* name;
  std::string bytes;
  uint32_t size;
  std::vector<Line> lines; // then CheckEOF answers kOk and one more call gives an empty line
};

// CR is "\r", LF is "\n".
const LineCase kLineCases[] = {
    {"MixedEnds", "a\r\nb\n\rc", 16, {{"a", 0, 0}, {"b", 0, 0}, {"c", 0, 1}}},
    {"CrOnly", "a\rb\r", 16, {{"a", 0, 0}, {"b", 0, 0}}},
    {"LfOnly", "a\nb\n", 16, {{"a", 0, 0}, {"b", 0, 0}}},
    {"LfCrIsOneEnd", "a\n\rb", 16, {{"a", 0, 0}, {"b", 0, 1}}},
    {"CrCrKeepsEmptyLine", "a\r\rb", 16, {{"a", 0, 0}, {"", 0, 0}, {"b", 0, 1}}},
    {"LfLfKeepsEmptyLine", "a\n\nb\n", 16, {{"a", 0, 0}, {"", 0, 0}, {"b", 0, 0}}},
    {"CrLfCrLfKeepsEmptyLine", "a\r\n\r\nb", 16, {{"a", 0, 0}, {"", 0, 0}, {"b", 0, 1}}},
    {"LfLfCrEndsTwoLines", "a\n\n\r", 16, {{"a", 0, 0}, {"", 0, 0}}},
    {"LeadingEmptyLine", "\nx", 16, {{"", 0, 0}, {"x", 0, 1}}},
    {"LongLineSplits", "abcdef\n", 4, {{"abc", 1, 1}, {"def", 0, 0}}},
    {"LineEndAfterFullBufferEndsLine", "abc\r\nd", 4, {{"abc", 0, 0}, {"d", 0, 1}}},
    {"LongLastLineWithoutEnd", "abcdef", 4, {{"abc", 1, 1}, {"def", 0, 1}}},
    {"NulByteIsStored", std::string("a\0b\n", 4), 16, {{std::string("a\0b", 3), 0, 0}}},
    {"EmptyFile", "", 16, {}},
};

// Reads the lines of one case through `stream` (input or output stream) and checks every answer.
void CheckLines(IFIOIStream* stream, const LineCase& c, bool output) {
  std::vector<char> buf(c.size);
  for (const Line& line : c.lines) {
    SCOPED_TRACE(line.text);
    uint32_t len = 99;
    EXPECT_EQ(stream->ReadStrLn(buf.data(), c.size, &len), output ? line.outputCode : line.inputCode);
    EXPECT_EQ(std::string(buf.data(), len), line.text);
    EXPECT_EQ(buf[len], '\0');
  }
  EXPECT_EQ(stream->CheckEOF(), kOk);
  uint32_t len = 99;
  buf[0] = 'x';
  EXPECT_EQ(stream->ReadStrLn(buf.data(), c.size, &len), output ? kNo : kOk);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(buf[0], '\0');
}

TEST(IFIOIStreamReadStrLn, LineEndsBufferLimitsAndEndOfFile) {
  TTempDir dir;
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    WriteFileBytes(path, c.bytes);
    {
      SCOPED_TRACE("input");
      TInputHolder stream = OpenInput(path);
      ASSERT_TRUE(stream);
      CheckLines(stream.get(), c, /*output=*/false);
    }
    {
      SCOPED_TRACE("output");
      TOutputHolder stream = OpenOutput(path, kFIOOpenExisting);
      ASSERT_TRUE(stream);
      CheckLines(stream.get(), c, /*output=*/true);
    }
  }
}

TEST(IFIOIStreamReadStrLn, FileCutShortAnswersFailedAndLeavesLengthUntouched) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "abcdef\n");
  TInputHolder stream = OpenInput(dir.File("a"));
  ASSERT_TRUE(stream);
  ASSERT_EQ(truncate(dir.File("a").c_str(), 2), 0); // the recorded size still promises 7 bytes
  char buf[16] = "untouched";
  uint32_t len = 99;
  EXPECT_EQ(stream->ReadStrLn(buf, sizeof buf, &len), kFailed);
  EXPECT_EQ(len, 99u);
}

// -- Class identifiers -------------------------------------------------------------------

TEST(IFIOIStreamCastTo, EachStreamAnswersOnlyItsOwnIdentifier) {
  TInputHolder input(new IFIOIStreamImp);
  TOutputHolder output(new IFIOOStreamImp);
  EXPECT_EQ(input->CastTo(&IFIOIStreamImp::ClassID), static_cast<IFIOIStream*>(input.get()));
  EXPECT_EQ(input->CastTo(&IFIOOStreamImp::ClassID), nullptr);
  EXPECT_EQ(output->CastTo(&IFIOOStreamImp::ClassID), static_cast<IFIOOStream*>(output.get()));
  EXPECT_EQ(output->CastTo(&IFIOIStreamImp::ClassID), nullptr);
  EXPECT_NE(output->CastTo(&IStdInterfaceImp::ClassID), nullptr);
}

} // namespace
} // namespace Streamel
