// The reference-point table every fitted transform shares, run against each transform class.
#include "Pictal/TRefPointSlots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxDLT2DImp.h"
#include "Pictal/IGfxDLT3DImp.h"
#include "Pictal/IGfxRotoTrans3DImp.h"
#include "Pictal/IGfxRotoTransImp.h"

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

// Per class: the point record, its table size, how to tell validity and a fit that succeeds on
// points made by MakePoint.
struct RotoTrans2D {
  using Imp = IGfxRotoTransImp;
  using Point = GfxRotoTransPoint;
  // The capacity the test expects: it is compared with GetMaxRefPoints and is also the number of
  // points added to fill the table.
  static constexpr uint32_t kMax = 256;
  static Point MakePoint(uint32_t i) {
    Point p{};
    p.size = sizeof p;
    // i * i % 7 runs 0, 1, 4, 2, 2, 4 for the first six points, which keeps them off a single line
    // and leaves a fit determined.
    p.first = {static_cast<double>(i), static_cast<double>(i * i % 7)};
    p.second = {2.0 * p.first.x + 1, 2.0 * p.first.y - 3};
    return p;
  }
  static int32_t Valid(Imp& t) { return t.CheckRotoTransValid(); }
};

// first = (1, 2, 3) + 2 second: a similarity.
struct RotoTrans3D {
  using Imp = IGfxRotoTrans3DImp;
  using Point = GfxRotoTrans3DPoint;
  static constexpr uint32_t kMax = 100;
  static Point MakePoint(uint32_t i) {
    Point p{};
    p.size = sizeof p;
    // The third coordinate cycles through 0, 1, 2 so that the points also leave a common plane.
    // For i = 4, first is (4, 2, 1) and second (1.5, 0, -1), and doubling second and adding (1, 2,
    // 3) gives first back.
    p.first = {static_cast<double>(i), static_cast<double>(i * i % 7), static_cast<double>(i % 3)};
    p.second = {(p.first.x - 1) / 2, (p.first.y - 2) / 2, (p.first.z - 3) / 2};
    return p;
  }
  static int32_t Valid(Imp& t) { return t.CheckRotoTransValid(); }
};

// second = 2 first + (1, -3): an affine map, which the projective fit reproduces.
template <class Imp_, class Point_>
struct DirectLinear {
  using Imp = Imp_;
  using Point = Point_;
  static constexpr uint32_t kMax = 100;
  static Point MakePoint(uint32_t i) {
    Point p{};
    p.size = sizeof p;
    // Set member by member so that one body serves both record types; any further coordinate of
    // first keeps the zero from Point p{}.
    p.first.x = i;
    p.first.y = i * i % 7;
    p.second = {2.0 * p.first.x + 1, 2.0 * p.first.y - 3};
    return p;
  }
  static int32_t Valid(Imp& t) { return t.CheckDLTValid(); }
};

// googletest builds a new fixture, and so a new transform, for each test, which is why the
// identifiers below can be written as literals starting at 1.
template <class T>
class RefPointTable : public ::testing::Test {
protected:
  using Imp = typename T::Imp;
  using Point = typename T::Point;

  RefPointTable() : transform_(new Imp()) {}

  // Numbering restarts at MakePoint(0) on every call, so a second call repeats earlier points;
  // that suits the identifier tests, which never compute a fit. A failed ASSERT_EQ leaves only
  // this helper, not the calling test.
  void AddPoints(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      const Point p = T::MakePoint(i);
      ASSERT_EQ(transform_->AddRefPoint(&p, nullptr), kOk);
    }
  }

  // Lists identifiers in table order. It uses EXPECT_EQ because the fatal ASSERT macros need a
  // function returning void.
  std::vector<uint32_t> Ids() {
    uint32_t n = 0;
    transform_->GetNumRefPoints(&n);
    std::vector<uint32_t> ids(n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(transform_->GetRefPointIDAt(i, &ids[i]), kOk);
    return ids;
  }

  Fundal::TOwnedPtr<Imp> transform_;
};

using Transforms = ::testing::Types<RotoTrans2D, RotoTrans3D, DirectLinear<IGfxDLT2DImp, GfxDLT2DPoint>,
                                    DirectLinear<IGfxDLT3DImp, GfxDLT3DPoint>>;
TYPED_TEST_SUITE(RefPointTable, Transforms);

TYPED_TEST(RefPointTable, AddRefusesShortRecordsAndAFullTable) {
  auto& t = *this->transform_;
  typename TypeParam::Point p = TypeParam::MakePoint(1);
  p.size = sizeof p - 1;
  EXPECT_EQ(t.AddRefPoint(&p, nullptr), kInvalidArg);
  EXPECT_EQ(t.AddRefPoint(nullptr, nullptr), kInvalidArg);
  uint32_t max = 0;
  ASSERT_EQ(t.GetMaxRefPoints(&max), kOk);
  EXPECT_EQ(max, TypeParam::kMax);
  this->AddPoints(TypeParam::kMax);
  // The right size is restored first, so that the refusal can only come from the full table; it
  // has its own code, kFailed instead of kInvalidArg.
  p.size = sizeof p;
  EXPECT_EQ(t.AddRefPoint(&p, nullptr), kFailed);
  uint32_t n = 0;
  t.GetNumRefPoints(&n);
  EXPECT_EQ(n, TypeParam::kMax);
}

