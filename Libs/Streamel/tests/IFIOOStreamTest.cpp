/*
 * Drives the writable file stream against real files in temporary folders and compares what it
 * reports, such as size, position and result codes, with the bytes found on disk. The stream keeps
 * a recorded size of its own, which seeks and SetSize change without touching the file, so the
 * tests check the two apart. Inner scopes or reset() free a stream before the final look at its
 * file. In the replacing tests the writes stay away from the named file until Close succeeds, and
 * the checksum gathered on the way is then asked for by path through static calls that outlive the
 * stream.
 */
#include "Streamel/IFIOOStreamImp.h"

#include "Com/IStream.h"
#include "Fundal/ResultCodes.h"
#include "StreamelFixtures.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace Streamel {
namespace {

using namespace Fundal;

// -- Opening -------------------------------------------------------------------------

TEST(IFIOOStreamOpen, FlagsDecideBetweenTruncatingAndKeeping) {
  TTempDir dir;
  const std::string path = dir.File("a");
  WriteFileBytes(path, "old contents");
  {
    TOutputHolder keep = OpenOutput(path, kFIOOpenExisting);
    ASSERT_TRUE(keep);
    // The starting values differ from the expected 12 and 0, so a getter that answers kOk without
    // storing anything is noticed.
    uint32_t size = 0, pos = 99;
    EXPECT_EQ(keep->GetSize(&size), kOk);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(keep->GetPos(&pos), kOk);
    EXPECT_EQ(pos, 0u); // appending needs a seek to the size first
  }
  EXPECT_EQ(ReadFileBytes(path), "old contents");
  {
    // Without the keeping flag the file is emptied by Open itself: nothing is written in this
    // block, yet the file ends up with no bytes.
    TOutputHolder truncate = OpenOutput(path, 0);
    ASSERT_TRUE(truncate);
    uint32_t size = 99;
    EXPECT_EQ(truncate->GetSize(&size), kOk);
    EXPECT_EQ(size, 0u);
  }
  EXPECT_EQ(ReadFileBytes(path), "");

  // One unopened stream serves both attempts, so a refused Open must keep the file name and leave
  // the object able to open later.
  TOutputHolder missing(new IFIOOStreamImp);
  ASSERT_EQ(missing->SetFileName(dir.File("missing").c_str()), kOk);
  EXPECT_EQ(missing->Open(kFIOOpenExisting), kFailed);
  EXPECT_FALSE(FileExists(dir.File("missing")));
  EXPECT_EQ(missing->Open(0), kOk);
  EXPECT_TRUE(FileExists(dir.File("missing")));
}

// -- Size ------------------------------------------------------------------------------

TEST(IFIOOStreamSeek, MovePastTheEndRaisesTheRecordedSize) {
  TTempDir dir;
  TOutputHolder stream = OpenOutput(dir.File("a"));
  ASSERT_TRUE(stream);
  uint32_t size = 0;
  // The recorded size follows the furthest position reached. Going back from 100 to 50 leaves it
  // at 100, and going on by 60 ends at 110 and raises it to 110.
  ASSERT_EQ(stream->SeekAbs(100), kOk);
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 100u);
  ASSERT_EQ(stream->SeekRel(-50), kOk);
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 100u);
  ASSERT_EQ(stream->SeekRel(60), kOk);
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 110u);
  // From 110 a step of -200 would end at -90, before the start of the file; the refusal must leave
  // the size as it was.
  EXPECT_EQ(stream->SeekRel(-200), kFailed);
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 110u);
  EXPECT_EQ(ReadFileBytes(dir.File("a")), ""); // nothing written yet
}

TEST(IFIOOStreamSetSize, ReplacesTheRecordedSizeAndMovesThere) {
  TTempDir dir;
  TOutputHolder stream = OpenOutput(dir.File("a"));
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->Write("0123456789", 10), kOk);
  // Unlike a seek, SetSize can also lower the recorded size, here from 10 to 4, and it takes the
  // position along from 10 to 4. CheckEOF goes by that recorded size and answers kOk although six
  // more bytes lie in the file.
  ASSERT_EQ(stream->SetSize(4), kOk);
  uint32_t size = 0, pos = 0;
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(stream->CheckEOF(), kOk);
  // The file is read while the stream is still open, so the ten bytes must have reached it without
  // a Close.
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "0123456789"); // the file itself is not cut
  stream->Close();
  EXPECT_EQ(stream->SetSize(4), kFailed);
}

