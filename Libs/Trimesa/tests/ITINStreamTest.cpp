/*
 * Checks the saver and the loader of a binary TIN stream from three sides: bytes assembled by
 * hand, an independent oracle, and round trips. ByteWriter, Start and TinBytes lay out streams
 * without using the saver, so the saver is compared with them byte for byte and the loader is fed
 * valid and damaged ones. A recurring rule in the loader tests is all or nothing: a refused read
 * leaves the point, edge and triangle lists as they were. For random input, TrianglesLieApart
 * decides from the raw bytes what the loader must answer, and TOracleTally compares the two and
 * counts both answers.
 */
#include "Com/MemoryStream.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Trigal/TrxPredicates.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Trimesa/ITINLoaderImp.h"
#include "Trimesa/ITINSaverImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TrianglesApart.h"
#include "Trimesa/testing/TinValidator.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Trimesa::testing {
namespace {

using Bytes = std::vector<uint8_t>;
using Fundal::kFailed;
using Fundal::kOk;
using Fundal::T_POINT2D;

// The bit pattern of the standard COM code E_INVALIDARG, cast because the functions under test
// return a signed 32-bit value.
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);

// -- Bytes written by hand from the format's tables ------------------------------------------------

struct ByteWriter {
  // Grows in call order. The writers below return the object itself, so a chain of calls reads as
  // the sequence of fields in the stream.
  Bytes bytes;
  ByteWriter& U32(uint32_t v) {
    // Least significant byte first by shifting, so the result does not depend on the byte order of
    // the machine running the test: 0x00010000 becomes 00 00 01 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteWriter& F64(double v) {
    uint64_t bits;
    // Copies the bit pattern instead of converting the value, so fractions, NaN and the sign of
    // zero survive.
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  ByteWriter& Text16(const char* text) {  // 15 characters and a zero byte
    // Reads 16 characters without looking for the end, so the literal must have exactly 15
    // characters; its terminating zero becomes the sixteenth byte.
    for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<uint8_t>(text[i]));
    return *this;
  }
  ByteWriter& Zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
};

// Header and directory; offsets are counted from the first byte.
ByteWriter Start(uint32_t total, uint32_t points, uint32_t pointAt, uint32_t edges, uint32_t edgeAt,
                 uint32_t trgs, uint32_t trgAt) {
  ByteWriter w;
  // The header takes 16 + 16 + 3 * 4 + 16 = 60 bytes, and the last of the three words states that
  // size.
  w.Text16("CORVA.TINSTREAM").Text16("maertsnit.avroc").U32(0x00010000).U32(256).U32(60).Zeros(16);
  // The directory takes 9 * 4 + 64 = 100 bytes, which puts the first section at 160. Counted from
  // the start of the stream, the total is at 60, the point count and offset at 64 and 68, the
  // edges' at 80 and 84, the triangles' at 88 and 92. The corrupt-word cases and the oracle rely
  // on these positions.
  w.U32(total).U32(points).U32(pointAt).U32(0).U32(0).U32(edges).U32(edgeAt).U32(trgs).U32(trgAt).Zeros(64);
  return w;
}

// With nothing to store, the point and edge offsets are 0 while the triangle offset is still 160,
// the end of the directory. The saver must produce exactly this mix, and the loader must accept
// it.
const Bytes kEmptyTin = Start(160, 0, 0, 0, 0, 0, 160).bytes;

// One triangle (0,0,1) (4,0,2) (0,3,3) with its three hull edges; the second edge is a constraint
// (flags 0x80000000), the third carries flags 0xC0000000, which are not a constraint's.
Bytes OneTriangle() {
  // The offsets follow from the record sizes: points at 160, edges at 160 + 3 * 24 = 232, the
  // triangle at 232 + 3 * 20 = 292, and the end at 292 + 24 = 316.
  ByteWriter w = Start(316, 3, 160, 3, 232, 1, 292);
  w.F64(0).F64(0).F64(1).F64(4).F64(0).F64(2).F64(0).F64(3).F64(3);
  // An edge is two point indices, two triangle indices and the flags. 0xFFFFFFFF marks the side
  // without a triangle, so all three edges here have triangle 0 on one side and nothing on the
  // other.
  w.U32(0).U32(1).U32(0).U32(0xFFFFFFFF).U32(0);
  w.U32(1).U32(2).U32(0).U32(0xFFFFFFFF).U32(1);
  w.U32(2).U32(0).U32(0).U32(0xFFFFFFFF).U32(0);
  // Three point indices, then three edge indices, where edge k joins corner k to the next corner:
  // edge 2 joins points 2 and 0.
  w.U32(0).U32(1).U32(2).U32(0).U32(1).U32(2);
  return w.bytes;
}

// The TIN OneTriangle() describes, built through the lists.
void BuildOneTriangle(TinLists& tin) {
  const std::vector<void*> p = AddPoints(tin.points.get(), {{0, 0, 1}, {4, 0, 2}, {0, 3, 3}});
  tin.trgs->AddTrgBy3P(p[0], p[1], p[2], nullptr);
  const std::vector<void*> e = HandlesOf(tin.edges.get());
  // Assigned by position in the edge list, so the comparison with OneTriangle() also depends on
  // the list yielding the edges in the order 0-1, 1-2, 2-0.
  const uint32_t flags[3] = {0, 0x80000000u, 0xC0000000u};
  for (int i = 0; i < 3; ++i) {
    TTINEdgeData d{};
    d.size = sizeof d;
    // The whole record is read first and only the flags are changed, so SetEdge writes the edge's
    // points and triangles back as they were.
    tin.edges->GetEdge(e[i], &d);
    d.flags = flags[i];
    tin.edges->SetEdge(e[i], &d);
  }
}

// -- Streams ---------------------------------------------------------------------------------------

