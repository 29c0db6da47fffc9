/*
 * Checks the DXF writer byte for byte: DXFCreate opens a handle, the entity functions add records
 * through it, and DXFClose completes the file under its final name. EntityBytes runs this sequence
 * for one test and strips the fixed header and end, so that a test compares only its own records.
 * Other tests cover the answers on failure: calls return 0, and a file that existed under the name
 * keeps its content until a new one is complete. Failures come from a missing folder, a limit on
 * file size and failing allocations.
 */
#include "Toolra/DXFWriter.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

using OrtivexTest::ReadBytes;

// The groups as lines ended by CR LF.
std::string Groups(std::initializer_list<const char*> lines) {
  std::string bytes;
  for (const char* line : lines) bytes.append(line).append("\r\n");
  return bytes;
}

// These groups are fixed text that must open the file exactly. The last section is left open on
// purpose, as the entities follow in it and kEnd closes it.
const std::string kHeader = Groups({"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1009", "  9",
                                    "$INSBASE", " 10", "0.0", " 20", "0.0", " 30", "0.0", "  0", "ENDSEC", "  0",
                                    "SECTION", "  2", "ENTITIES"});
const std::string kEnd = Groups({"  0", "ENDSEC", "  0", "EOF"});

// The file written by `entities` between DXFCreate and DXFClose, without header and end.
std::string EntityBytes(const std::function<void(void*)>& entities) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("e.dxf");
  void* dxf = nullptr;
  // EXPECT is used because gtest's ASSERT macros return without a value, which a function
  // returning a string does not allow.
  EXPECT_EQ(DXFCreate(name.c_str(), &dxf), 1);
  entities(dxf);
  EXPECT_NE(DXFClose(dxf), 0);
  const std::string bytes = ReadBytes(name);
  // The size is tested first: in a shorter file the position of the end would wrap below zero, and
  // header and end could overlap.
  if (bytes.size() < kHeader.size() + kEnd.size() || bytes.compare(0, kHeader.size(), kHeader) != 0 ||
      bytes.compare(bytes.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    ADD_FAILURE() << "header or end differ:\n" << bytes;
    return bytes;
  }
  return bytes.substr(kHeader.size(), bytes.size() - kHeader.size() - kEnd.size());
}

TEST(DXFCreate, AFileWithoutEntitiesIsTheHeaderAndTheEndExactly) {
  const std::string bytes = kHeader + kEnd;
  EXPECT_EQ(EntityBytes([](void*) {}), "");
  // Header and end hold 11 and 2 groups of two lines each, hence 26 line ends.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 26);
}

TEST(DXFWriter, EveryFunctionMatchesTheHandWrittenFile) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("all.dxf");
  void* dxf = nullptr;
  ASSERT_EQ(DXFCreate(name.c_str(), &dxf), 1);
  EXPECT_NE(DXFLine(dxf, -1.5, 1000000.25, 0, 2, 3, -0.125, "Walls"), 0);
  EXPECT_NE(DXFLineC(dxf, 0, 0, 0, 10, 0, 0, "Walls", 1), 0);
  EXPECT_NE(DXF3DFace(dxf, 0, 0, 0, 1, 0, 0, 1, 1, 0.5, "TIN", 3), 0);
  EXPECT_NE(DXFPoint(dxf, 2.5, 3.5, 4.5, "Points"), 0);
  EXPECT_NE(DXFText(dxf, 5, 6, 0, "Text", "ABC"), 0);
  EXPECT_NE(DXFCircleCR(dxf, 10, 10, 0, 2.25, "Circles"), 0);
  // Closed is passed as 5 to show that values other than 1 also count as closed.
  EXPECT_NE(DXFBeginPoly(dxf, "Poly", 123.0, /*closed=*/5, 4), 0);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}}) EXPECT_NE(DXFPolyVertex(dxf, x, y, "Poly", 4), 0);
  EXPECT_NE(DXFEndPoly(dxf, "Poly"), 0);
  EXPECT_NE(DXFBeginPoly3D(dxf, "Poly3D", /*closed=*/0, 256), 0);
  EXPECT_NE(DXFPolyVertex3D(dxf, 0, 0, 0, "Poly3D", 5), 0);
  EXPECT_NE(DXFPolyVertex3D(dxf, 1, 2, 3, "Poly3D", 5), 0);
  EXPECT_NE(DXFEndPoly3D(dxf, "Poly3D"), 0);
  ASSERT_NE(DXFClose(dxf), 0);
  // The same file is read by ezdxf in the CTest step "ToolraDxfReadByEzdxf".
  EXPECT_EQ(ReadBytes(name), ReadBytes(ORTIVEX_TEST_DATA "/dxf_every_function.dxf"));
}