// A seek past the end raises only the recorded size: the bytes up to it are not in the file, and
// reading them must fail rather than hand out whatever the buffer held.
TEST(IFIOOStreamRead, BytesOnlyTheRecordedSizePromisesAnswerFailed) {
  TTempDir dir;
  TOutputHolder stream = OpenOutput(dir.File("a"));
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->Write("ab", 2), kOk);
  // Leaves a recorded size of 100 over a file of two bytes, with the position then put back to the
  // start.
  ASSERT_EQ(stream->SeekAbs(100), kOk);
  ASSERT_EQ(stream->SeekAbs(0), kOk);
  char buf[16];
  // A failed read must not store a length; 99 is still there afterwards.
  uint32_t len = 99;
  EXPECT_EQ(stream->ReadStrLn(buf, sizeof buf, &len), kFailed);
  EXPECT_EQ(len, 99u);
  // The position after a failed read is not relied on, so the next read starts from a fresh seek.
  // Its 10 bytes lie within the recorded 100 but run past the two in the file.
  ASSERT_EQ(stream->SeekAbs(0), kOk);
  EXPECT_EQ(stream->Read(buf, 10, nullptr), kFailed);
}

// -- Writing -----------------------------------------------------------------------------

TEST(IFIOOStreamWrite, WritesRaiseTheSizeAndOverwriteInPlace) {
  TTempDir dir;
  TOutputHolder stream = OpenOutput(dir.File("a"));
  ASSERT_TRUE(stream);
  uint32_t size = 0;
  EXPECT_EQ(stream->Write("abcdef", 6), kOk);
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 6u);
  // Writing two bytes at 2 ends at 4, inside the six already there, so the size stays 6.
  ASSERT_EQ(stream->SeekAbs(2), kOk);
  EXPECT_EQ(stream->Write("XY", 2), kOk);
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 6u);
  // A count of 0 is a successful write of nothing, while a null pointer with a count above 0 is a
  // wrong argument.
  EXPECT_EQ(stream->Write("", 0), kOk);
  EXPECT_EQ(stream->Write(nullptr, 1), kInvalidArg);
  // Position 8 is two past the end. The write there makes the size 8 + 1 = 9, and the file system
  // supplies zeros for bytes 6 and 7.
  ASSERT_EQ(stream->SeekAbs(8), kOk);
  EXPECT_EQ(stream->Write("z", 1), kOk);
  EXPECT_EQ(stream->GetSize(&size), kOk);
  EXPECT_EQ(size, 9u);
  stream.reset();
  // The length is given because the expected text holds zero bytes; built from the literal alone,
  // the string would end after "abXYef".
  EXPECT_EQ(ReadFileBytes(dir.File("a")), std::string("abXYef\0\0z", 9));
}

TEST(IFIOOStreamWrite, ClosedStreamAnswersFailedAndCanWriteFollowsIsOpen) {
  TTempDir dir;
  TOutputHolder stream(new IFIOOStreamImp);
  EXPECT_EQ(stream->Write("a", 1), kFailed);
  EXPECT_EQ(stream->WriteStrLn("a", 1), kFailed);
  // A closed stream answers the question with kNo, whereas the writes above report kFailed.
  EXPECT_EQ(stream->CanWrite(0), kNo);
  ASSERT_EQ(stream->SetFileName(dir.File("a").c_str()), kOk);
  ASSERT_EQ(stream->Open(0), kOk);
  // The count plays no part in the answer: even 0xFFFFFFFF gets kOk. It tells that the stream is
  // open, not that a write of that length would succeed.
  for (uint32_t n : {0u, 1u, 0xFFFFFFFFu}) EXPECT_EQ(stream->CanWrite(n), kOk);
}

// A write whose end would pass the last 32-bit position is refused before anything is written.
TEST(IFIOOStreamWrite, EndBeyond32BitPositionsIsRefused) {
  TTempDir dir;
  TOutputHolder stream = OpenOutput(dir.File("a"));
  ASSERT_TRUE(stream);
  // 0xFFFFFFF0 + 16 is 0x100000000, which wraps to 0 in 32 bits, so a check made on the wrapped
  // sum would let this write through.
  ASSERT_EQ(stream->SeekAbs(0xFFFFFFF0u), kOk);
  EXPECT_EQ(stream->Write("0123456789abcdef", 16), kFailed);
  stream.reset();
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "");
}