struct StreamRef {
  // Holds the reference that comes with creation; the destructor gives it back. Copying is deleted
  // because two holders would release the same reference twice.
  Com::MemoryStream* stream = new Com::MemoryStream();
  StreamRef() = default;
  explicit StreamRef(const Bytes& bytes) { stream->Assign(bytes.data(), bytes.size()); }
  ~StreamRef() { stream->Release(); }
  StreamRef(const StreamRef&) = delete;
  StreamRef& operator=(const StreamRef&) = delete;
  // A copy of the bytes from the given offset to the end, whatever the seek position is. The
  // offset must not exceed the size.
  Bytes Contents(size_t from = 0) const {
    return Bytes(stream->Data() + from, stream->Data() + stream->Size());
  }
  uint64_t Position() const {
    uint64_t at = 0;
    // A move of 0 from the current position reports the position without changing it.
    stream->Seek(0, Com::STREAM_SEEK_CUR, &at);
    return at;
  }
};

// Each call gets a new saver, so no state can carry over from one save to the next.
int32_t Save(ITINTrgListImp* trgs, Com::IStream* stream) {
  Owned<ITINSaverImp> saver(new ITINSaverImp());
  return saver->Execute(trgs, stream);
}

// Like Save, with a new loader for each call; it reads from wherever the stream currently stands.
int32_t Load(ITINTrgListImp* trgs, Com::IStream* stream) {
  Owned<ITINLoaderImp> loader(new ITINLoaderImp());
  return loader->Execute(trgs, stream);
}

// A memory stream whose writes fail from the n-th on, or whose seeks fail.
class TFailingStream final : public Com::IStream {
public:
  // A count of 0 makes the very first write fail. The two kinds of failure are independent, so a
  // test can let one work while the other fails.
  TFailingStream(int writesBeforeFailure, bool seeksFail)
      : writesLeft_(writesBeforeFailure), seeksFail_(seeksFail) {}
  Com::HRESULT QueryInterface(const Com::IID&, void** out) override {
    *out = nullptr;
    return Com::E_NOTIMPL;
  }
  // The counts are fixed and nothing is ever deleted here, because the tests create this stream as
  // a local variable and its scope ends its life.
  Com::ULONG AddRef() override { return 2; }
  Com::ULONG Release() override { return 1; }
  Com::HRESULT Read(void* buf, Com::ULONG cb, Com::ULONG* read) override {
    return memory_->Read(buf, cb, read);
  }
  Com::HRESULT Write(const void* buf, Com::ULONG cb, Com::ULONG* written) override {
    // The count drops on failing calls too, so once writes have begun to fail they go on failing.
    return writesLeft_-- > 0 ? memory_->Write(buf, cb, written) : Com::E_FAIL;
  }
  Com::HRESULT Seek(int64_t move, Com::DWORD origin, uint64_t* newPos) override {
    return seeksFail_ ? Com::E_NOTIMPL : memory_->Seek(move, origin, newPos);
  }
  Com::HRESULT SetSize(uint64_t) override { return Com::E_NOTIMPL; }
  Com::HRESULT CopyTo(Com::IStream*, uint64_t, uint64_t*, uint64_t*) override { return Com::E_NOTIMPL; }
  Com::HRESULT Commit(Com::DWORD) override { return Com::S_OK; }
  Com::HRESULT Revert() override { return Com::S_OK; }
  Com::HRESULT LockRegion(uint64_t, uint64_t, Com::DWORD) override { return Com::E_NOTIMPL; }
  Com::HRESULT UnlockRegion(uint64_t, uint64_t, Com::DWORD) override { return Com::E_NOTIMPL; }
  Com::HRESULT Stat(Com::STATSTG*, Com::DWORD) override { return Com::E_NOTIMPL; }
  Com::HRESULT Clone(Com::IStream**) override { return Com::E_NOTIMPL; }

private:
  // Must stay declared before memory_, whose initializer reads it; members are initialized in
  // declaration order.
  StreamRef memory_guard_;
  Com::MemoryStream* memory_ = memory_guard_.stream;
  int writesLeft_;
  bool seeksFail_;
};

// -- Writer ----------------------------------------------------------------------------------------

TEST(ITINSaverExecute, AnEmptyTinIsTheHeaderAndADirectoryOf160Bytes) {
  // No list holds anything here, so all that can come out is the 60-byte header and the 100-byte
  // directory. The final position shows that the saver leaves the stream just behind its last
  // byte.
  TinLists tin = MakeTinLists();
  StreamRef out;
  ASSERT_EQ(Save(tin.trgs.get(), out.stream), kOk);
  EXPECT_EQ(out.Contents(), kEmptyTin);
  EXPECT_EQ(out.Position(), 160u);
}

// The expected bytes come from OneTriangle(), which never touches the saver, so a change in field
// order, width or offset shows up as a difference.
TEST(ITINSaverExecute, OneTriangleIs316BytesWithTheEmptySidesMarked) {
  TinLists tin = MakeTinLists();
  BuildOneTriangle(tin);
  StreamRef out;
  ASSERT_EQ(Save(tin.trgs.get(), out.stream), kOk);
  EXPECT_EQ(out.Contents(), OneTriangle());
  EXPECT_EQ(out.Position(), 316u);
}

TEST(ITINSaverExecute, TheSameTinAtTwoStreamPositionsGivesTheSameBytes) {
  TinLists tin = MakeTinLists();
  BuildOneTriangle(tin);
  StreamRef out;
  // An odd length that is no multiple of 4 or 8, so the saver cannot depend on an aligned start.
  // The offsets in the directory must count from the TIN's first byte: the points stay at 160
  // although they lie at 197 in the stream.
  const Bytes prefix(37, 0xEE);
  out.stream->Write(prefix.data(), static_cast<Com::ULONG>(prefix.size()), nullptr);
  ASSERT_EQ(Save(tin.trgs.get(), out.stream), kOk);
  EXPECT_EQ(out.Position(), 37u + 316u);
  EXPECT_EQ(out.Contents(37), OneTriangle());
}