TEST(DXFWriterReals, AreFixedWithThreeDecimalsLikePrintfInTheCLocale) {
  const double kValues[] = {-1.5, 1000000.25, 0.0, -0.0, -0.0004, 0.0005, 0.0015, 2.0 / 3.0, 1e15, -1e21,
                            1e300, -1e300, std::numeric_limits<double>::max(), 5e-324};
  for (double value : kValues) {
    // The largest double has 309 digits before the point; with the point, three decimals, a sign
    // and the final zero it fits in 400.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.3f", value);
    SCOPED_TRACE(expected);
    // The radius is the last group of a circle, so the end of the entity bytes holds the value
    // under test.
    const std::string bytes = EntityBytes([&](void* dxf) { EXPECT_NE(DXFCircleCR(dxf, 0, 0, 0, value, "L"), 0); });
    const std::string radius = std::string(" 40\r\n") + expected + "\r\n";
    ASSERT_GE(bytes.size(), radius.size());
    EXPECT_EQ(bytes.substr(bytes.size() - radius.size()), radius);
  }
}

TEST(DXF3DFace, HugeCoordinatesAreWrittenInFullWithoutOverflow) {
  // 12 coordinates of 1e300 need about 3,800 bytes: more than a fixed 1,024-byte record would hold.
  const std::string bytes = EntityBytes([](void* dxf) {
    EXPECT_NE(DXF3DFace(dxf, 1e300, 1e300, 1e300, -1e300, -1e300, -1e300, 1e300, 1e300, 1e300, "L", 1), 0);
  });
  char big[400];
  std::snprintf(big, sizeof big, "%.3f", 1e300);
  std::size_t found = 0;
  for (std::size_t at = bytes.find(big); at != std::string::npos; at = bytes.find(big, at + 1)) ++found;
  EXPECT_EQ(found, 12u); // the minus signs of the second corner are part of the line, not of `big`
  // 1e300 takes 301 digits, the point and three decimals, 305 characters in all, and 12 * 305 =
  // 3660.
  EXPECT_GT(bytes.size(), 3600u);
}