// Lets the process write files only up to `limitBytes` (RLIMIT_FSIZE): a write crossing the limit is cut
// short by the system, exactly like a write onto a disk that fills up. SIGXFSZ is ignored meanwhile.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t limitBytes) {
    // The signal has to be ignored before the limit is lowered, because its default action ends
    // the process. With it ignored, a write at the limit returns an error instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit changes. A process without privileges can raise that again up to the
    // hard limit, but could not undo a lowered hard limit, and the destructor depends on raising
    // it.
    limit.rlim_cur = limitBytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // Undoes the constructor in reverse: the limit goes first, so that at no moment is it in force
  // with the default signal action.
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // Tests assert this before they write, since without the limit the write expected to fail would
  // succeed.
  bool ok() const { return ok_; }

private:
  // Limit and signal handler belong to the whole process, so what was found here must be put back
  // for the tests that run later.
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool ok_ = false;
};

TEST(IFIOOStreamWrite, PartialWriteAnswersFailed) {
  TTempDir dir;
  TOutputHolder stream = OpenOutput(dir.File("a"));
  ASSERT_TRUE(stream);
  const std::string bytes = PseudoRandomBytes(100, 1);
  // These codes are compared after the limit is lifted: with test output redirected to a file, a
  // failure message written under the limit could be cut off itself.
  int32_t fits, crosses, retried;
  uint32_t posAfterFailure = 0;
  {
    TFileSizeLimit limit(64);
    ASSERT_TRUE(limit.ok());
    fits = stream->Write(bytes.data(), 40);
    crosses = stream->Write(bytes.data() + 40, 60); // the system takes 24 of the 60 bytes
    EXPECT_EQ(stream->GetPos(&posAfterFailure), kOk);
    // The position stands at 40 + 24 = 64, exactly the limit, so not one more byte fits and the
    // text call must fail like the block write.
    retried = stream->WriteStrLn("more", kFIOWholeText);
  }
  EXPECT_EQ(fits, kOk);
  EXPECT_EQ(crosses, kFailed);
  EXPECT_EQ(posAfterFailure, 64u); // where the system left it
  EXPECT_EQ(retried, kFailed);
  stream.reset();
  EXPECT_EQ(ReadFileBytes(dir.File("a")), bytes.substr(0, 64)); // what was written stays
}

TEST(IFIOOStreamWriteAtOfs, OverwritesAndRestoresThePosition) {
  TTempDir dir;
  TOutputHolder stream = OpenOutput(dir.File("a"));
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->Write("0123456789ab", 12), kOk);
  ASSERT_EQ(stream->SeekAbs(10), kOk);
  uint32_t pos = 0;
  // The restore argument of 1 brings the position back to 10, where it stood before the patch at
  // offset 0.
  EXPECT_EQ(stream->WriteAtOfs(0, 1, "ABCD", 4), kOk);
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 10u);
  // With 0 the position stays behind the written bytes: offset 5 plus one byte is 6.
  EXPECT_EQ(stream->WriteAtOfs(5, 0, "x", 1), kOk);
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 6u);
  // A refused argument must not move the position, neither to the offset given nor anywhere else.
  EXPECT_EQ(stream->WriteAtOfs(0, 1, nullptr, 1), kInvalidArg);
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 6u);
  stream.reset();
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "ABCD4x6789ab");
}

// One call of WriteStrLn and the whole file it must produce. The name is the trace label and the
// file name too, so it must be usable in a path.
struct StrLnCase {
  const char* name;
  std::string text;
  // An upper bound on the characters taken. A terminator still ends the text earlier: 2 cuts "abc"
  // to "ab", while 10 with "ab" writes just the two.
  uint32_t n;
  std::string written;
};