TEST(ITINSaverExecute, AnswersTheFirstFailingStreamCallAndNullArguments) {
  TinLists tin = MakeTinLists();
  BuildOneTriangle(tin);
  TFailingStream failingWrite(/*writesBeforeFailure=*/0, /*seeksFail=*/false);
  EXPECT_EQ(Save(tin.trgs.get(), &failingWrite), Com::E_FAIL);
  // With 100 writes allowed, the failing seek is what decides the answer. The saver must hand back
  // the stream's own code, E_NOTIMPL, and not a general failure.
  TFailingStream failingSeek(/*writesBeforeFailure=*/100, /*seeksFail=*/true);
  EXPECT_EQ(Save(tin.trgs.get(), &failingSeek), Com::E_NOTIMPL);
  StreamRef out;
  EXPECT_EQ(Save(nullptr, out.stream), kInvalidArgument);
  EXPECT_EQ(Save(tin.trgs.get(), nullptr), kInvalidArgument);
  // A triangle list that was never connected to edge and point lists. It gets kFailed, unlike a
  // null argument, which gets kInvalidArgument.
  Owned<ITINTrgListImp> bare(new ITINTrgListImp());
  EXPECT_EQ(Save(bare.get(), out.stream), kFailed);
  // The null and unconnected cases must be refused before anything is written; all of them shared
  // this stream or had none.
  EXPECT_EQ(out.stream->Size(), 0u);
}

// -- Reader ----------------------------------------------------------------------------------------

struct PointState {
  // Kept in list order, so points that merely changed places count as a change as well.
  std::vector<std::tuple<double, double, double>> xyz;
  Fundal::T_POINT3D lo, hi;
  bool operator==(const PointState&) const = default;
};

PointState StateOf(ITINPointsImp* points) {
  // Value initialization gives the box corners defined values, so two states can be compared even
  // if GetBoundingBox were to write nothing.
  PointState s{};
  for (void* h : HandlesOf(points)) {
    TTINPointData p{};
    p.size = sizeof p;
    points->GetPoint(h, &p);
    s.xyz.emplace_back(p.x, p.y, p.z);
  }
  points->GetBoundingBox(&s.lo, &s.hi);
  return s;
}