TEST(DXFWriterRecords, GroupsPerFunction) {
  struct Case { const char* name; std::function<int32_t(void*)> write; std::string bytes; };
  const std::string longLayer(2000, 'L');
  // In group 70 the value 1 marks a closed polyline and 8 a 3D one, so a closed 3D polyline
  // carries 9. A colour of 0xFFFFFFFF comes out as -1, and an empty text still gets its group 1
  // line.
  const Case kCases[] = {
      {"ColourIsSignedInt32", [](void* d) { return DXFLineC(d, 0, 0, 0, 0, 0, 0, "0", 0xFFFFFFFFu); },
       Groups({"  0", "LINE", "  8", "0", " 62", "-1", " 10", "0.000", " 20", "0.000", " 30", "0.000", " 11", "0.000",
               " 21", "0.000", " 31", "0.000"})},
      {"ClosedFlagAnyNonZero2D", [](void* d) { return DXFBeginPoly(d, "P", 0, -7, 2); },
       Groups({"  0", "POLYLINE", "  8", "P", " 66", "1", " 10", "0", " 20", "0", " 30", "0", " 70", "1", " 62", "2"})},
      {"OpenPolyline2D", [](void* d) { return DXFBeginPoly(d, "P", 0, 0, 2); },
       Groups({"  0", "POLYLINE", "  8", "P", " 66", "1", " 10", "0", " 20", "0", " 30", "0", " 70", "0", " 62", "2"})},
      {"ClosedPolyline3D", [](void* d) { return DXFBeginPoly3D(d, "P", 1, 2); },
       Groups({"  0", "POLYLINE", "  8", "P", " 66", "1", " 10", "0", " 20", "0", " 30", "0", " 70", "9", " 62", "2"})},
      {"TextCountsCharacters", [](void* d) { return DXFText(d, 0, 0, 0, "T", ""); },
       Groups({"  0", "TEXT", "  8", "T", " 10", "0.000", " 20", "0.000", " 30", "0.000", " 40", "0", "  1", ""})},
      {"LongLayerWrittenWhole", [&](void* d) { return DXFEndPoly(d, longLayer.c_str()); },
       Groups({"  0", "SEQEND", "  8", longLayer.c_str()})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case writes a file of its own, so the bytes compared hold a single record.
    EXPECT_EQ(EntityBytes([&](void* dxf) { EXPECT_NE(c.write(dxf), 0); }), c.bytes);
  }
}

TEST(DXFCreate, AFailedCreateAnswersZeroAndLaterCallsAnswerZero) {
  OrtivexTest::TTempFolder folder;
  // The handle starts as a non-null value, so the null found afterwards must have been stored by
  // the failed DXFCreate.
  void* dxf = reinterpret_cast<void*>(1);
  EXPECT_EQ(DXFCreate(folder.File("missing/x.dxf").c_str(), &dxf), 0);
  EXPECT_EQ(dxf, nullptr);
  // Callers may go on with the null handle: the entity functions and DXFClose answer 0 for it.
  EXPECT_EQ(DXFLine(dxf, 0, 0, 0, 1, 1, 1, "L"), 0);
  EXPECT_EQ(DXFBeginPoly(dxf, "L", 0, 1, 1), 0);
  EXPECT_EQ(DXFClose(dxf), 0);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(DXFCreate(folder.File("x.dxf").c_str(), &dxf), 0);
  EXPECT_EQ(dxf, nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder.File("x.dxf")));
}

TEST(DXFClose, AnEarlierFileStaysUntilTheNewOneIsComplete) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("keep.dxf");
  OrtivexTest::WriteBytes(name, "previous export");
  void* dxf = nullptr;
  ASSERT_EQ(DXFCreate(name.c_str(), &dxf), 1);
  EXPECT_NE(DXFPoint(dxf, 1, 2, 3, "L"), 0);
  // The point has been accepted, yet the old content is still there: the new file takes the name
  // only at DXFClose.
  EXPECT_EQ(ReadBytes(name), "previous export");
  ASSERT_NE(DXFClose(dxf), 0);
  EXPECT_EQ(ReadBytes(name).substr(0, kHeader.size()), kHeader);
  // A single entry in the folder shows that no temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Limits the size of files this process writes (a full disk in miniature); writes past it fail.
class TFileSizeLimit {
public:
  // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it makes the write
  // fail with an error instead, and this happens before the limit is lowered.
  explicit TFileSizeLimit(rlim_t bytes) : previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // The copy keeps the hard limit, and only the soft one is lowered; the destructor can
    // therefore raise it again without privileges.
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is lifted before the signal handling is put back, so no write can meet the low limit
  // with the default action in force.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }

private:
  rlimit previous_{};
  void (*previousSignal_)(int);
};