// CR is "\r", LF is "\n".
const StrLnCase kStrLnCases[] = {
    {"PlainText", "ab", kFIOWholeText, "ab\r\n"},
    {"LfBecomesCrLf", "a\nb\n", kFIOWholeText, "a\r\nb\r\n"},
    {"CrCrKeepsEmptyLine", "a\r\rb", kFIOWholeText, "a\r\n\r\nb\r\n"},
    {"EmptyTextWithZero", "", 0, "\r\n"},
    {"EmptyTextWhole", "", kFIOWholeText, "\r\n"},
    {"CountCutsText", "abc", 2, "ab\r\n"},
    {"CountPastTerminator", "ab", 10, "ab\r\n"},
    {"LfCrIsOneBreak", "a\n\rb", kFIOWholeText, "a\r\nb\r\n"},
    {"CrLfStaysOneBreak", "a\r\nb\r\n", kFIOWholeText, "a\r\nb\r\n"},
    {"LfLfKeepsEmptyLine", "a\n\nb", kFIOWholeText, "a\r\n\r\nb\r\n"},
    {"LeadingBreak", "\nb", kFIOWholeText, "\r\nb\r\n"},
    {"OnlyBreak", "\n", kFIOWholeText, "\r\n"},
    {"TwoBreaks", "\r\n\r\n", kFIOWholeText, "\r\n\r\n"},
    {"LongerThanOneBlock", std::string(1500, 'q') + "\n" + std::string(700, 'r'), kFIOWholeText,
     std::string(1500, 'q') + "\r\n" + std::string(700, 'r') + "\r\n"},
};

// CR and LF side by side count as one break in either order, but two of the same kind are two:
// "\n\r" gives one CRLF, "\n\n" gives two. The closing CRLF is added only where the text does not
// already end in a break, so both "" and "\n" come out as a single CRLF.
TEST(IFIOOStreamWriteStrLn, EveryBreakBecomesCrLfAndTextEndsWithOne) {
  TTempDir dir;
  for (const StrLnCase& c : kStrLnCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    {
      TOutputHolder stream = OpenOutput(path);
      ASSERT_TRUE(stream);
      EXPECT_EQ(stream->WriteStrLn(c.text.c_str(), c.n), kOk);
      uint32_t size = 0;
      EXPECT_EQ(stream->GetSize(&size), kOk);
      // The recorded size counts the bytes written, not the characters passed: "a\nb\n" has four
      // characters and makes six bytes.
      EXPECT_EQ(size, c.written.size());
    }
    EXPECT_EQ(ReadFileBytes(path), c.written);
  }
  TOutputHolder stream = OpenOutput(dir.File("null"));
  ASSERT_TRUE(stream);
  // Null is refused even with a count of 0, whereas an empty text with 0 writes a bare CRLF.
  EXPECT_EQ(stream->WriteStrLn(nullptr, 0), kInvalidArg);
}

// -- Round trips -------------------------------------------------------------------------

TEST(IFIOOStreamRoundTrip, LinesWrittenAreTheLinesRead) {
  TTempDir dir;
  // The empty second entry shows that a blank line is not taken for the end, and the long one that
  // line length survives the trip.
  const std::string lines[] = {"first", "", "third line with spaces", std::string(300, 'x'), "last"};
  {
    TOutputHolder out = OpenOutput(dir.File("a"));
    ASSERT_TRUE(out);
    for (const std::string& line : lines) ASSERT_EQ(out->WriteStrLn(line.c_str(), kFIOWholeText), kOk);
  }
  TInputHolder in = OpenInput(dir.File("a"));
  ASSERT_TRUE(in);
  char buf[512];
  for (const std::string& line : lines) {
    // Asked before each line, this must stay kNo up to the last one; after it, the final CRLF must
    // not show up as one more empty line.
    ASSERT_EQ(in->CheckEOF(), kNo);
    uint32_t len = 0;
    ASSERT_EQ(in->ReadStrLn(buf, sizeof buf, &len), kOk);
    // The length leaves out the line break, so the text compares equal to what was passed in.
    EXPECT_EQ(std::string(buf, len), line);
  }
  EXPECT_EQ(in->CheckEOF(), kOk);
}

