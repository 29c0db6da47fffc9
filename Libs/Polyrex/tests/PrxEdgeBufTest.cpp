#include "Polyrex/PrxEdgeBuf.h"

#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Polyrex {
namespace {

using testing::Describe;
using testing::MakeShape;
using testing::TEdgeBuf;
using testing::TPtBuf;
using testing::TSet;
using testing::TShape;

TEdgeBuf MakeEdges() {
  PRX_HEDGEBUF buffer = nullptr;
  EXPECT_EQ(PrxEdgeBufAlloc(&buffer, 0, 32), kPrxOk);
  return TEdgeBuf(buffer);
}

// Edge i runs from (i, 0) to (i + 1, 0) with value i and its own link.
TEdgeBuf MakeRun(uint32_t n) {
  TEdgeBuf buffer = MakeEdges();
  for (uint32_t i = 0; i < n; ++i) {
    PRX_EDGE e{nullptr, i, -1, {double(i), 0, 0}, {double(i + 1), 0, 0}, 0};
    EXPECT_EQ(PrxEdgeBufAddEdge(buffer.get(), &e, nullptr, nullptr), kPrxOk);
  }
  return buffer;
}

PRX_EDGE EdgeAt(PRX_HEDGEBUF buffer, uint32_t i) {
  PRX_EDGE e{};
  EXPECT_EQ(PrxEdgeBufGetEdge(buffer, i, &e, nullptr), kPrxOk);
  return e;
}

// "value:link" of every edge.
std::string Links(PRX_HEDGEBUF buffer) {
  uint32_t n = 0;
  PrxEdgeBufGetSize(buffer, &n);
  std::string text;
  for (uint32_t i = 0; i < n; ++i) {
    const PRX_EDGE e = EdgeAt(buffer, i);
    text += i ? " " : "";
    text += std::to_string(e.value) + ":" + std::to_string(e.link);
  }
  return text;
}

TEST(PrxEdgeBufAddEdge, ALinkOfMinusOneBecomesTheIndexAlsoInTheCallersRecord) {
  const TEdgeBuf buffer = MakeRun(2);
  PRX_EDGE e{nullptr, 7, -1, {}, {1, 1, 0}, 0};
  uint32_t index = 0;
  EXPECT_EQ(PrxEdgeBufAddEdge(buffer.get(), &e, nullptr, &index), kPrxOk);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(e.link, 2);
  PRX_EDGE other{nullptr, 8, 0, {}, {}, 0}; // links to edge 0
  EXPECT_EQ(PrxEdgeBufAddEdge(buffer.get(), &other, nullptr, nullptr), kPrxOk);
  EXPECT_EQ(Links(buffer.get()), "0:0 1:1 7:2 8:0");
}

TEST(PrxEdgeBufInsEdge, LinksFollowTheirEdges) {
  struct Case {
    const char* name;
    void (*change)(PRX_HEDGEBUF);
    std::string links;
  };
  const Case cases[] = {
      {"InsertAt1",
       [](PRX_HEDGEBUF b) {
         const PRX_EDGE e{nullptr, 9, -1, {}, {}, 0};
         PrxEdgeBufInsEdge(b, 1, &e, nullptr);
       },
       "0:0 9:1 1:2 2:3 3:4"},
      {"DeleteAt1", [](PRX_HEDGEBUF b) { PrxEdgeBufDelEdge(b, 1); }, "0:0 2:1 3:2"},
      {"DeleteRange1To2", [](PRX_HEDGEBUF b) { PrxEdgeBufDelRange(b, 1, 2); }, "0:0 3:1"},
      {"DeleteAll", [](PRX_HEDGEBUF b) { PrxEdgeBufDelRange(b, 0, 0xFFFFFFFFu); }, ""},
      {"DeleteNone", [](PRX_HEDGEBUF b) { PrxEdgeBufDelRange(b, 2, 0); }, "0:0 1:1 2:2 3:3"},
      {"SplitEdge1",
       [](PRX_HEDGEBUF b) {
         const PRX_POINT p{1.5, 0, 0, 0x40};
         PrxEdgeBufSplitEdge(b, 1, &p);
       },
       "0:0 1:1 1:2 2:3 3:4"},
      {"UpdateAddsFrom2", [](PRX_HEDGEBUF b) { PrxEdgeBufUpdate(b, 0, 2, 10); }, "0:0 1:1 2:12 3:13"},
      {"UpdateSubtractsFrom3", [](PRX_HEDGEBUF b) { PrxEdgeBufUpdate(b, 1, 3, 1); }, "0:0 1:1 2:2 3:2"},
      {"UpdateOtherModeNothing", [](PRX_HEDGEBUF b) { PrxEdgeBufUpdate(b, 2, 0, 1); }, "0:0 1:1 2:2 3:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TEdgeBuf buffer = MakeRun(4);
    c.change(buffer.get());
    EXPECT_EQ(Links(buffer.get()), c.links);
  }
  const TEdgeBuf buffer = MakeRun(4);
  EXPECT_EQ(PrxEdgeBufDelRange(buffer.get(), 3, 2), kPrxInvalidArg);
  EXPECT_EQ(PrxEdgeBufDelRange(buffer.get(), 0, 5), kPrxInvalidArg);
  EXPECT_EQ(PrxEdgeBufDelEdge(buffer.get(), 4), kPrxInvalidArg);
}

TEST(PrxEdgeBufSplitEdge, TheEdgeEndsWhereTheNewOneBegins) {
  const TEdgeBuf buffer = MakeRun(2);
  const PRX_POINT p{0.25, 0, 0, 0x3000000};
  ASSERT_EQ(PrxEdgeBufSplitEdge(buffer.get(), 0, &p), kPrxOk);
  const PRX_EDGE first = EdgeAt(buffer.get(), 0);
  const PRX_EDGE second = EdgeAt(buffer.get(), 1);
  EXPECT_EQ(first.end.x, 0.25);
  EXPECT_EQ(second.start.x, 0.25);
  EXPECT_EQ(second.end.x, 1.0);
  EXPECT_EQ(second.flags, 0x3000000u);
  EXPECT_EQ(first.flags, 0u);
  uint32_t found = 0;
  EXPECT_EQ(PrxEdgeBufFndByFlg(buffer.get(), 0, kPrxSplitPoint | kPrxSplitEven, &found), kPrxOk);
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(PrxEdgeBufFndByFlg(buffer.get(), 2, kPrxSplitPoint, &found), kPrxNotFound);
  EXPECT_EQ(PrxEdgeBufFndByFlg(buffer.get(), 3, kPrxSplitPoint, &found), kPrxInvalidArg);
  EXPECT_EQ(found, 0xFFFFFFFFu);
}

TEST(PrxEdgeBufSetEdge, KeepsTheStoredLink) {
  const TEdgeBuf buffer = MakeRun(2);
  const PRX_EDGE e{nullptr, 5, 0, {3, 3, 3}, {4, 4, 4}, 0};
  EXPECT_EQ(PrxEdgeBufSetEdge(buffer.get(), 1, &e, nullptr), kPrxOk);
  EXPECT_EQ(Links(buffer.get()), "0:0 5:1");
  PRX_XYZ lo{}, hi{};
  EXPECT_EQ(PrxEdgeBufGetBounds(buffer.get(), &lo, &hi), kPrxOk);
  EXPECT_EQ(hi.x, 4.0);
  EXPECT_EQ(PrxEdgeBufSetEdge(buffer.get(), 2, &e, nullptr), kPrxInvalidArg);
}

TEST(PrxEdgeBufSort, ByTheSmallerEndCoordinates) {
  struct Case {
    uint32_t kind;
    std::string values;
  };
  const Case cases[] = {{kPrxEdgeSortX, "0 1 2"},
                        {kPrxEdgeSortY, "2 1 0"},
                        {kPrxEdgeSortXY, "1 0 2"},
                        {kPrxEdgeSortYX, "2 1 0"},
                        {4, "0 1 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const TEdgeBuf buffer = MakeEdges();
    // Smaller x: 0, 0, 1; smaller y: 5, 3, 1.
    PRX_EDGE edges[] = {{nullptr, 0, -1, {0, 5, 0}, {3, 9, 0}, 0},
                        {nullptr, 1, -1, {2, 3, 0}, {0, 4, 0}, 0},
                        {nullptr, 2, -1, {1, 1, 0}, {4, 1, 0}, 0}};
    for (PRX_EDGE& e : edges) PrxEdgeBufAddEdge(buffer.get(), &e, nullptr, nullptr);
    EXPECT_EQ(PrxEdgeBufSort(buffer.get(), c.kind), c.kind == 4 ? kPrxInvalidArg : kPrxOk);
    std::string values;
    for (uint32_t i = 0; i < 3; ++i) {
      values += i ? " " : "";
      values += std::to_string(EdgeAt(buffer.get(), i).value);
    }
    EXPECT_EQ(values, c.values);
  }
}

TEST(PrxEdgeBufVRayInt, CrossingsAndEdgesOnTheRayInOrder) {
  const TEdgeBuf buffer = MakeEdges();
  PRX_EDGE edges[] = {{nullptr, 0, -1, {0, 10, 0}, {4, 10, 4}, 0}, // crossed at (2, 10), z 2
                      {nullptr, 1, -1, {2, 3, 0}, {2, 7, 0}, 0},   // on the ray
                      {nullptr, 2, -1, {1, 0, 0}, {3, 2, 0}, 0x8}, // crossed at (2, 1), but masked out
                      {nullptr, 3, -1, {5, 0, 0}, {6, 9, 0}, 0}};  // missed
  for (PRX_EDGE& e : edges) PrxEdgeBufAddEdge(buffer.get(), &e, nullptr, nullptr);
  PRX_HPTBUF raw = nullptr;
  ASSERT_EQ(PrxEdgeBufVRayInt(buffer.get(), 2.0, &raw, 0x8), kPrxOk);
  const TPtBuf crossings(raw);
  uint32_t n = 0;
  PrxPtBufGetSize(crossings.get(), &n);
  ASSERT_EQ(n, 3u);
  const double ys[] = {3, 7, 10};
  const uint32_t kinds[] = {kPrxOnRay, kPrxOnRay, kPrxCrossing};
  const uint32_t edgeOf[] = {1, 1, 0};
  for (uint32_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    PRX_POINT p{};
    PRX_CROSSDATA data{};
    ASSERT_EQ(PrxPtBufGetPt(crossings.get(), i, &p, &data), kPrxOk);
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(p.y, ys[i]);
    EXPECT_EQ(data.kind, kinds[i]);
    EXPECT_EQ(data.edge, edgeOf[i]);
    EXPECT_EQ(data.position, static_cast<int32_t>(i));
    if (data.kind == kPrxOnRay) {
      EXPECT_EQ(data.middleY, 5.0);
    } else {
      EXPECT_EQ(p.z, 2.0);
    }
  }
  ASSERT_EQ(PrxEdgeBufVRayInt(buffer.get(), 100.0, &raw, 0xFFFFFFFFu), kPrxOk); // right of every edge
  const TPtBuf none(raw);
  PrxPtBufGetSize(none.get(), &n);
  EXPECT_EQ(n, 0u);
}

TEST(PrxEdgeBufRange2Shp, DropsRepeatedPointsAndClosesWithoutRepeatingTheFirst) {
  const TShape square = MakeShape({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  const TEdgeBuf buffer = MakeEdges();
  ASSERT_EQ(PrxEdgeBufAddShape(buffer.get(), square.get(), 0), kPrxOk);
  const PRX_POINT cut{0.5, 0, 0, 0};
  PrxEdgeBufSplitEdge(buffer.get(), 0, &cut);
  struct Case {
    uint32_t start;
    uint32_t count;
    std::string shape;
  };
  const Case cases[] = {{0, 5, "open 0.0,0.0 0.5,0.0 1.0,0.0 1.0,1.0 0.0,1.0"},
                        {3, 3, "open 1.0,1.0 0.0,1.0 0.0,0.0 0.5,0.0"},
                        {4, 2, "open 0.0,1.0 0.0,0.0 0.5,0.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    PRX_HSHP raw = nullptr;
    ASSERT_EQ(PrxEdgeBufRange2Shp(buffer.get(), c.start, c.count, &raw), kPrxOk);
    const TShape piece(raw);
    EXPECT_EQ(Describe(piece.get(), 1), c.shape);
  }
  PRX_HSHP raw = nullptr;
  EXPECT_EQ(PrxEdgeBufRange2Shp(buffer.get(), 5, 1, &raw), kPrxInvalidArg);
  EXPECT_EQ(PrxEdgeBufRange2Shp(buffer.get(), 0, 6, &raw), kPrxInvalidArg);
  EXPECT_EQ(raw, nullptr);
}

TEST(PrxEdgeBufAddShape, OpenAndClosedOutlinesAndValuesFromTheSet) {
  const TShape one = MakeShape({{0, 0}}, true);
  const TEdgeBuf buffer = MakeEdges();
  EXPECT_EQ(PrxEdgeBufAddShape(buffer.get(), one.get(), 0), kPrxTooFewForEdges);
  PRX_HSHPSET raw = nullptr;
  ASSERT_EQ(PrxShpSetAlloc(&raw, 0, 8), kPrxOk);
  const TSet set(raw);
  PrxShpSetAddShape(set.get(), MakeShape({{0, 0}, {1, 0}, {1, 1}}, false).release(), nullptr, nullptr);
  PrxShpSetAddShape(set.get(), MakeShape({{5, 5}, {6, 5}, {6, 6}}, true).release(), nullptr, nullptr);
  ASSERT_EQ(PrxEdgeBufAddShapes(buffer.get(), set.get(), 10), kPrxOk);
  EXPECT_EQ(Links(buffer.get()), "10:0 10:1 11:2 11:3 11:4");
  const PRX_EDGE closing = EdgeAt(buffer.get(), 4);
  EXPECT_EQ(closing.start.x, 6.0);
  EXPECT_EQ(closing.end.x, 5.0);
  EXPECT_EQ(closing.end.y, 5.0);
}

TEST(PrxEdgeBufClone, CopiesEdgesLinkAndCachedBounds) {
  const TEdgeBuf buffer = MakeRun(3);
  PrxPtBufSetLink(buffer.get(), 4);
  PRX_XYZ lo{}, hi{};
  PrxEdgeBufGetBounds(buffer.get(), &lo, &hi);
  PRX_HEDGEBUF raw = nullptr;
  ASSERT_EQ(PrxEdgeBufClone(buffer.get(), &raw), kPrxOk);
  const TEdgeBuf clone(raw);
  EXPECT_EQ(Links(clone.get()), Links(buffer.get()));
  PRX_LINK link = 0;
  EXPECT_EQ(PrxPtBufGetLink(clone.get(), &link), kPrxOk);
  EXPECT_EQ(link, 4u);
  EXPECT_EQ(PrxEdgeBufGetBounds(clone.get(), &lo, &hi), kPrxOk);
  EXPECT_EQ(hi.x, 3.0);
  EXPECT_EQ(PrxEdgeBufMaskFlags(clone.get(), 0), kPrxOk);
  EXPECT_EQ(PrxEdgeBufClear(clone.get()), kPrxOk);
  uint32_t n = 9;
  EXPECT_EQ(PrxEdgeBufGetSize(clone.get(), &n), kPrxOk);
  EXPECT_EQ(n, 0u);
}

} // namespace
} // namespace Polyrex