// Records are written in blocks: a failed write shows at the call whose record filled the block (a
// text longer than a block here) or, for a file that fails within its last block, at DXFClose.
TEST(DXFWriter, AFailedWriteAnswersZeroAndKeepsTheEarlierFile) {
  struct Case { const char* name; std::size_t textLength; int32_t textAnswer; int32_t laterAnswer; };
  const Case kCases[] = {
      {"FailsAtTheCallThatFillsTheBlock", 100000, 0, 0},
      {"FailsAtClose", 2000, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OrtivexTest::TTempFolder folder;
    const std::string name = folder.File("full.dxf");
    OrtivexTest::WriteBytes(name, "previous export");
    const std::string longText(c.textLength, 'x');
    {
      // The limit applies to the whole process, so it sits in an inner scope: the earlier file is
      // written before it, and the checks after DXFClose run without it.
      TFileSizeLimit limit(1000);
      void* dxf = nullptr;
      ASSERT_EQ(DXFCreate(name.c_str(), &dxf), 1);
      EXPECT_NE(DXFPoint(dxf, 1, 2, 3, "L"), 0);
      // A text of 2000 characters is over the 1000-byte limit but still fits in the block, so the
      // call answers 1 and the failure appears only at DXFClose. With 100000 characters the block
      // has to be written during the call.
      EXPECT_EQ(DXFText(dxf, 0, 0, 0, "L", longText.c_str()), c.textAnswer);
      EXPECT_EQ(DXFPoint(dxf, 1, 2, 3, "L"), c.laterAnswer); // after a failure the file is incomplete
      EXPECT_EQ(DXFClose(dxf), 0);
    }
    EXPECT_EQ(ReadBytes(name), "previous export");
    // The incomplete file must be gone too, leaving only the earlier one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
  }
}

// Memory running out anywhere in an export answers 0 at that call, never an exception: DXFCreate gives
// no handle, an entity is left out (the file goes on), DXFClose keeps the earlier file.
TEST(DXFWriter, OutOfMemoryAnswersZero) {
  using Fundal::Testing::ForEveryNewFailure;
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("an export with a rather long name.dxf");
  OrtivexTest::WriteBytes(name, "previous export");
  void* dxf = nullptr;
  // Failed runs set the handle to null, so the code below relies on the run without a failure
  // coming last and leaving its open handle in dxf.
  ForEveryNewFailure([&] { return DXFCreate(name.c_str(), &dxf); },
                     [&](int32_t created, uint32_t failing) {
                       EXPECT_EQ(created, failing == 0 ? 1 : 0) << failing;
                       EXPECT_EQ(dxf == nullptr, failing != 0);
                       if (failing != 0) {
                         EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
                       }
                     });
  ASSERT_NE(dxf, nullptr);
  const std::string text(100000, 'T'); // more than a block holds: the block must grow for it
  uint32_t failedRuns = 0;
  ForEveryNewFailure([&] { return DXFText(dxf, 0, 0, 0, "L", text.c_str()); },
                     [&](int32_t written, uint32_t failing) {
                       EXPECT_EQ(written, failing == 0 ? 1 : 0) << failing;
                       failedRuns += failing != 0 ? 1 : 0;
                     });
  // Without this check the test would also pass if DXFText never allocated, and the growth of the
  // block would go untested.
  EXPECT_GT(failedRuns, 0u);
  Fundal::Testing::FailNthNew(1);
  const int32_t closed = DXFClose(dxf);
  // The failure is switched off before the check, so that memory gtest needs for a message is not
  // refused.
  Fundal::Testing::FailNthNew(0);
  EXPECT_NE(closed, 0) << "closing needs no memory";
}

// Many blocks' worth of records arrive whole and in order.
TEST(DXFWriter, RecordsSpanningManyBlocksArriveInOrder) {
  std::string expected;
  const std::string bytes = EntityBytes([&](void* dxf) {
    for (int i = 0; i < 20000; ++i) {
      const std::string layer = std::string(1, 'L').append(std::to_string(i));
      EXPECT_NE(DXFPoint(dxf, i, 0, 0, layer.c_str()), 0);
      // The temporary string with the coordinate lives until the end of the whole statement, so
      // the pointer is still valid while Groups copies it.
      expected += Groups({"  0", "POINT", "  8", layer.c_str(), " 10", (std::to_string(i) + ".000").c_str(), " 20",
                          "0.000", " 30", "0.000"});
    }
  });
  // A record with a five-digit number takes about 65 bytes, so 20000 of them come to roughly 1.3
  // million, well above one block.
  EXPECT_GT(bytes.size(), 1000000u);
  EXPECT_EQ(bytes, expected);
}

} // namespace
} // namespace Toolra
