#include "Polyrex/PrxPtBuf.h"

#include "Fundal/AllocFailure.h"
#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Polyrex {
namespace {

using testing::TPtBuf;

TPtBuf MakeBuffer(const std::vector<PRX_POINT>& points, uint32_t extraSize = 0) {
  PRX_HPTBUF buffer = nullptr;
  EXPECT_EQ(PrxPtBufAlloc(&buffer, extraSize, 32), kPrxOk);
  for (const PRX_POINT& p : points) EXPECT_EQ(PrxPtBufAddPt(buffer, &p, nullptr, nullptr), kPrxOk);
  return TPtBuf(buffer);
}

// "x,y,z" of every point, in order.
std::string Points(PRX_HPTBUF buffer) {
  uint32_t n = 0;
  PrxPtBufGetSize(buffer, &n);
  std::string text;
  for (uint32_t i = 0; i < n; ++i) {
    PRX_POINT p{};
    PrxPtBufGetPt(buffer, i, &p, nullptr);
    text += i ? " " : "";
    text += std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + "," +
            std::to_string(std::lround(p.z));
  }
  return text;
}

std::string BoundsOf(PRX_HPTBUF buffer) {
  PRX_XYZ lo{}, hi{};
  EXPECT_EQ(PrxPtBufGetBounds(buffer, &lo, &hi), kPrxOk);
  auto xyz = [](const PRX_XYZ& p) {
    return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + "," +
           std::to_string(std::lround(p.z));
  };
  return xyz(lo) + " " + xyz(hi);
}

TEST(PrxPtBufAddPt, PointsAndDataKeepTheirPlaces) {
  const TPtBuf buffer = MakeBuffer({}, sizeof(uint64_t));
  const PRX_POINT a{1, 2, 3, 7};
  const PRX_POINT b{4, 5, 6, 0};
  const uint64_t data = 0x0123456789ABCDEFull;
  uint32_t index = 99;
  EXPECT_EQ(PrxPtBufAddPt(buffer.get(), &a, &data, &index), kPrxOk);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(PrxPtBufInsPt(buffer.get(), 0, &b, nullptr), kPrxOk);
  EXPECT_EQ(Points(buffer.get()), "4,5,6 1,2,3");
  PRX_POINT got{};
  uint64_t gotData = 1;
  EXPECT_EQ(PrxPtBufGetPt(buffer.get(), 1, &got, &gotData), kPrxOk);
  EXPECT_EQ(got.flags, 7u);
  EXPECT_EQ(gotData, data);
  EXPECT_EQ(PrxPtBufGetPt(buffer.get(), 0, nullptr, &gotData), kPrxOk);
  EXPECT_EQ(gotData, 0u); // null data is stored as zeros
  EXPECT_EQ(PrxPtBufGetPt(buffer.get(), 2, &got, nullptr), kPrxInvalidArg);
  EXPECT_EQ(got.x, 0.0);
  EXPECT_EQ(PrxPtBufGetPt(buffer.get(), 0, nullptr, nullptr), kPrxInvalidArg);
  EXPECT_EQ(PrxPtBufInsPt(buffer.get(), 3, &a, nullptr), kPrxInvalidArg);
  EXPECT_EQ(PrxPtBufSetPt(buffer.get(), 0, nullptr, &data), kPrxOk);
  EXPECT_EQ(PrxPtBufGetPt(buffer.get(), 0, nullptr, &gotData), kPrxOk);
  EXPECT_EQ(gotData, data);
  EXPECT_EQ(PrxPtBufDelPt(buffer.get(), 0), kPrxOk);
  EXPECT_EQ(Points(buffer.get()), "1,2,3");
  EXPECT_EQ(PrxPtBufDelPt(buffer.get(), 1), kPrxInvalidArg);
}

TEST(PrxPtBufGetBounds, CachedBoundsFollowTheChanges) {
  struct Case {
    const char* name;
    void (*change)(PRX_HPTBUF buffer, PRX_HPTBUF other);
    std::string bounds;
  };
  // Each case starts from (0,0,0) and (2,2,2) with bounds already computed; `other` holds (9,9,9).
  const Case cases[] = {
      {"AddExtends",
       [](PRX_HPTBUF b, PRX_HPTBUF) {
         const PRX_POINT p{-1, 5, 1, 0};
         PrxPtBufAddPt(b, &p, nullptr, nullptr);
       },
       "-1,0,0 2,5,2"},
      {"InsertExtends",
       [](PRX_HPTBUF b, PRX_HPTBUF) {
         const PRX_POINT p{3, -4, 0, 0};
         PrxPtBufInsPt(b, 0, &p, nullptr);
       },
       "0,-4,0 3,2,2"},
      {"ReplaceRecomputes",
       [](PRX_HPTBUF b, PRX_HPTBUF) {
         const PRX_POINT p{1, 1, 1, 0};
         PrxPtBufSetPt(b, 1, &p, nullptr);
       },
       "0,0,0 1,1,1"},
      {"DeleteRecomputes", [](PRX_HPTBUF b, PRX_HPTBUF) { PrxPtBufDelPt(b, 1); }, "0,0,0 0,0,0"},
      {"AppendRecomputes", [](PRX_HPTBUF b, PRX_HPTBUF o) { PrxPtBufAppendTo(o, b, 0); }, "0,0,0 9,9,9"},
      {"RotateRecomputes",
       [](PRX_HPTBUF b, PRX_HPTBUF) {
         const PRX_XY centre{0, 0};
         PrxPtBufRotate(b, &centre, 3.141592653589793);
       },
       "-2,-2,0 0,0,2"},
      {"ClearResets", [](PRX_HPTBUF b, PRX_HPTBUF) { PrxPtBufClear(b); }, "0,0,0 0,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPtBuf buffer = MakeBuffer({{0, 0, 0, 0}, {2, 2, 2, 0}});
    const TPtBuf other = MakeBuffer({{9, 9, 9, 0}});
    EXPECT_EQ(BoundsOf(buffer.get()), "0,0,0 2,2,2");
    c.change(buffer.get(), other.get());
    EXPECT_EQ(BoundsOf(buffer.get()), c.bounds);
  }
}

TEST(PrxPtBufSort, KindsAreStableAndAnUnknownKindChangesNothing) {
  const std::vector<PRX_POINT> points = {{2, 1, 3, 0}, {1, 2, 3, 1}, {2, 0, 1, 2}, {1, 2, 2, 3}};
  struct Case {
    uint32_t kind;
    std::string order;
  };
  const Case cases[] = {{kPrxSortXAscending, "1,2,3 1,2,2 2,1,3 2,0,1"},
                        {kPrxSortXDescending, "2,1,3 2,0,1 1,2,3 1,2,2"},
                        {kPrxSortYAscending, "2,0,1 2,1,3 1,2,3 1,2,2"},
                        {kPrxSortYDescending, "1,2,3 1,2,2 2,1,3 2,0,1"},
                        {kPrxSortZAscending, "2,0,1 1,2,2 2,1,3 1,2,3"},
                        {kPrxSortZDescending, "2,1,3 1,2,3 1,2,2 2,0,1"},
                        {7, "2,1,3 1,2,3 2,0,1 1,2,2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const TPtBuf buffer = MakeBuffer(points);
    EXPECT_EQ(PrxPtBufSort(buffer.get(), c.kind), c.kind == 7 ? kPrxInvalidArg : kPrxOk);
    EXPECT_EQ(Points(buffer.get()), c.order);
  }
  const TPtBuf noCrossingData = MakeBuffer(points);
  EXPECT_EQ(PrxPtBufSort(noCrossingData.get(), kPrxSortRayCrossings), kPrxInvalidArg);
}

TEST(PrxPtBufSort, RayCrossingsPutOnRayEndsAfterCrossingsAtTheSameHeight) {
  const TPtBuf buffer = MakeBuffer({}, sizeof(PRX_CROSSDATA));
  struct Row {
    double y;
    uint32_t kind;
    double middle;
    uint32_t edge;
  };
  const Row rows[] = {
      {5, kPrxOnRay, 8, 0}, {5, kPrxOnRay, 6, 1}, {5, kPrxCrossing, 0, 2}, {1, kPrxOnRay, 9, 3}};
  for (const Row& r : rows) {
    const PRX_POINT p{0, r.y, 0, 0};
    const PRX_CROSSDATA data{nullptr, 0, r.edge, -1, r.kind, r.middle};
    PrxPtBufAddPt(buffer.get(), &p, &data, nullptr);
  }
  ASSERT_EQ(PrxPtBufSort(buffer.get(), kPrxSortRayCrossings), kPrxOk);
  std::vector<uint32_t> edges;
  for (uint32_t i = 0; i < 4; ++i) {
    PRX_CROSSDATA data{};
    PrxPtBufGetPt(buffer.get(), i, nullptr, &data);
    edges.push_back(data.edge);
  }
  EXPECT_EQ(edges, (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(PrxPtBufCustomSort, SeesWholeRecordsAndKeepsEqualOnesInOrder) {
  const TPtBuf buffer = MakeBuffer({}, sizeof(int32_t));
  const int32_t keys[] = {3, 1, 3, 2, 1};
  for (int32_t i = 0; i < 5; ++i) {
    const PRX_POINT point{keys[i] * 10.0, static_cast<double>(i), 0, 0}; // y: the insertion order
    PrxPtBufAddPt(buffer.get(), &point, &keys[i], nullptr);
  }
  auto byData = [](const PRX_POINT* a, const PRX_POINT* b, void*) {
    int32_t ka = 0, kb = 0;
    std::memcpy(&ka, a + 1, sizeof ka);
    std::memcpy(&kb, b + 1, sizeof kb);
    return ka - kb;
  };
  ASSERT_EQ(PrxPtBufCustomSort(buffer.get(), byData, nullptr), kPrxOk);
  EXPECT_EQ(Points(buffer.get()), "10,1,0 10,4,0 20,3,0 30,0,0 30,2,0");
  EXPECT_EQ(PrxPtBufCustomSort(buffer.get(), nullptr, nullptr), kPrxInvalidArg);
}

TEST(PrxPtBufAppendTo, CopiesPointsWithOrWithoutData) {
  const TPtBuf source = MakeBuffer({}, sizeof(uint32_t));
  const uint32_t tag = 42;
  const PRX_POINT p{1, 1, 1, 0};
  PrxPtBufAddPt(source.get(), &p, &tag, nullptr);
  const TPtBuf sameSize = MakeBuffer({{0, 0, 0, 0}}, sizeof(uint32_t));
  const TPtBuf otherSize = MakeBuffer({}, 0);
  EXPECT_EQ(PrxPtBufAppendTo(source.get(), sameSize.get(), 1), kPrxOk);
  uint32_t got = 0;
  PrxPtBufGetPt(sameSize.get(), 1, nullptr, &got);
  EXPECT_EQ(got, tag);
  EXPECT_EQ(PrxPtBufAppendTo(source.get(), otherSize.get(), 1), kPrxInvalidArg);
  EXPECT_EQ(PrxPtBufAppendTo(source.get(), otherSize.get(), 0), kPrxOk);
  EXPECT_EQ(Points(otherSize.get()), "1,1,1");
  EXPECT_EQ(PrxPtBufAppendTo(source.get(), source.get(), 0), kPrxInvalidArg);
}

TEST(PrxPtBufInvert, ReversesAndRotateTurnsAboutTheCentre) {
  const TPtBuf buffer = MakeBuffer({{1, 0, 5, 0}, {2, 0, 6, 0}, {3, 0, 7, 0}});
  EXPECT_EQ(PrxPtBufInvert(buffer.get()), kPrxOk);
  EXPECT_EQ(Points(buffer.get()), "3,0,7 2,0,6 1,0,5");
  const PRX_XY centre{1, 0};
  EXPECT_EQ(PrxPtBufRotate(buffer.get(), &centre, 3.141592653589793 / 2), kPrxOk);
  PRX_POINT p{};
  PrxPtBufGetPt(buffer.get(), 0, &p, nullptr);
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_EQ(p.z, 7);
  EXPECT_EQ(PrxPtBufRotate(buffer.get(), nullptr, 1.0), kPrxInvalidArg);
  EXPECT_EQ(PrxPtBufMaskFlags(buffer.get(), 0), kPrxOk);
}

TEST(PrxPtBufClone, CopiesPointsDataAndLink) {
  const TPtBuf buffer = MakeBuffer({{1, 2, 3, 4}}, 3);
  PrxPtBufSetLink(buffer.get(), 77);
  PRX_HPTBUF raw = nullptr;
  ASSERT_EQ(PrxPtBufClone(buffer.get(), &raw), kPrxOk);
  const TPtBuf clone(raw);
  EXPECT_EQ(Points(clone.get()), "1,2,3");
  PRX_LINK link = 0;
  EXPECT_EQ(PrxPtBufGetLink(clone.get(), &link), kPrxOk);
  EXPECT_EQ(link, 77u);
  uint32_t extra = 0;
  EXPECT_EQ(PrxPtBufGetExtraSz(clone.get(), &extra), kPrxOk);
  EXPECT_EQ(extra, 3u);
}

TEST(PrxPtBufAlloc, OutOfMemoryAnswersFourAndChangesNothing) {
  PRX_HPTBUF buffer = reinterpret_cast<PRX_HPTBUF>(&buffer);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(PrxPtBufAlloc(&buffer, 0, 32), kPrxOutOfMemory);
  EXPECT_EQ(buffer, nullptr);
  const TPtBuf made = MakeBuffer({{1, 1, 1, 0}});
  const PRX_POINT p{2, 2, 2, 0};
  uint32_t index = 0;
  // The buffer has room for 8: the ninth point needs a bigger block.
  for (int i = 0; i < 7; ++i) PrxPtBufAddPt(made.get(), &p, nullptr, nullptr);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(PrxPtBufAddPt(made.get(), &p, nullptr, &index), kPrxOutOfMemory);
  EXPECT_EQ(index, 0xFFFFFFFFu);
  uint32_t n = 0;
  PrxPtBufGetSize(made.get(), &n);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(PrxPtBufAlloc(nullptr, 0, 0), kPrxInvalidArg);
}

} // namespace
} // namespace Polyrex