TEST(IFIOOStreamRoundTrip, BlocksWrittenAreTheBytesRead) {
  TTempDir dir;
  const std::string bytes = PseudoRandomBytes(70000, 7);
  {
    TOutputHolder out = OpenOutput(dir.File("a"));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Write(bytes.data(), 30000), kOk);
    ASSERT_EQ(out->Write(bytes.data() + 30000, 40000), kOk);
    // The output stream reads back its own bytes.
    ASSERT_EQ(out->SeekAbs(29990), kOk);
    // The 20 bytes from 29990 on straddle the seam between the two writes, ten from each. The
    // array gets no terminator, so the string below is built with its length.
    char check[20];
    ASSERT_EQ(out->Read(check, 20, nullptr), kOk);
    EXPECT_EQ(std::string(check, 20), bytes.substr(29990, 20));
  }
  TInputHolder in = OpenInput(dir.File("a"));
  ASSERT_TRUE(in);
  // Sized beforehand, because Read fills existing room. All 70000 bytes are fetched in one call,
  // although they were written in two.
  std::string back(bytes.size(), '\0');
  ASSERT_EQ(in->Read(back.data(), static_cast<uint32_t>(back.size()), nullptr), kOk);
  EXPECT_EQ(back, bytes);
}

// -- Replacing a file ----------------------------------------------------------------

size_t EntryCount(const std::string& folder) {
  size_t n = 0;
  // The iterator leaves out the "." and ".." entries, so an empty folder counts 0. It throws if
  // the folder cannot be opened.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Close and patch vary independently, which shows that closing alone decides whether the named
// file changes; a patch affects only the contents.
struct ReplacingCase {
  const char* name;
  bool close;  // Close the stream before freeing it
  bool patch;  // write the size word at offset 0 again after the body
  std::string expected;
};

TEST(IFIOOStreamReplacing, OnlyASuccessfulCloseReplacesTheFile) {
  // Expected strings with zero bytes need their length of 6 spelled out, or they would be empty or
  // cut after the first byte.
  const ReplacingCase cases[] = {{"ClosedCommits", true, false, std::string("\0\0body", 6)},
                                 {"PatchedThenClosed", true, true, std::string("\4\0body", 6)},
                                 {"FreedDiscards", false, false, "old contents"},
                                 {"PatchedAndFreedDiscards", false, true, "old contents"}};
  for (const ReplacingCase& row : cases) {
    SCOPED_TRACE(row.name);
    TTempDir dir;
    const std::string path = dir.File("project");
    WriteFileBytes(path, "old contents");
    {
      // The end of this scope frees the stream. In the rows without Close, that is what must throw
      // the written bytes away.
      TOutputHolder stream = OpenOutput(path, kFIOOpenReplacing);
      ASSERT_TRUE(stream);
      const char zero[2] = {0, 0};
      ASSERT_EQ(stream->Write(zero, 2), kOk);
      ASSERT_EQ(stream->Write("body", 4), kOk);
      EXPECT_EQ(ReadFileBytes(path), "old contents"); // the named file is untouched while writing
      // The word is the length of "body", 4, with its low byte first. It takes the place of the
      // two zeros written at the start.
      const char size[2] = {4, 0};
      if (row.patch) {
        ASSERT_EQ(stream->WriteAtOfs(0, /*restore=*/1, size, 2), kOk);
      }
      uint32_t pos = 0, length = 0;
      EXPECT_EQ(stream->GetPos(&pos), kOk);
      EXPECT_EQ(stream->GetSize(&length), kOk);
      // Two bytes of header and four of body make 6, patched or not, because the patch restores
      // the position and stays within the bytes already written.
      EXPECT_EQ(pos, 6u);
      EXPECT_EQ(length, 6u);
      if (row.close) {
        EXPECT_EQ(stream->Close(), kOk);
      }
    }
    EXPECT_EQ(ReadFileBytes(path), row.expected);
    EXPECT_EQ(EntryCount(dir.Path()), 1u); // no temporary file is left behind
  }
}

TEST(IFIOOStreamReplacing, MakesAMissingFileOnlyOnClose) {
  TTempDir dir;
  const std::string path = dir.File("new");
  {
    TOutputHolder stream = OpenOutput(path, kFIOOpenReplacing);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->Write("x", 1), kOk);
    EXPECT_FALSE(FileExists(path));
  }
  // The first stream was freed without Close, so neither the named file nor a temporary one may
  // remain. The second stream then starts over on the same path.
  EXPECT_EQ(EntryCount(dir.Path()), 0u);
  TOutputHolder stream = OpenOutput(path, kFIOOpenReplacing);
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->Write("x", 1), kOk);
  EXPECT_EQ(stream->Close(), kOk);
  EXPECT_EQ(ReadFileBytes(path), "x");
  EXPECT_EQ(stream->Close(), kFailed); // closed already
}