bool operator==(const Fundal::T_POINT3D& a, const Fundal::T_POINT3D& b) {
  // Exact comparison without a tolerance: an unchanged list must give back the very same numbers.
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(ITINLoaderExecute, ReadsTheHandWrittenTriangleWithItsConstraintMark) {
  TinLists tin = MakeTinLists();
  StreamRef in(OneTriangle());
  ASSERT_EQ(Load(tin.trgs.get(), in.stream), kOk);
  EXPECT_EQ(in.Position(), 316u);
  EXPECT_TRUE(ValidateTin(tin.trgs.get()));
  EXPECT_EQ(StateOf(tin.points.get()).xyz,
            (std::vector<std::tuple<double, double, double>>{{0, 0, 1}, {4, 0, 2}, {0, 3, 3}}));
  const std::vector<void*> points = HandlesOf(tin.points.get());
  void* constraint = nullptr;
  // The constraint is looked up by its end points rather than by position, because edges can
  // change places in the list while a TIN is read.
  tin.edges->FindEdgeWith2P(points[1], points[2], &constraint);
  for (void* e : HandlesOf(tin.edges.get())) {
    TTINEdgeData d{};
    d.size = sizeof d;
    tin.edges->GetEdge(e, &d);
    // The third edge was stored with 0xC0000000 and must come back with 0. Only the exact value
    // 0x80000000 in the stream stands for a constraint.
    EXPECT_EQ(Val(d.flags), e == constraint ? kTINConstraintEdge : 0u);
  }
  TinLists empty = MakeTinLists();
  StreamRef emptyIn(kEmptyTin);
  ASSERT_EQ(Load(empty.trgs.get(), emptyIn.stream), kOk);
  EXPECT_TRUE(HandlesOf(empty.points.get()).empty());
}

TEST(ITINLoaderExecute, EveryShorterCutAnswersBadDataAndLeavesThePointsAsTheyWere) {
  const Bytes whole = OneTriangle();
  // Runs over the lengths 0 to 315, so the cut falls inside every field of the header, the
  // directory and the three sections, and also exactly between them.
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    TinLists tin = MakeTinLists();
    // A point already present makes the check meaningful: a loader that cleared the list, or left
    // read points or a grown bounding box behind, would differ from the state taken before.
    AddPoint(tin.points.get(), {7, 7, 7});
    const PointState before = StateOf(tin.points.get());
    StreamRef in(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
    ASSERT_EQ(Load(tin.trgs.get(), in.stream), kFailed);
    EXPECT_TRUE(HandlesOf(tin.trgs.get()).empty());
    EXPECT_TRUE(HandlesOf(tin.edges.get()).empty());
    EXPECT_EQ(StateOf(tin.points.get()), before);
  }
}

struct CorruptCase {
  const char* name;
  size_t at;       // byte offset of the word to replace
  uint32_t value;  // its new value
};

// Each case replaces one word of a stream that otherwise loads, so the refusal can only come from
// that word. Index cases use the smallest invalid value: 3 for three points or edges, 1 for one
// triangle. The total of 315 is one byte short of 292 + 24 = 316. The last two cases leave all
// indices in range and break only the agreement between edge and triangle: one edge no longer
// names the triangle that uses it, the other names it on both sides.
TEST(ITINLoaderExecute, EachCheckRefusesItsCorruptWord) {
  // Offsets: header 0, directory 60, points 160, edges 232 (20 bytes each), triangle 292.
  const CorruptCase cases[] = {
      {"FirstSignature", 0, 0x56524F44},             // "DORV"
      {"SecondSignatureUpperCase", 16, 0x5245414D},  // "MAER"
      {"Version00010001", 32, 0x00010001},
      {"SecondVersion", 36, 257},
      {"HeaderSizeBelow60", 40, 59},
      {"TotalTooShortForTheCounts", 60, 315},
      {"PointCountPastTheData", 64, 0xFFFFFFFF},
      {"PointSectionOutsideTheTotal", 68, 300},
      {"EdgeSectionOutsideTheTotal", 84, 300},
      {"TriangleSectionOutsideTheTotal", 92, 300},
      {"EdgePointIndexPastTheCount", 232, 3},
      {"EdgeTriangleIndexPastTheCount", 232 + 12, 1},
      {"TrianglePointIndexPastTheCount", 292, 3},
      {"TriangleEdgeIndexPastTheCount", 292 + 12, 3},
      {"TriangleEdgeNotOneOfItsSides", 292 + 16, 0},  // edges 0, 0, 2
      {"TriangleRepeatsAPoint", 292 + 8, 0},          // points 0, 1, 0
      {"EdgeLinkMissingATriangleThatUsesIt", 232 + 8, 0xFFFFFFFF},
      {"EdgeLinkingOneTriangleTwice", 232 + 12, 0},
  };
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = OneTriangle();
    // Replaces the word in place, low byte first as in ByteWriter::U32, so the stream keeps its
    // length.
    for (int i = 0; i < 4; ++i) bytes[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    TinLists tin = MakeTinLists();
    StreamRef in(bytes);
    EXPECT_EQ(Load(tin.trgs.get(), in.stream), kFailed);
    EXPECT_TRUE(HandlesOf(tin.trgs.get()).empty());
    EXPECT_TRUE(HandlesOf(tin.points.get()).empty());
  }
}

// A stream of the given points, edges (point, point, triangle, triangle, flags) and triangles (three
// points, three edges), the sections in the writer's order.
Bytes TinBytes(const std::vector<Xyz>& points, const std::vector<std::array<uint32_t, 5>>& edges,
               const std::vector<std::array<uint32_t, 6>>& trgs) {
  // The stream stores counts and offsets as 32-bit words; this keeps the narrowing in one place.
  const auto n = [](size_t count) { return static_cast<uint32_t>(count); };
  // For 4 points, 5 edges and 2 triangles, the edges start at 160 + 96 = 256, the triangles at 256
  // + 100 = 356, and the stream ends at 356 + 48 = 404.
  const uint32_t edgeAt = 160 + 24 * n(points.size()), trgAt = edgeAt + 20 * n(edges.size());
  ByteWriter w = Start(trgAt + 24 * n(trgs.size()), n(points.size()), 160, n(edges.size()), edgeAt,
                       n(trgs.size()), trgAt);
  for (const Xyz& p : points) w.F64(p.x).F64(p.y).F64(p.z);
  for (const auto& e : edges) {
    for (uint32_t v : e) w.U32(v);
  }
  for (const auto& t : trgs) {
    for (uint32_t v : t) w.U32(v);
  }
  return w.bytes;
}

// Stands in an edge's triangle field for a side that has no triangle.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Triangles each with three hull edges of its own: the stream of `points` cut into consecutive triples.
Bytes SeparateTriangles(const std::vector<Xyz>& points) {
  std::vector<std::array<uint32_t, 5>> edges;
  std::vector<std::array<uint32_t, 6>> trgs;
  // Stops when fewer than three points remain, so one or two left over are stored as points but
  // belong to no triangle.
  for (uint32_t t = 0; 3 * t + 2 < points.size(); ++t) {
    const uint32_t p = 3 * t;
    // Each triangle adds three points and three edges, so both kinds of index start at the same p.
    // For t = 1 the edges 3, 4 and 5 join points 3-4, 4-5 and 5-3.
    for (uint32_t k = 0; k < 3; ++k) edges.push_back({p + k, p + (k + 1) % 3, t, kNone, 0});
    trgs.push_back({p, p + 1, p + 2, p, p + 1, p + 2});
  }
  return TinBytes(points, edges, trgs);
}

// Streams whose topology closes (every edge links exactly the triangles that use it) over triangles
// that lie on top of each other or have no area; they used to load with kOk.
TEST(ITINLoaderExecute, OverlappingFoldedDuplicatedAndFlatTrianglesAreRefused) {
  // The fourth point lies inside the triangle of the first three. The case with a common edge uses
  // it to put a second triangle on the same side of edge 0-1; elsewhere it is just an unused
  // point.
  const std::vector<Xyz> corner = {{0, 0}, {4, 0}, {0, 3}, {1, 1}};
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"TheSameTriangleTwiceThroughDuplicatePointRecords",
       SeparateTriangles({{0, 0}, {4, 0}, {0, 3}, {0, 0}, {4, 0}, {0, 3}})},
      {"ASmallTriangleInsideABigOne", SeparateTriangles({{0, 0}, {10, 0}, {0, 10}, {1, 1}, {2, 1}, {1, 2}})},
      {"TwoCrossingTriangles", SeparateTriangles({{0, 0}, {4, 0}, {0, 4}, {-1, 1}, {5, 1}, {2, 5}})},
      {"ACornerOnAnotherTrianglesSide", SeparateTriangles({{0, 0}, {4, 0}, {0, 4}, {2, 0}, {3, -2}, {1, -2}})},
      {"TwoTrianglesOverlappingAtTheirCommonCorner",
       TinBytes({{0, 0}, {4, 0}, {0, 4}, {4, 1}, {1, 4}},
                {{0, 1, 0, kNone, 0}, {1, 2, 0, kNone, 0}, {2, 0, 0, kNone, 0}, {0, 3, 1, kNone, 0},
                 {3, 4, 1, kNone, 0}, {4, 0, 1, kNone, 0}},
                {{0, 1, 2, 0, 1, 2}, {0, 3, 4, 3, 4, 5}})},
      {"ACornerWithoutAFinitePosition",
       SeparateTriangles({{0, 0}, {4, 0}, {0, std::numeric_limits<double>::quiet_NaN()}})},
      {"TheSameTriangleTwiceOverItsEdges",
       TinBytes(corner, {{0, 1, 0, 1, 0}, {1, 2, 0, 1, 0}, {2, 0, 0, 1, 0}}, {{0, 1, 2, 0, 1, 2}, {0, 1, 2, 0, 1, 2}})},
      {"TheSameTriangleTwiceWithEdgesOfItsOwn",
       TinBytes(corner,
                {{0, 1, 0, kNone, 0}, {1, 2, 0, kNone, 0}, {2, 0, 0, kNone, 0}, {0, 1, 1, kNone, 0},
                 {1, 2, 1, kNone, 0}, {2, 0, 1, kNone, 0}},
                {{0, 1, 2, 0, 1, 2}, {2, 1, 0, 4, 3, 5}})},
      {"TwoTrianglesOnOneSideOfTheirCommonEdge",
       TinBytes(corner,
                {{0, 1, 0, 1, 0}, {1, 2, 0, kNone, 0}, {2, 0, 0, kNone, 0}, {1, 3, 1, kNone, 0},
                 {3, 0, 1, kNone, 0}},
                {{0, 1, 2, 0, 1, 2}, {0, 1, 3, 0, 3, 4}})},
      {"AFlatTriangle",
       TinBytes({{0, 0}, {4, 0}, {8, 0}}, {{0, 1, 0, kNone, 0}, {1, 2, 0, kNone, 0}, {2, 0, 0, kNone, 0}},
                {{0, 1, 2, 0, 1, 2}})},
  };
  // Indices and links are consistent in these streams, so the refusal has to come from the
  // geometry, and it must still come before any list has changed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinLists tin = MakeTinLists();
    AddPoint(tin.points.get(), {7, 7, 7});
    const PointState before = StateOf(tin.points.get());
    StreamRef in(c.bytes);
    EXPECT_EQ(Load(tin.trgs.get(), in.stream), kFailed);
    EXPECT_TRUE(HandlesOf(tin.trgs.get()).empty());
    EXPECT_TRUE(HandlesOf(tin.edges.get()).empty());
    EXPECT_EQ(StateOf(tin.points.get()), before);
  }
}