TYPED_TEST(RefPointTable, OnlyTheNewestIdentifierIsHandedOutAgain) {
  auto& t = *this->transform_;
  this->AddPoints(3);
  EXPECT_EQ(this->Ids(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(t.DelRefPoint(3), kOk);
  // Identifier 3 was the newest, so it is given out again. After the entry at index 0 goes, 2 and
  // 3 remain and the next point gets 4, while 1 stays unused until Clear restarts the numbering.
  this->AddPoints(1);
  EXPECT_EQ(this->Ids(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(t.DelRefPointAt(0), kOk);
  this->AddPoints(1);
  EXPECT_EQ(this->Ids(), (std::vector<uint32_t>{2, 3, 4}));
  EXPECT_EQ(t.DelRefPoint(1), kInvalidArg);
  // Three entries remain, so index 3 is the first one past the end.
  EXPECT_EQ(t.DelRefPointAt(3), kInvalidArg);
  EXPECT_EQ(t.Clear(), kOk);
  this->AddPoints(1);
  EXPECT_EQ(this->Ids(), (std::vector<uint32_t>{1}));
}

TYPED_TEST(RefPointTable, AddReportsTheNewIdentifier) {
  auto& t = *this->transform_;
  this->AddPoints(2);
  const typename TypeParam::Point p = TypeParam::MakePoint(9);
  uint32_t id = 0;
  EXPECT_EQ(t.AddRefPoint(&p, &id), kOk);
  EXPECT_EQ(id, 3u);
}

TYPED_TEST(RefPointTable, IndexLookupAnswersMinusOneWhenAbsent) {
  auto& t = *this->transform_;
  this->AddPoints(3);
  t.DelRefPointAt(1);
  // Starts at a value that neither lookup should leave behind, so a missing write shows up.
  uint32_t index = 7;
  EXPECT_EQ(t.GetRefPointIndex(3, &index), kOk);
  // Deleting the middle entry closes the gap: identifier 3 moves from index 2 to index 1.
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(t.GetRefPointIndex(2, &index), kInvalidArg);
  EXPECT_EQ(index, 0xFFFFFFFFu);
  // Identifier 1 is still in the table, so only the null result pointer can cause this refusal.
  EXPECT_EQ(t.GetRefPointIndex(1, nullptr), kInvalidArg);
  uint32_t id = 0;
  EXPECT_EQ(t.GetRefPointIDAt(2, &id), kInvalidArg);
  EXPECT_EQ(t.GetRefPointIDAt(0, nullptr), kInvalidArg);
}

// The caller's record is cleared after its size word and filled as far as both sizes allow; the
// kept record keeps its own size whatever size the record it came from said.
TYPED_TEST(RefPointTable, GetCopiesTheRecordIntoTheCallersSize) {
  using Point = typename TypeParam::Point;
  auto& t = *this->transform_;
  struct Larger {
    Point point;
    uint8_t tail[24];
  } in{}, out{};
  in.point = TypeParam::MakePoint(5);
  // The size covers the tail as well, so the record claims more bytes than Point has, and the add
  // must still accept it.
  in.point.size = sizeof in;
  std::strcpy(in.point.name, "corner");
  std::memset(in.point.reserved, 0xAB, sizeof in.point.reserved);
  std::memset(in.tail, 0xCD, sizeof in.tail);
  ASSERT_EQ(t.AddRefPoint(&in.point, nullptr), kOk);

  // Filled with a nonzero pattern so that bytes the call leaves alone would fail the tail check.
  // The size is written afterwards because the call reads it.
  std::memset(&out, 0xEE, sizeof out);
  out.point.size = sizeof out;
  ASSERT_EQ(t.GetRefPoint(1, &out.point), kOk);
  EXPECT_EQ(out.point.size, sizeof out);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&out.point) + 4,
                        reinterpret_cast<const uint8_t*>(&in.point) + 4, sizeof(Point) - 4),
            0);
  for (uint8_t b : out.tail) EXPECT_EQ(b, 0); // never copied from the caller's larger record

  Point small{};
  small.size = sizeof small - 1;
  EXPECT_EQ(t.GetRefPointAt(0, &small), kInvalidArg);
  EXPECT_EQ(t.GetRefPointAt(0, nullptr), kInvalidArg);
  // With a valid size again, the next two refusals come from the lookup: the only entry has index
  // 0 and identifier 1.
  small.size = sizeof small;
  EXPECT_EQ(t.GetRefPointAt(1, &small), kInvalidArg);
  EXPECT_EQ(t.GetRefPoint(2, &small), kInvalidArg);
}

TYPED_TEST(RefPointTable, ChangingThePointsDropsTheFitAndMarksModified) {
  auto& t = *this->transform_;
  this->AddPoints(6);
  ASSERT_EQ(t.Compute(), kOk);
  ASSERT_EQ(TypeParam::Valid(t), kOk);
  const typename TypeParam::Point p = TypeParam::MakePoint(7);
  // The order matters, as each change works on the table left by the one before: the add makes a
  // seventh entry at index 6, the next removes it, then identifier 2 goes and five points are left
  // to fit before Clear.
  const std::function<int32_t()> changes[] = {
      [&] { return t.AddRefPoint(&p, nullptr); },
      [&] { return t.DelRefPointAt(6); },
      [&] { return t.DelRefPoint(2); },
      [&] { return t.Clear(); },
  };
  for (const auto& change : changes) {
    // The previous change dropped the fit, so it is computed anew each time. The modified flag is
    // cleared after Compute, so that only the change itself can set it.
    ASSERT_EQ(t.Compute(), kOk);
    t.SetModified(0);
    EXPECT_EQ(change(), kOk);
    EXPECT_EQ(TypeParam::Valid(t), kNo);
    EXPECT_EQ(t.CheckModified(), kOk);
  }
}

} // namespace
} // namespace Pictal
