// The column vector: one column of shared counted storage, element access by row, and its use as
// the right-hand side of the solver.
#include "Matrix/TColVec.h"

#include <gtest/gtest.h>

#include <memory>

namespace MtxLib {
namespace {

// Writes through the only handle, so no copy is taken and the caller receives a vector with share
// count 1.
TColVec Make(std::initializer_list<double> values) {
  TColVec v(static_cast<uint32_t>(values.size()));
  uint32_t i = 0;
  for (double x : values) v.At(i++) = x;
  return v;
}

TEST(TColVecConstruct, IsOneZeroColumnOfTheGivenRows) {
  const TColVec v(5);
  EXPECT_EQ(v.Rows(), 5u);
  EXPECT_EQ(v.Cols(), 1u);
  EXPECT_EQ(v.Storage()->allocCols, 1u);
  EXPECT_EQ(v.Storage()->shareCount, 1u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(v.Get(i), 0.0);
}

TEST(TColVecElement, RowAccessIsColumnZeroOfTheMatrix) {
  TColVec v = Make({1.5, -2.0, 7.25});
  EXPECT_EQ(v.Get(1), -2.0);
  // The two-argument form stays callable on a vector because the class re-exports it; its own
  // one-argument Get would hide it otherwise.
  EXPECT_EQ(v.Get(2, 0), 7.25);
  v.At(0, 0) = 3.0;
  EXPECT_EQ(v.Get(0), 3.0);
}

TEST(TColVecShare, WritingACopyLeavesTheOriginal) {
  struct Case {
    const char* name;
    bool throughMatrixAccess; // At(row, 0) instead of At(row)
  };
  // Both ways of writing must detach the copy first; the row form reaches the same check through
  // the matrix's At.
  for (const Case c : {Case{"RowAccess", false}, Case{"MatrixAccess", true}}) {
    SCOPED_TRACE(c.name);
    const TColVec original = Make({1, 2, 3});
    TColVec copy(original);
    EXPECT_EQ(copy.Storage(), original.Storage());
    EXPECT_EQ(original.Storage()->shareCount, 2u);

    (c.throughMatrixAccess ? copy.At(1, 0) : copy.At(1)) = 9.0;
    EXPECT_NE(copy.Storage(), original.Storage());
    // The write moved one handle away, so the count of 2 falls to 1 here and the new storage
    // starts at 1.
    EXPECT_EQ(original.Storage()->shareCount, 1u);
    EXPECT_EQ(copy.Storage()->shareCount, 1u);
    EXPECT_EQ(original.Get(1), 2.0);
    EXPECT_EQ(copy.Get(1), 9.0);
    EXPECT_EQ(copy.Get(2), 3.0);
  }
}

TEST(TColVecShare, AssignmentSharesAndSurvivesSelfAssignment) {
  TColVec a = Make({4, 5});
  TColVec b(3);
  b = a;
  EXPECT_EQ(b.Storage(), a.Storage());
  // The three rows b was built with are gone: assignment takes over the size along with the
  // storage.
  EXPECT_EQ(b.Rows(), 2u);
  const TColVec& alias = b;
  b = alias;
  // The two shares are a and b; assigning b to itself adds one and drops one.
  EXPECT_EQ(a.Storage()->shareCount, 2u);
  EXPECT_EQ(b.Get(1), 5.0);
}

TEST(TColVecSolve, ServesAsRightHandSideAndStaysUnchanged) {
  TGenMtx a(2, 2);
  a.At(0, 0) = 0.0, a.At(0, 1) = 2.0; // a zero first pivot forces a row exchange
  a.At(1, 0) = 4.0, a.At(1, 1) = 1.0;
  const TColVec b = Make({6.0, 9.0});
  const std::unique_ptr<TGenMtx> x = TGenMtx::Solve(a, b);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Cols(), 1u);
  // The second equation, 4x + y = 9, becomes the pivot row 1, 0.25, 2.25. With y = 6 / 2 = 3, x is
  // 2.25 - 0.25 * 3 = 1.5. Every step is exact in binary, so equality is asked for.
  EXPECT_EQ(x->Get(0, 0), 1.5);
  EXPECT_EQ(x->Get(1, 0), 3.0);
  EXPECT_EQ(b.Get(0), 6.0);
  EXPECT_EQ(b.Get(1), 9.0);
}

TEST(TColVecDestroy, ThroughTheMatrixHandleReleasesItsShare) {
  const TColVec keep = Make({1, 2});
  // Held by a base pointer, so the release depends on the virtual destructor of TGenMtx.
  std::unique_ptr<TGenMtx> held = std::make_unique<TColVec>(keep);
  EXPECT_EQ(keep.Storage()->shareCount, 2u);
  held.reset();
  EXPECT_EQ(keep.Storage()->shareCount, 1u);
}

} // namespace
} // namespace MtxLib