// Triangles that only touch, or lie apart, load; so do a triangle stored clockwise and a point no
// triangle uses at the place of a corner.
TEST(ITINLoaderExecute, TrianglesSideBySideLoad) {
  // The accepting counterpart of the cases above. The pair with a common edge differs from the
  // folded one in its fourth point: at (1, -1) it lies below edge 0-1, while (1, 1) lay above it
  // together with the rest of the first triangle.
  struct Case {
    const char* name;
    Bytes bytes;
    size_t triangles;
  } cases[] = {
      {"TheFoldsTwoTrianglesOnBothSidesOfTheirEdge",
       TinBytes({{0, 0}, {4, 0}, {0, 3}, {1, -1}},
                {{0, 1, 0, 1, 0}, {1, 2, 0, kNone, 0}, {2, 0, 0, kNone, 0}, {1, 3, 1, kNone, 0},
                 {3, 0, 1, kNone, 0}},
                {{0, 1, 2, 0, 1, 2}, {0, 3, 1, 4, 3, 0}}),
       2},
      {"TwoTrianglesApart", SeparateTriangles({{0, 0}, {4, 0}, {0, 4}, {5, 0}, {9, 0}, {5, 4}}), 2},
      {"TwoTrianglesApartOnOneVertical", SeparateTriangles({{0, 0}, {0, 4}, {-3, 2}, {0, 5}, {3, 7}, {0, 9}}), 2},
      {"TwoTrianglesMeetingAtACorner",
       TinBytes({{0, 0}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}},
                {{0, 1, 0, kNone, 0}, {1, 2, 0, kNone, 0}, {2, 0, 0, kNone, 0}, {0, 3, 1, kNone, 0},
                 {3, 4, 1, kNone, 0}, {4, 0, 1, kNone, 0}},
                {{0, 1, 2, 0, 1, 2}, {0, 3, 4, 3, 4, 5}}),
       2},
      {"AClockwiseTriangle", SeparateTriangles({{0, 0}, {0, 3}, {4, 0}}), 1},
      {"AnUnusedPointAtACorner",
       TinBytes({{0, 0}, {4, 0}, {0, 3}, {4, 0}}, {{0, 1, 0, kNone, 0}, {1, 2, 0, kNone, 0}, {2, 0, 0, kNone, 0}},
                {{0, 1, 2, 0, 1, 2}}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinLists tin = MakeTinLists();
    StreamRef in(c.bytes);
    ASSERT_EQ(Load(tin.trgs.get(), in.stream), kOk);
    EXPECT_EQ(HandlesOf(tin.trgs.get()).size(), c.triangles);
    // The Delaunay check is switched off because the cases dictate which triangles exist; what is
    // tested here is only that the loaded lists are consistent.
    EXPECT_TRUE(ValidateTin(tin.trgs.get(), {.delaunay = false}));
  }
}

// -- The reader against an independent oracle --------------------------------------------------------

uint32_t WordAt(const Bytes& bytes, size_t at) {
  uint32_t v = 0;
  // The byte is widened to 32 bits before the shift. As a plain uint8_t it would be promoted to a
  // signed int, and a byte of 0x80 or more would be shifted into the sign bit.
  for (int i = 0; i < 4; ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
  return v;
}

double DoubleAt(const Bytes& bytes, size_t at) {
  uint64_t bits = 0;
  // Needs the 64-bit type before the shift, since moves of up to 56 bits do not fit an int.
  for (int i = 0; i < 8; ++i) bits |= uint64_t{bytes[at + i]} << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

void SetDoubleAt(Bytes& bytes, size_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  // The inverse of DoubleAt; it overwrites 8 bytes in place and leaves the length and the
  // neighbouring fields alone.
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// 0 means the three points are on one line; a negative sign means clockwise, which
// TrianglesLieApart turns round.
int Turn(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) { return Trigal::PtOrientationSign(&a, &b, &c); }

// Whether a TIN stream (at the start of `bytes`, as the writer made it) is one the reader must accept,
// judged pair by pair from the bytes: every triangle has area; no two have interiors that meet; no two
// corners share a position; no corner lies inside another triangle's side.
bool TrianglesLieApart(const Bytes& bytes) {
  // Takes the point offset, the triangle count and the triangle offset straight from the
  // directory, with no use of the loader. The edge section is not consulted at all.
  const uint32_t pointAt = WordAt(bytes, 68), trgCount = WordAt(bytes, 88), trgAt = WordAt(bytes, 92);
  using Corners = std::array<std::pair<uint32_t, T_POINT2D>, 3>;
  std::vector<Corners> trgs;
  for (uint32_t t = 0; t < trgCount; ++t) {
    Corners c;
    for (int k = 0; k < 3; ++k) {
      const uint32_t p = WordAt(bytes, trgAt + 24 * t + 4 * k);
      // Keeps the point index next to the position, because the tests below must tell a shared
      // point record from two records at one place. The y value lies 8 bytes after x; z plays no
      // part.
      c[k] = {p, {DoubleAt(bytes, pointAt + 24 * p), DoubleAt(bytes, pointAt + 24 * p + 8)}};
    }
    const int turn = Turn(c[0].second, c[1].second, c[2].second);
    if (turn == 0) return false;
    // Brings all triangles to the same orientation, so the pairwise test does not depend on how a
    // triangle was stored.
    if (turn < 0) std::swap(c[1], c[2]);
    trgs.push_back(c);
  }
  const auto apart = [](const Corners& a, const Corners& b) {
    return TrianglesApart({a[0].second, a[1].second, a[2].second}, {b[0].second, b[1].second, b[2].second});
  };
  // Orders points by x, then by y. On a vertical line x is equal everywhere, and y alone still
  // gives an order along it.
  const auto before = [](const T_POINT2D& p, const T_POINT2D& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
  for (size_t i = 0; i < trgs.size(); ++i) {
    // Runs over both orders of a pair, because a corner of j on a side of i says nothing about the
    // reverse. The overlap test is symmetric and is done once, for i < j.
    for (size_t j = 0; j < trgs.size(); ++j) {
      if (i < j && !apart(trgs[i], trgs[j])) return false;
      for (const auto& [p, at] : trgs[j]) {
        for (int k = 0; k < 3; ++k) {
          const auto &[a, pa] = trgs[i][k];
          const auto &[b, pb] = trgs[i][(k + 1) % 3];
          // Compares indices first: two triangles may share a point record, but two different
          // records at one position are refused.
          if (p != a && at.x == pa.x && at.y == pa.y) return false;  // two corners at one position
          // True only strictly between the ends. For the side (0,0) to (4,0), the point (2,0) is
          // on the line, after one end and before the other; at (4,0) the comparison with the far
          // end fails, and at (0,0) neither branch holds.
          const bool inside = Turn(pa, pb, at) == 0 && (before(pa, at) ? before(at, pb) : before(pb, at) && before(at, pa));
          if (p != a && p != b && inside) return false;
        }
      }
    }
  }
  return true;
}

// The reader's answers against the oracle's, counted.
struct TOracleTally {
  // Both counters follow the oracle's verdict, not the loader's, so they describe the mix of test
  // input even when the two disagree.
  uint32_t accepted = 0, refused = 0;
  ::testing::AssertionResult Agrees(const Bytes& bytes) {
    const bool apart = TrianglesLieApart(bytes);
    (apart ? accepted : refused) += 1;
    // Fresh lists for each stream, so triangles accepted earlier cannot overlap the ones being
    // judged.
    TinLists tin = MakeTinLists();
    StreamRef in(bytes);
    const int32_t code = Load(tin.trgs.get(), in.stream);
    if (code == (apart ? kOk : kFailed)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the reader answers " << Fundal::ResultName(code) << " where the triangles "
                                         << (apart ? "lie apart" : "do not");
  }
  // Each answer came up at least `least` times.
  void ExpectBoth(uint32_t least) const {
    // Without these minimums a generator that produced only one kind of stream would let the
    // comparison pass while half of it went untested.
    EXPECT_GE(accepted, least);
    EXPECT_GE(refused, least);
  }
};

// TINs the builder made on a small grid, written, then one point moved at a time, near or far, on the
// grid (coincidences, flat and folded triangles, corners on sides and overlaps all come up): the reader
// accepts exactly the streams the oracle above accepts.
TEST(ITINLoaderExecute, AcceptsExactlyTheStreamsWhoseTrianglesLieApart) {
  TOracleTally tally;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    // One of 19 values from 0 to 9 in steps of one half. Halves are exact in binary, so coincident
    // points and points on one line arise exactly and not just nearly.
    const auto onGrid = [&] { return static_cast<double>(random() % 19) / 2; };
    std::vector<Xyz> xyz;
    for (int i = 0; i < 24; ++i) xyz.push_back({onGrid(), onGrid()});
    BuiltTin built = BuildTin(xyz);
    ASSERT_EQ(built.result, kOk);
    StreamRef out;
    ASSERT_EQ(Save(built.tin.trgs.get(), out.stream), kOk);
    const Bytes written = out.Contents();
    for (int trial = 0; trial < 60; ++trial) {
      // Starts again from the saved bytes, so each trial differs from a built TIN by one moved
      // point and the moves do not add up.
      Bytes bytes = written;
      // Half the moves go anywhere on the grid, half a step or two from where the point was.
      const uint32_t moved = static_cast<uint32_t>(random() % xyz.size());
      const bool near = trial % 2 == 0;
      // A step of -1, -0.5, 0, 0.5 or 1. A zero in both directions is possible and leaves the TIN
      // as the builder made it.
      const auto step = [&] { return (static_cast<double>(random() % 5) - 2) / 2; };
      // The offsets of x and y of the chosen point; each gets its own draw, and z stays untouched.
      // Only coordinates change, so the links between edges and triangles remain intact.
      for (size_t at : {160 + 24 * size_t{moved}, 160 + 24 * size_t{moved} + 8})
        SetDoubleAt(bytes, at, near ? DoubleAt(bytes, at) + step() : onGrid());
      ASSERT_TRUE(tally.Agrees(bytes)) << "trial " << trial;
    }
  }
  tally.ExpectBoth(100);
}

// A few triangles of random corners on a 5 x 5 grid, a corner at one position being one point and a
// side of two triangles one edge: nested, crossing, touching, pinched, flat and doubled triangles.
Bytes RandomSoup(std::mt19937_64& random) {
  // Gives each position one index, so triangles that draw the same grid point share its record.
  std::map<std::pair<double, double>, uint32_t> pointAt;
  std::vector<Xyz> points;
  // Keyed by the two point indices, smaller one first, so neighbours find their common edge
  // whichever way they run along it.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> edgeOf;
  std::vector<std::array<uint32_t, 5>> edges;
  std::vector<std::array<uint32_t, 6>> trgs;
  // Two to five triangles.
  const uint32_t count = 2 + static_cast<uint32_t>(random() % 4);
  while (trgs.size() < count) {
    std::array<uint32_t, 3> p;
    for (uint32_t& index : p) {
      const std::pair<double, double> xy{double(random() % 5), double(random() % 5)};
      const auto [it, added] = pointAt.emplace(xy, static_cast<uint32_t>(points.size()));
      if (added) points.push_back({xy.first, xy.second});
      index = it->second;
    }
    // Skips triangles with a repeated corner but keeps three different points on one line, which
    // give the flat triangles. Points added by a skipped draw stay in the stream without a
    // triangle.
    if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0]) continue;
    const auto t = static_cast<uint32_t>(trgs.size());
    std::array<uint32_t, 6> trg{p[0], p[1], p[2], 0, 0, 0};
    bool third = false;
    for (int k = 0; k < 3; ++k) {
      const std::pair<uint32_t, uint32_t> key = std::minmax(p[k], p[(k + 1) % 3]);
      // A new edge records this triangle on its first side. Finding the edge again fills the
      // second side, so its links name exactly the triangles that use it.
      const auto [it, added] = edgeOf.emplace(key, static_cast<uint32_t>(edges.size()));
      if (added) edges.push_back({key.first, key.second, t, kNone, 0});
      else if (edges[it->second][3] == kNone) edges[it->second][3] = t;
      else third = true;  // no edge links three triangles
      trg[3 + k] = it->second;
    }
    // Starts over with empty tables. The generator is passed by reference and has moved on, so the
    // next attempt draws other triangles.
    if (third) return RandomSoup(random);
    trgs.push_back(trg);
  }
  return TinBytes(points, edges, trgs);
}

TEST(ITINLoaderExecute, AcceptsExactlyTheTriangleSoupsWhoseTrianglesLieApart) {
  std::mt19937_64 random(3);
  TOracleTally tally;
  // The fixed seed makes the 3000 soups the same on each run, so a reported trial number can be
  // reproduced.
  for (int trial = 0; trial < 3000; ++trial) ASSERT_TRUE(tally.Agrees(RandomSoup(random))) << "trial " << trial;
  tally.ExpectBoth(100);
}

// Each single allocation of a read failing in turn, in operator new and at the lists' allocation hook:
// the reader answers kOutOfMemory, throws nothing (LeakSanitizer sees nothing kept) and leaves the lists
// as it found them; with nothing failing it reads the TIN.
TEST(ITINLoaderExecute, EachFailingAllocationAnswersOutOfMemoryAndChangesNothing) {
  BuiltTin built = BuildTin(RandomPoints(30, 5, 0, 0, 10));
  ASSERT_EQ(built.result, kOk);
  StreamRef written;
  ASSERT_EQ(Save(built.tin.trgs.get(), written.stream), kOk);
  const Bytes bytes = written.Contents();
  TinLists tin;
  PointState before;
  // Rebuilds the lists with a single point and records their state. The lambdas below capture by
  // reference, so they work on the new lists after each call.
  const auto fresh = [&] {
    tin = MakeTinLists();
    AddPoint(tin.points.get(), {7, 7, 7});
    before = StateOf(tin.points.get());
  };
  fresh();
  StreamRef in(bytes);
  Owned<ITINLoaderImp> loader(new ITINLoaderImp());
  const auto load = [&] {
    // One stream and one loader serve all runs, so the stream must be rewound first; a read that
    // starts at the end would fail for a different reason.
    in.stream->Seek(0, Com::STREAM_SEEK_SET, nullptr);
    return loader->Execute(tin.trgs.get(), in.stream);
  };
  const auto unchanged = [&] {
    return HandlesOf(tin.trgs.get()).empty() && HandlesOf(tin.edges.get()).empty() &&
           StateOf(tin.points.get()) == before;
  };
  uint32_t failedRuns = 0;
  Fundal::Testing::ForEveryNewFailure(load, [&](int32_t code, uint32_t failing) {
    // The callback also gets a run in which no allocation fails, marked by 0. That run fills the
    // lists, so the checks for unchanged lists must not apply to it.
    if (failing == 0) return;
    ++failedRuns;
    EXPECT_EQ(code, Fundal::kOutOfMemory) << "operator new call " << failing;
    EXPECT_TRUE(unchanged()) << "operator new call " << failing;
  });
  EXPECT_GT(failedRuns, 0u);
  // The run without a failure has loaded the TIN, so the second pass needs new lists to compare
  // against.
  fresh();
  uint32_t n = 1;
  // Moves the failure one allocation further each time. The loop ends once n exceeds the number of
  // allocations a read makes and the read succeeds; any answer other than success or out of memory
  // stops the test instead of looping on.
  for (;; ++n) {
    Fundal::FailNthAllocation(n);
    const int32_t code = load();
    // Reset before the result is looked at, so the checks themselves do not run with a failure
    // pending.
    Fundal::FailNthAllocation(0);
    if (code == kOk) break;
    ASSERT_EQ(code, Fundal::kOutOfMemory) << "allocation " << n;
    ASSERT_TRUE(unchanged()) << "allocation " << n;
  }
  // Had the first read succeeded at once, no allocation would have failed and the loop would have
  // shown nothing.
  EXPECT_GT(n, 1u);
  EXPECT_TRUE(ValidateTin(tin.trgs.get()));
}

TEST(ITINLoaderExecute, AHeaderSizeOf100IsAcceptedAndTheDirectoryStillReadAt60) {
  Bytes bytes = OneTriangle();
  // The low byte of the header size word; the value goes from 60 to 100 while the directory stays
  // where it was. A loader that used the size to find the directory would read it 40 bytes too
  // late.
  bytes[40] = 100;
  TinLists tin = MakeTinLists();
  StreamRef in(bytes);
  ASSERT_EQ(Load(tin.trgs.get(), in.stream), kOk);
  EXPECT_EQ(HandlesOf(tin.trgs.get()).size(), 1u);
}

TEST(ITINLoaderExecute, AppendsToListsThatHoldATinAlready) {
  TinLists tin = MakeTinLists();
  // Lies well clear of the triangle in the stream. The stream's indices 0 to 2 must refer to the
  // points being read and not to these three, which already occupy the list; hence 6 points
  // afterwards.
  AddTriangle(tin, {10, 10}, {11, 10}, {10, 11});
  StreamRef in(OneTriangle());
  ASSERT_EQ(Load(tin.trgs.get(), in.stream), kOk);
  EXPECT_EQ(HandlesOf(tin.trgs.get()).size(), 2u);
  EXPECT_EQ(HandlesOf(tin.points.get()).size(), 6u);
  EXPECT_TRUE(ValidateTin(tin.trgs.get()));
}

TEST(ITINLoaderExecute, RefusesNullArgumentsUnreadableStreamsAndDetachedLists) {
  TinLists tin = MakeTinLists();
  StreamRef in(OneTriangle());
  EXPECT_EQ(Load(nullptr, in.stream), kInvalidArgument);
  EXPECT_EQ(Load(tin.trgs.get(), nullptr), kInvalidArgument);
  // The loader answers its own kFailed here, whereas the saver passes on the code of the failing
  // stream call.
  TFailingStream unseekable(0, /*seeksFail=*/true);
  EXPECT_EQ(Load(tin.trgs.get(), &unseekable), kFailed);
  tin.edges->SetPoints(nullptr);  // the edge list no longer works on the triangle list's points
  EXPECT_EQ(Load(tin.trgs.get(), in.stream), kFailed);
  EXPECT_TRUE(HandlesOf(tin.points.get()).empty());
}

// -- Round trips -----------------------------------------------------------------------------------

using Triple = std::array<double, 6>;

// Describes each triangle by the x and y of its corners in sorted order, so handles, starting
// corner, orientation and list order do not matter. A multiset keeps duplicates, which a set would
// hide. Heights are not compared.
std::multiset<Triple> SortedTriangles(TinLists& tin) {
  std::multiset<Triple> triangles;
  for (void* h : HandlesOf(tin.trgs.get())) {
    TTINTrgData t{};
    t.size = sizeof t;
    tin.trgs->GetTrg(h, &t);
    std::array<std::pair<double, double>, 3> v;
    for (int i = 0; i < 3; ++i) {
      TTINPointData p{};
      p.size = sizeof p;
      tin.points->GetPoint(t.pts[i], &p);
      v[i] = {p.x, p.y};
    }
    std::sort(v.begin(), v.end());
    triangles.insert({v[0].first, v[0].second, v[1].first, v[1].second, v[2].first, v[2].second});
  }
  return triangles;
}

std::set<std::array<double, 4>> ConstraintEdges(TinLists& tin) {
  std::set<std::array<double, 4>> edges;
  for (void* h : HandlesOf(tin.edges.get())) {
    TTINEdgeData e{};
    e.size = sizeof e;
    tin.edges->GetEdge(h, &e);
    // Compares the whole value, so an edge with any additional flag would not be counted.
    if (Val(e.flags) != kTINConstraintEdge) continue;
    TTINPointData a{}, b{};
    a.size = b.size = sizeof a;
    tin.points->GetPoint(e.pts[0], &a);
    tin.points->GetPoint(e.pts[1], &b);
    // An edge has no direction, so the smaller of its two readings serves as the key: (4,0)-(0,3)
    // and (0,3)-(4,0) give the same entry.
    edges.insert(
        std::min(std::array<double, 4>{a.x, a.y, b.x, b.y}, std::array<double, 4>{b.x, b.y, a.x, a.y}));
  }
  return edges;
}

TEST(ITINStreamRoundTrip, ATenThousandPointTinComesBackWithItsTrianglesAndConstraints) {
  // The fixed seed makes the library's own random choices repeatable, and with them the TIN that
  // is built.
  SeedTINRandom(1);
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, 0, 0, 1);
  InsertAndOptimize(tin.trgs.get(), AddPoints(tin.points.get(), RandomPoints(10000, 9)), 10);
  int n = 0;
  for (void* h : HandlesOf(tin.edges.get())) {
    // Marks every seventh edge as a constraint, after all points are in, so the flags cannot
    // influence how the TIN is built.
    if (++n % 7 != 0) continue;
    TTINEdgeData e{};
    e.size = sizeof e;
    tin.edges->GetEdge(h, &e);
    e.flags = kTINConstraintEdge;
    tin.edges->SetEdge(h, &e);
  }
  StreamRef first;
  ASSERT_EQ(Save(tin.trgs.get(), first.stream), kOk);
  // Saving leaves the stream at its end, and loading starts at the current position.
  first.stream->Seek(0, Com::STREAM_SEEK_SET, nullptr);
  TinLists back = MakeTinLists();
  ASSERT_EQ(Load(back.trgs.get(), first.stream), kOk);
  EXPECT_TRUE(ValidateTin(back.trgs.get(), {.delaunay = false}));
  EXPECT_EQ(SortedTriangles(back), SortedTriangles(tin));
  EXPECT_EQ(ConstraintEdges(back), ConstraintEdges(tin));
  // Two empty sets would be equal as well; this makes sure there were constraints to lose.
  EXPECT_FALSE(ConstraintEdges(back).empty());
  // Closed edges move to the head while a TIN is read, so saving again gives other bytes.
  StreamRef second;
  ASSERT_EQ(Save(back.trgs.get(), second.stream), kOk);
  // The size depends only on the counts, 160 + 24 per point, 20 per edge and 24 per triangle, so
  // it must agree even though the order of the edges does not.
  EXPECT_EQ(second.stream->Size(), first.stream->Size());
}

TEST(ITINStreamRoundTrip, ThroughAFileAndStreamelsComAdapters) {
  TinLists tin = MakeTinLists();
  BuildOneTriangle(tin);
  const OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("tin.bin");
  {
    // The block ends the writing stream's life before the same file is opened for reading, and the
    // COM stream obtained from it is released before that.
    Owned<Streamel::IFIOOStream> file(new Streamel::IFIOOStreamImp());
    ASSERT_EQ(file->SetFileName(path.c_str()), kOk);
    ASSERT_EQ(file->Open(0), kOk);
    Com::IStream* com = nullptr;
    ASSERT_EQ(file->GetCOMStream(&com), kOk);
    EXPECT_EQ(Save(tin.trgs.get(), com), kOk);
    com->Release();
  }
  Owned<Streamel::IFIOIStream> file(new Streamel::IFIOIStreamImp());
  file->SetFileName(path.c_str());
  ASSERT_EQ(file->Open(0), kOk);
  uint32_t size = 0;
  file->GetSize(&size);
  // The same 316 bytes as in memory: the adapters must neither add a prefix nor lose the tail.
  EXPECT_EQ(size, 316u);
  Com::IStream* com = nullptr;
  ASSERT_EQ(file->GetCOMStream(&com), kOk);
  TinLists back = MakeTinLists();
  EXPECT_EQ(Load(back.trgs.get(), com), kOk);
  // Released while the file object that handed it out is still alive, as in the writing half.
  com->Release();
  EXPECT_EQ(SortedTriangles(back), SortedTriangles(tin));
}

} // namespace
} // namespace Trimesa::testing
