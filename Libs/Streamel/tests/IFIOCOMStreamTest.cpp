/*
 * Checks the COM IStream adapters over the file streams: the input adapter reads, seeks and
 * answers Stat, while the output adapter also writes but refuses Stat and seeks from the end. Most
 * tests write a temporary file, open a stream on it, take an adapter through GetCOMStream and
 * compare the answers with what the stream itself reports. An adapter and its clones share the one
 * position of a stream they do not own, so they are released before it is destroyed.
 * FailNthAllocation drives the out-of-memory paths and is set back to 0 right after the call under
 * test.
 */
#include "Streamel/IFIOCOMIStream.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOCOMOStream.h"
#include "StreamelFixtures.h"
#include "Win32/Win32File.h"

#include <string>

#include <gtest/gtest.h>

namespace Streamel {
namespace {

using namespace Com;

// Releases a COM object at the end of the scope.
struct TComReleaser {
  // Release instead of delete: the object is reference-counted and deletes itself at zero.
  // unique_ptr skips this for a null pointer, so an empty holder is fine.
  void operator()(IUnknown* object) const { object->Release(); }
};
using TComHolder = std::unique_ptr<IStream, TComReleaser>;

// The holder takes over the reference the new adapter starts with, so there is no AddRef here.
TComHolder AdapterOf(IFIOIStream* stream) {
  IStream* adapter = nullptr;
  EXPECT_EQ(stream->GetCOMStream(&adapter), Fundal::kOk);
  return TComHolder(adapter);
}

// Each member builds on the one before it: the file needs the folder, the stream the file, the
// adapter the stream. Destruction runs the other way round, so the order of declaration matters.
struct AdapterFile {
  TTempDir dir;
  TInputHolder input;
  TComHolder adapter;
  explicit AdapterFile(const std::string& bytes) {
    WriteFileBytes(dir.File("a"), bytes);
    input = OpenInput(dir.File("a"));
    adapter = AdapterOf(input.get());
  }
  ~AdapterFile() { adapter.reset(); } // adapters go before their stream
};

TEST(IFIOCOMIStreamRead, ShortReadIsOkWithTheCountRead) {
  AdapterFile file(std::string(70, 'a') + std::string(30, 'b'));
  char buf[100];
  ULONG read = 99;
  // From 70, only 30 of the 100 bytes remain, so the first read gives the 30 letters b and the
  // next gives 0. Both answer S_OK; the end of the file shows only in the count.
  ASSERT_EQ(file.adapter->Seek(70, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(file.adapter->Read(buf, 100, &read), S_OK);
  EXPECT_EQ(read, 30u);
  EXPECT_EQ(std::string(buf, 30), std::string(30, 'b'));
  EXPECT_EQ(file.adapter->Read(buf, 100, &read), S_OK);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(file.adapter->Read(nullptr, 1, &read), E_FAIL);
  EXPECT_EQ(read, 0u);
  // Closes the file but keeps the stream object alive, so the adapter can still ask it and pass
  // the failure on. The count pointer may be null.
  file.input->Close();
  EXPECT_EQ(file.adapter->Read(buf, 1, nullptr), E_FAIL);
}

// The two adapters have separate expected codes because they differ on STREAM_SEEK_END:
// EndMinusFour lands on 100 - 4 = 96 through the input adapter and is refused by the output
// adapter.
struct SeekCase {
  const char* name;
  int64_t start;
  // Kept in 64 bits to catch a move cut to 32: 0x100000005 would turn into 5 and 0x100000000 into
  // 0, and both would wrongly succeed.
  int64_t move;
  DWORD origin;
  HRESULT input;
  HRESULT output;
  uint64_t newPos; // when S_OK
};

// The file is 100 bytes long; each case starts at `start`.
const SeekCase kSeekCases[] = {
    {"SetToMiddle", 0, 40, STREAM_SEEK_SET, S_OK, S_OK, 40},
    {"SetPastEnd", 0, 150, STREAM_SEEK_SET, S_OK, S_OK, 150},
    {"SetNegative", 10, -1, STREAM_SEEK_SET, E_FAIL, E_FAIL, 0},
    {"SetBeyond32Bits", 10, 0x100000005LL, STREAM_SEEK_SET, E_FAIL, E_FAIL, 0},
    {"CurBackOne", 10, -1, STREAM_SEEK_CUR, S_OK, S_OK, 9},
    {"CurForward", 10, 5, STREAM_SEEK_CUR, S_OK, S_OK, 15},
    {"CurBeforeStart", 10, -11, STREAM_SEEK_CUR, E_FAIL, E_FAIL, 0},
    {"CurBeyond32Bits", 10, 0x100000000LL, STREAM_SEEK_CUR, E_FAIL, E_FAIL, 0},
    {"EndExact", 10, 0, STREAM_SEEK_END, S_OK, E_FAIL, 100},
    {"EndMinusFour", 10, -4, STREAM_SEEK_END, S_OK, E_FAIL, 96},
    {"EndBeforeStart", 10, -101, STREAM_SEEK_END, E_FAIL, E_FAIL, 0},
    {"UnknownOrigin", 10, 0, 3, E_FAIL, E_FAIL, 0},
};

TEST(IFIOCOMIStreamSeek, OriginsAndRangesOnBothAdapters) {
  TTempDir dir;
  // Written once for all cases. EndExact expects 100 after SetPastEnd has moved an output stream
  // to 150, so it also relies on that seek not lengthening the file on disk.
  WriteFileBytes(dir.File("a"), std::string(100, 'x'));
  for (const SeekCase& c : kSeekCases) {
    SCOPED_TRACE(c.name);
    for (bool output : {false, true}) {
      SCOPED_TRACE(output ? "output" : "input");
      // The holders are declared before the adapter and live for one round, so the adapter goes
      // first and no position carries over to the next case.
      TInputHolder input;
      TOutputHolder out;
      IFIOIStream* stream;
      if (output) {
        out = OpenOutput(dir.File("a"), kFIOOpenExisting);
        stream = out.get();
      } else {
        input = OpenInput(dir.File("a"));
        stream = input.get();
      }
      ASSERT_NE(stream, nullptr);
      TComHolder adapter = AdapterOf(stream);
      // The start is set on the stream and the result read back from it, so the adapter is shown
      // to move the stream's own position and not a copy.
      ASSERT_EQ(stream->SeekAbs(static_cast<uint32_t>(c.start)), Fundal::kOk);
      uint64_t newPos = 12345;
      const HRESULT expected = output ? c.output : c.input;
      EXPECT_EQ(adapter->Seek(c.move, c.origin, &newPos), expected);
      uint32_t pos = 0;
      ASSERT_EQ(stream->GetPos(&pos), Fundal::kOk);
      if (expected == S_OK) {
        EXPECT_EQ(newPos, c.newPos);
        EXPECT_EQ(pos, c.newPos);
      } else {
        EXPECT_EQ(pos, static_cast<uint32_t>(c.start)); // a refused move leaves the position
      }
    }
  }
}

TEST(IFIOCOMIStreamUnsupported, AnswerNotImplemented) {
  AdapterFile file("abc");
  // The odd starting values show that a call answering E_NOTIMPL leaves its counts alone, unlike a
  // failed Read, which sets its count to 0.
  ULONG written = 77;
  uint64_t read = 5, wrote = 6;
  EXPECT_EQ(file.adapter->Write("x", 1, &written), E_NOTIMPL);
  EXPECT_EQ(written, 77u);
  EXPECT_EQ(file.adapter->SetSize(1), E_NOTIMPL);
  EXPECT_EQ(file.adapter->CopyTo(nullptr, 1, &read, &wrote), E_NOTIMPL);
  EXPECT_EQ(read, 5u);
  EXPECT_EQ(file.adapter->Commit(0), E_NOTIMPL);
  EXPECT_EQ(file.adapter->Revert(), E_NOTIMPL);
  EXPECT_EQ(file.adapter->LockRegion(0, 1, LOCK_EXCLUSIVE), E_NOTIMPL);
  EXPECT_EQ(file.adapter->UnlockRegion(0, 1, LOCK_EXCLUSIVE), E_NOTIMPL);
}

TEST(IFIOCOMIStreamQueryInterface, AlwaysFailsWithNull) {
  AdapterFile file("abc");
  // Starts as a non-null pointer, so the null found afterwards must have been written by
  // QueryInterface.
  void* out = &file;
  EXPECT_EQ(file.adapter->QueryInterface(IID{}, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(file.adapter->QueryInterface(IID{1, 2, 3, {4}}, nullptr), E_FAIL);
}

TEST(IFIOCOMIStreamRelease, CountStartsAtOneAndLastReleaseDeletes) {
  AdapterFile file("abc");
  // Taken out of the holder because the test releases by hand; otherwise the end of the scope
  // would release a deleted object.
  IStream* adapter = file.adapter.release();
  EXPECT_EQ(adapter->AddRef(), 2u);
  EXPECT_EQ(adapter->Release(), 1u);
  EXPECT_EQ(adapter->Release(), 0u); // deleted: LeakSanitizer would report otherwise
  EXPECT_EQ(file.input->IsOpen(), Fundal::kOk); // the stream is not the adapter's to touch
}

TEST(IFIOCOMIStreamClone, ClonesShareThePosition) {
  AdapterFile file("0123456789");
  IStream* raw = nullptr;
  ASSERT_EQ(file.adapter->Clone(&raw), S_OK);
  // Declared after the file, so the clone is released before the stream it reads from.
  TComHolder clone(raw);
  char buf[4];
  ULONG read = 0;
  // Three bytes read through the first adapter leave the shared position at 3, so the clone goes
  // on with \"34\" and not \"01\".
  ASSERT_EQ(file.adapter->Read(buf, 3, &read), S_OK);
  ASSERT_EQ(clone->Read(buf, 2, &read), S_OK);
  EXPECT_EQ(std::string(buf, 2), "34");
  EXPECT_EQ(file.adapter->Clone(nullptr), E_INVALIDARG);
}

TEST(IFIOCOMIStreamClone, FailureAnswersOutOfMemoryWithNull) {
  AdapterFile file("abc");
  // Starts as a valid adapter, so the null expected below proves that a failed Clone clears the
  // pointer.
  IStream* raw = file.adapter.get();
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(file.adapter->Clone(&raw), E_OUTOFMEMORY);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(raw, nullptr);
}

TEST(IFIOIStreamGetCOMStream, FailureAnswersOutOfMemoryAndNullAnswersInvalidArg) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), "abc");
  TInputHolder input = OpenInput(dir.File("a"));
  TOutputHolder output = OpenOutput(dir.File("b"));
  ASSERT_TRUE(input && output);
  for (IFIOIStream* stream : {static_cast<IFIOIStream*>(input.get()), static_cast<IFIOIStream*>(output.get())}) {
    // A non-null marker that is never dereferenced; the failed call has to replace it with null.
    IStream* adapter = reinterpret_cast<IStream*>(&dir);
    Fundal::FailNthAllocation(1);
    EXPECT_EQ(stream->GetCOMStream(&adapter), Fundal::kOutOfMemory);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(adapter, nullptr);
    EXPECT_EQ(stream->GetCOMStream(nullptr), Fundal::kInvalidArg);
  }
}

TEST(IFIOCOMIStreamConstructor, NullStreamAnswersFailInsteadOfCrashing) {
  for (bool output : {false, true}) {
    SCOPED_TRACE(output ? "output" : "input");
    TComHolder adapter(output ? new IFIOCOMOStream(nullptr) : new IFIOCOMIStream(nullptr));
    char buf[4];
    ULONG count = 9;
    uint64_t pos = 9;
    STATSTG stat;
    EXPECT_EQ(adapter->Read(buf, 4, &count), E_FAIL);
    EXPECT_EQ(count, 0u);
    // Calls an adapter does not support answer E_NOTIMPL even without a stream: Write on the input
    // adapter, Stat on the output one. The others need the stream and answer E_FAIL.
    EXPECT_EQ(adapter->Write("x", 1, &count), output ? E_FAIL : E_NOTIMPL);
    for (DWORD origin : {STREAM_SEEK_SET, STREAM_SEEK_CUR, STREAM_SEEK_END}) {
      EXPECT_EQ(adapter->Seek(0, origin, &pos), E_FAIL);
    }
    EXPECT_EQ(adapter->Stat(&stat, STATFLAG_DEFAULT), output ? E_NOTIMPL : E_FAIL);
  }
}

// -- Stat ----------------------------------------------------------------------------------

TEST(IFIOCOMIStreamStat, FillsNameSizeTimesAndModes) {
  TTempDir dir;
  const std::string path = dir.File("n\xC3\xA4me \xF0\x9F\x98\x80"); // "näme 😀" in UTF-8
  WriteFileBytes(path, "12345");
  TInputHolder input = OpenInput(path);
  ASSERT_TRUE(input);
  TComHolder adapter = AdapterOf(input.get());
  STATSTG stat;
  ASSERT_EQ(adapter->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  ASSERT_NE(stat.pwcsName, nullptr);
  std::u16string expected;
  // Widening char by char is right only for ASCII, so the path of the temporary folder must be
  // ASCII. The rest is spelled out in UTF-16, where the last character takes two units, a
  // surrogate pair.
  for (char c : dir.Path() + "/n") expected += static_cast<char16_t>(c);
  expected += u"\u00E4me \U0001F600";
  EXPECT_EQ(std::u16string(stat.pwcsName), expected);
  // The name belongs to the caller, who frees it with the COM allocator.
  CoTaskMemFree(stat.pwcsName);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize, 5u);
  EXPECT_EQ(stat.grfMode, 0x20u);
  EXPECT_EQ(stat.grfLocksSupported, 2u);
  EXPECT_EQ(stat.clsid, IID{});
  EXPECT_EQ(stat.grfStateBits, 0u);

  Win32::HANDLE handle;
  ASSERT_EQ(input->GetOSHandle(&handle), Fundal::kOk);
  Win32::FILETIME creation, access, write;
  ASSERT_TRUE(Win32::GetFileTime(handle, &creation, &access, &write));
  EXPECT_EQ(stat.ctime.dwLowDateTime, creation.dwLowDateTime);
  EXPECT_EQ(stat.atime.dwHighDateTime, access.dwHighDateTime);
  EXPECT_EQ(stat.mtime.dwLowDateTime, write.dwLowDateTime);
  // Two zero times would also compare equal above, so this makes sure a real time was read.
  EXPECT_NE(write.dwHighDateTime, 0u);

  // STATFLAG_NONAME leaves out only the name, so there is nothing to free; the size is still
  // filled in.
  ASSERT_EQ(adapter->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.cbSize, 5u);
}

TEST(IFIOCOMIStreamStat, MalformedUtf8InTheNameBecomesReplacementCharacters) {
  TTempDir dir;
  // A stray byte, a lead byte above the last code point (F5 80 80 once decoded as U+50000), an
  // overlong form, an encoded surrogate, and a cut sequence.
  const std::string path = dir.File("b\xFF\xF5\x80\x80\xC0\xAF\xED\xA0\x80\xC3");
  WriteFileBytes(path, "");
  TInputHolder input = OpenInput(path);
  ASSERT_TRUE(input);
  TComHolder adapter = AdapterOf(input.get());
  STATSTG stat;
  ASSERT_EQ(adapter->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  std::u16string expected;
  for (char c : dir.Path() + "/b") expected += static_cast<char16_t>(c);
  // One replacement for each malformed byte, not for each sequence: 1 + 3 + 2 + 3 + 1 = 10.
  expected += u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD";
  EXPECT_EQ(std::u16string(stat.pwcsName), expected);
  CoTaskMemFree(stat.pwcsName);
}

TEST(IFIOCOMIStreamStat, FailuresLeaveNoName) {
  AdapterFile file("abc");
  // Left uninitialised on purpose of the checks below: the null name and the zero size can be
  // relied on only if Stat writes them even when it fails.
  STATSTG stat;
  EXPECT_EQ(file.adapter->Stat(nullptr, 0), E_INVALIDARG);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(file.adapter->Stat(&stat, STATFLAG_DEFAULT), E_OUTOFMEMORY);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(stat.pwcsName, nullptr);
  file.input->Close();
  EXPECT_EQ(file.adapter->Stat(&stat, STATFLAG_DEFAULT), E_FAIL);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.cbSize, 0u);
}

// -- Output adapter ----------------------------------------------------------------------------

TEST(IFIOCOMOStreamWrite, WritesThroughTheStreamAndClonesReadIt) {
  TTempDir dir;
  TOutputHolder output = OpenOutput(dir.File("a"));
  ASSERT_TRUE(output);
  TComHolder adapter = AdapterOf(output.get());
  ULONG written = 0;
  EXPECT_EQ(adapter->Write("hello world", 11, &written), S_OK);
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(adapter->Write(nullptr, 1, &written), E_FAIL);
  EXPECT_EQ(written, 0u);
  STATSTG stat{};
  EXPECT_EQ(adapter->Stat(&stat, 0), E_NOTIMPL);

  IStream* raw = nullptr;
  ASSERT_EQ(adapter->Clone(&raw), S_OK);
  TComHolder clone(raw);
  // The clone moves the position it shares with the output adapter from 11 back to 6, where
  // \"world\" begins. Without this seek the read would start at the end.
  ASSERT_EQ(clone->Seek(6, STREAM_SEEK_SET, nullptr), S_OK);
  char buf[5];
  ULONG read = 0;
  ASSERT_EQ(clone->Read(buf, 5, &read), S_OK);
  EXPECT_EQ(std::string(buf, read), "world");
  EXPECT_EQ(clone->Write("x", 1, nullptr), E_NOTIMPL); // a clone is an input adapter
  EXPECT_EQ(clone->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize, 11u);

  ASSERT_EQ(adapter->Seek(20, STREAM_SEEK_SET, nullptr), S_OK); // raises the recorded size
  uint32_t size = 0;
  EXPECT_EQ(output->GetSize(&size), Fundal::kOk);
  EXPECT_EQ(size, 20u);
  // Clone and adapter go before their stream, and the stream goes before the file is read back.
  // The file still has 11 bytes: the seek to 20 raised the recorded size, but nothing was written
  // there.
  clone.reset();
  adapter.reset();
  output.reset();
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "hello world");
}

} // namespace
} // namespace Streamel