TEST(IFIOOStreamReplacing, RefusesTheKeepingFlagAndAMissingFolder) {
  TTempDir dir;
  TOutputHolder stream(new IFIOOStreamImp);
  ASSERT_EQ(stream->SetFileName(dir.File("a").c_str()), kOk);
  // The pair of flags is refused as a wrong argument, which callers can tell from the kFailed of a
  // folder that does not exist.
  EXPECT_EQ(stream->Open(kFIOOpenReplacing | kFIOOpenExisting), kInvalidArg);
  ASSERT_EQ(stream->SetFileName(dir.File("no/a").c_str()), kOk);
  // The missing folder already shows at Open, not only at Close when the data would have been
  // written.
  EXPECT_EQ(stream->Open(kFIOOpenReplacing), kFailed);
  EXPECT_EQ(stream->IsOpen(), kNo);
}

// The save of a project learns the checksum of what it wrote from its stream: reading the file again
// for it took a large save 30 % longer. It must be the file's, however the writer moved about: header
// words patched after their body, a seek past the end, text lines, writes through the COM adapter.
TEST(IFIOOStreamReplacing, TheDigestKeptWhileWritingIsTheFiles) {
  TTempDir dir;
  const std::string path = dir.File("project");
  WriteFileBytes(path, "old contents");
  const std::string body = PseudoRandomBytes(70000, 3);
  {
    TOutputHolder stream = OpenOutput(path, kFIOOpenReplacing);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->Write("\0\0\0\0", 4), kOk);
    ASSERT_EQ(stream->Write(body.data(), static_cast<uint32_t>(body.size())), kOk);
    ASSERT_EQ(stream->WriteAtOfs(0, /*restore=*/1, "SIZE", 4), kOk);
    // This patch changes bytes in the middle of what was already summed, so a checksum that merely
    // runs along with the writes would no longer match the file.
    ASSERT_EQ(stream->WriteAtOfs(30000, /*restore=*/1, body.data(), 9000), kOk); // over 4096-byte reads
    // The bytes so far end at 4 + 70000 = 70004. The seek leaves 9996 bytes that nobody wrote;
    // they read as zeros and count in the file's checksum.
    ASSERT_EQ(stream->SeekAbs(80000), kOk);
    ASSERT_EQ(stream->Write("after a gap", 11), kOk);
    ASSERT_EQ(stream->WriteStrLn("a line", kFIOWholeText), kOk);
    ASSERT_EQ(stream->SetSize(90000), kOk); // the recorded size only
    Com::IStream* com = nullptr;
    ASSERT_EQ(stream->GetCOMStream(&com), kOk);
    uint32_t written = 0;
    EXPECT_EQ(com->Write("through COM", 11, &written), Com::S_OK);
    com->Release();
    // Covers 79990 to 80012: the last ten zeros of the gap and the first twelve bytes behind it.
    // Without restoring, the position stays at 80012, well inside the file, when Close comes.
    ASSERT_EQ(stream->WriteAtOfs(79990, /*restore=*/0, "across the gap's start", 22), kOk);
    EXPECT_FALSE(IFIOOStreamImp::LastReplacementDigest(path.c_str(), nullptr, nullptr)); // none yet
    ASSERT_EQ(stream->Close(), kOk);
  }
  const std::string file = ReadFileBytes(path);
  // SetSize moved the position to 90000, so a file no longer than that would mean the bytes sent
  // through COM were lost.
  ASSERT_GT(file.size(), 90000u);
  uint64_t size = 0;
  uint32_t crc = 0;
  ASSERT_TRUE(IFIOOStreamImp::LastReplacementDigest(path.c_str(), &size, &crc));
  EXPECT_EQ(size, file.size());
  EXPECT_EQ(crc, ReferenceCRC32(file));
  // The digest answers only for the path it was made for. Another name or null gets false, and
  // after it is forgotten even the right path does.
  EXPECT_FALSE(IFIOOStreamImp::LastReplacementDigest(dir.File("other").c_str(), &size, &crc));
  EXPECT_FALSE(IFIOOStreamImp::LastReplacementDigest(nullptr, &size, &crc));
  IFIOOStreamImp::ForgetReplacementDigest();
  EXPECT_FALSE(IFIOOStreamImp::LastReplacementDigest(path.c_str(), &size, &crc));
}

// What went past the stream, or did not arrive whole, leaves no digest: the caller reads the file.
TEST(IFIOOStreamReplacing, NoDigestWhereTheBytesAreNotKnown) {
  TTempDir dir;
  const std::string path = dir.File("project");
  const std::string bytes = PseudoRandomBytes(100, 1);
  struct Case {
    const char* name;
    // A std::function, because the writers below capture the shared bytes by reference.
    std::function<void(IFIOOStreamImp&)> write;
  };
  const Case cases[] = {
      {"ThroughTheHandle",
       [&](IFIOOStreamImp& stream) {
         ASSERT_EQ(stream.Write(bytes.data(), 40), kOk);
         Win32::HANDLE handle = Win32::INVALID_HANDLE_VALUE;
         ASSERT_EQ(stream.GetOSHandle(&handle), kOk);
         // pwrite puts four bytes behind the 40 already there without passing through the stream,
         // which therefore cannot have summed them.
         ASSERT_EQ(::pwrite(handle, "tail", 4, 40), 4);
       }},
      {"AWriteThatFailedMidway",
       [&](IFIOOStreamImp& stream) {
         ASSERT_EQ(stream.Write(bytes.data(), 40), kOk);
         // The limit ends with the lambda, so the Close in the loop runs without it and can
         // succeed.
         TFileSizeLimit limit(64);
         ASSERT_TRUE(limit.ok());
         EXPECT_EQ(stream.Write(bytes.data() + 40, 60), kFailed); // 24 of the 60 bytes arrive
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rows use the same path, so a digest left from before must be dropped or it could answer
    // for this row.
    IFIOOStreamImp::ForgetReplacementDigest();
    TOutputHolder stream = OpenOutput(path, kFIOOpenReplacing);
    ASSERT_TRUE(stream);
    c.write(*stream);
    // Close still succeeds and replaces the file: a missing digest is no failure of the save.
    ASSERT_EQ(stream->Close(), kOk);
    EXPECT_FALSE(IFIOOStreamImp::LastReplacementDigest(path.c_str(), nullptr, nullptr));
  }
}

// Run by crc_against_zlib.py: each given file is written again through a replacing stream, its first
// word patched after the rest as a header is, and the digest kept while writing goes to <file>.digest
// (eight hex digits) for Python's zlib.crc32 to check.
TEST(ReplacementDigestExternal, RewritesGivenFilesAndTellsTheirDigests) {
  const char* folder = std::getenv("ORTIVEX_DIGEST_FIXTURES");
  if (folder == nullptr) GTEST_SKIP() << "run through the zlib CTest step";
  std::vector<std::string> given; // listed first: the folder gains files meanwhile
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    given.push_back(entry.path().string());
  int files = 0;
  for (const std::string& path : given) {
    const std::string bytes = ReadFileBytes(path);
    {
      TOutputHolder stream = OpenOutput(path, kFIOOpenReplacing);
      ASSERT_TRUE(stream);
      // Four bytes go in front of the whole file and are then overwritten with its own first four,
      // so "abcdef" becomes "abcdabcdef".
      ASSERT_EQ(stream->Write("WORD", 4), kOk);
      ASSERT_EQ(stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size())), kOk);
      // Shorter files patch only what they have: "ab" becomes "abRDab", and an empty file patches
      // 0 bytes and stays "WORD".
      const auto word = static_cast<uint32_t>(std::min<size_t>(4, bytes.size()));
      ASSERT_EQ(stream->WriteAtOfs(0, /*restore=*/1, bytes.data(), word), kOk);
      ASSERT_EQ(stream->Close(), kOk);
    }
    uint32_t crc = 0;
    // Asked for right after this file's Close, before the next round replaces another file.
    ASSERT_TRUE(IFIOOStreamImp::LastReplacementDigest(path.c_str(), nullptr, &crc)) << path;
    char hex[9];
    // The zero padding keeps leading zeros, so the text has eight digits for small values too; the
    // ninth byte is the terminator.
    std::snprintf(hex, sizeof hex, "%08x", crc);
    WriteFileBytes(path + ".digest", hex);
    ++files;
  }
  // An empty folder fails here instead of passing with nothing checked.
  EXPECT_GT(files, 0);
}

} // namespace
} // namespace Streamel
