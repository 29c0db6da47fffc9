#include "Trigal/TrxBSPTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Contara/IRecList.h"

namespace Trigal {
namespace {

// Vertices get identifiers 10, 11, ... in the order given; segments name them by position.
class VectorSource : public TBSPTreeDataSource {
public:
  VectorSource(std::vector<Fundal::T_POINT2D> points, std::vector<std::pair<int, int>> segments)
      : points_(std::move(points)), segments_(std::move(segments)) {}

  uint32_t GetVertexCount() override { return static_cast<uint32_t>(points_.size()); }
  int32_t GetVertexAt(uint32_t position, TBSPTreeVertex* out) override {
    *out = Vertex(position);
    return 0;
  }
  int32_t GetVertex(uint32_t id, TBSPTreeVertex* out) override {
    ++vertexLookups;
    *out = Vertex(id - kFirstId);
    return 0;
  }
  int32_t EnumVertices(TBSPVertexProc proc, void* user) override {
    for (uint32_t i = 0; i < points_.size(); ++i) {
      TBSPTreeVertex v = Vertex(i);
      proc(&v, 0, 0, user);
    }
    return 0;
  }
  int32_t EnumLines(TBSPLineProc proc, void* user) override {
    for (auto [a, b] : segments_) {
      TBSPTreeLine line{0, kFirstId + a, kFirstId + b, 0.0, 1.0};
      proc(&line, 0, 0, user);
    }
    return 0;
  }

  int vertexLookups = 0;
  static constexpr uint32_t kFirstId = 10;

private:
  TBSPTreeVertex Vertex(uint32_t i) const { return {kFirstId + i, points_[i].x, points_[i].y}; }
  std::vector<Fundal::T_POINT2D> points_;
  std::vector<std::pair<int, int>> segments_;
};

uint32_t NodeCount(const TBSPTree& tree) {
  uint32_t n = 0;
  tree.Nodes->GetCount(&n);
  return n;
}

TEST(TBSPTreeCompile, EmptySourcesGiveZeroBoxesAndNoNodes) {
  VectorSource none({}, {});
  TBSPTree tree(&none);
  EXPECT_TRUE(tree.Compile());
  EXPECT_EQ(tree.BBox.xMax, 0.0);
  EXPECT_EQ(tree.ClipBox.xMin, 0.0);
  EXPECT_EQ(NodeCount(tree), 0u);

  VectorSource pointsOnly({{0, 0}, {10, 0}, {0, 4}}, {});
  TBSPTree boxes(&pointsOnly);
  EXPECT_TRUE(boxes.Compile());
  EXPECT_EQ(NodeCount(boxes), 0u);
  EXPECT_EQ(boxes.BBox.xMin, 0.0);
  EXPECT_EQ(boxes.BBox.yMin, 0.0);
  EXPECT_EQ(boxes.BBox.xMax, 10.0);
  EXPECT_EQ(boxes.BBox.yMax, 4.0);
  EXPECT_DOUBLE_EQ(boxes.ClipBox.xMin, -0.5);
  EXPECT_DOUBLE_EQ(boxes.ClipBox.yMin, -0.2);
  EXPECT_DOUBLE_EQ(boxes.ClipBox.xMax, 10.5);
  EXPECT_DOUBLE_EQ(boxes.ClipBox.yMax, 4.2);

  const int before = pointsOnly.vertexLookups;
  TBSPTreeVertex corner;
  boxes.GetVertexPt(3, &corner);
  EXPECT_EQ(pointsOnly.vertexLookups, before); // corners never ask the source
  EXPECT_EQ(corner.Id, 3u);
  EXPECT_EQ(corner.x, 0.0);
  EXPECT_EQ(corner.y, 4.0);
}

TEST(TBSPTreeCompile, CrossedSegmentIsCutWithItsFirstPartOnItsFirstEndsSide) {
  // A vertical splitter at x = 1 and a horizontal segment (0,0)-(4,0): both cut each other once, so
  // the earlier one (the vertical) is the root and cuts the other at t = 0.25.
  VectorSource source({{1, -1}, {1, 1}, {0, 0}, {4, 0}}, {{0, 1}, {2, 3}});
  TBSPTree tree(&source);
  ASSERT_TRUE(tree.Compile());
  EXPECT_EQ(NodeCount(tree), 3u + 4u); // root, two fragments, four frame edges
  const TBSPTreeNode* root = tree.GetNode(tree.GetRoot());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->V1, VectorSource::kFirstId);
  const TBSPTreeNode* front = tree.GetNode(root->Front);
  const TBSPTreeNode* back = tree.GetNode(root->Back);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(front->T0, 0.0); // (0,0) lies left of the upward splitter: the front side
  EXPECT_EQ(front->T1, 0.25);
  EXPECT_EQ(back->T0, 0.25);
  EXPECT_EQ(back->T1, 1.0);
}

TEST(TBSPTreeCompile, BandAndParallelCasesChooseTheDocumentedSide) {
  // Splitter (0,0)->(10,0); normal points up (+y is front).
  struct Case {
    const char* name;
    Fundal::T_POINT2D a, b;
    bool front;
  };
  const Case cases[] = {
      {"ParallelOnTheLine", {12, 0}, {20, 0}, true},
      {"ParallelBelow", {0, -2}, {10, -2}, false},
      {"FirstEndOnLineSecondRight", {12, 0}, {13, -3}, false},
      {"FirstEndOnLineSecondLeft", {12, 0}, {13, 3}, true},
      {"TouchesAtItsEnd", {5, 0}, {5, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorSource source({{0, 0}, {10, 0}, c.a, c.b}, {{0, 1}, {2, 3}});
    TBSPTree tree(&source);
    ASSERT_TRUE(tree.Compile());
    const TBSPTreeNode* root = tree.GetNode(tree.GetRoot());
    ASSERT_EQ(root->V1, VectorSource::kFirstId); // no cuts either way: the earlier wins
    EXPECT_EQ(root->Front != nullptr, c.front);
    EXPECT_EQ(root->Back != nullptr, !c.front);
  }
}

TEST(TBSPTreeCompile, FrameEdgesChainIntoTheRootAndRecompilingStartsAfresh) {
  VectorSource source({{0, 0}, {3, 1}, {1, 3}, {2, -1}}, {{0, 1}, {2, 3}});
  TBSPTree tree(&source);
  ASSERT_TRUE(tree.Compile());
  const uint32_t count = NodeCount(tree);
  ASSERT_TRUE(tree.Compile());
  EXPECT_EQ(NodeCount(tree), count);
  Contara::IRecList::Node* last = nullptr;
  tree.Nodes->GetLast(&last);
  const TBSPTreeNode* right = tree.GetNode(last);
  EXPECT_EQ(right->Line, 4u);
  EXPECT_EQ(right->Back, tree.GetRoot());
}

// Walks a compiled tree and checks every part against every splitter above it.
struct Walk {
  const TBSPTree& tree;
  std::vector<std::vector<std::pair<double, double>>> parts; // per vertex V1, its [T0, T1] parts
  int wrongSide = 0;
  int empty = 0;

  Fundal::T_POINT2D At(const TBSPTreeNode& n, double t) const {
    TBSPTreeVertex a, b;
    tree.GetVertexPt(n.V1, &a);
    tree.GetVertexPt(n.V2, &b);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  }
  // Every part in a sub-tree lies on that sub-tree's side of each splitter above it (within the
  // band), and has a length.
  void Check(TBSPNodeHandle h, std::vector<std::pair<const TBSPTreeNode*, bool>>& path) {
    const TBSPTreeNode* n = tree.GetNode(h);
    if (n == nullptr) return;
    parts[n->V1 - VectorSource::kFirstId].push_back({n->T0, n->T1});
    const Fundal::T_POINT2D start = At(*n, n->T0), end = At(*n, n->T1);
    if (std::hypot(end.x - start.x, end.y - start.y) < 1e-7) ++empty;
    for (auto [splitter, front] : path) {
      TBSPTreeVertex p1, p2;
      tree.GetVertexPt(splitter->V1, &p1);
      tree.GetVertexPt(splitter->V2, &p2);
      const double nx = p1.y - p2.y, ny = p2.x - p1.x;
      const double slack = 1e-5 + 1e-9 * (std::fabs(nx) + std::fabs(ny)) * 200;
      for (double t : {n->T0, n->T1, (n->T0 + n->T1) / 2}) {
        const Fundal::T_POINT2D q = At(*n, t);
        const double side = nx * (q.x - p1.x) + ny * (q.y - p1.y);
        if (front ? side < -slack : side > slack) ++wrongSide;
      }
    }
    path.push_back({n, false});
    Check(n->Back, path);
    path.back().second = true;
    Check(n->Front, path);
    path.pop_back();
  }
};

// Compiles the segments and checks the sides of all parts, that no part is empty, and that the
// parts of each segment cover it exactly once.
void ExpectSoundTree(const std::vector<Fundal::T_POINT2D>& points,
                     const std::vector<std::pair<int, int>>& segments) {
  VectorSource source(points, segments);
  TBSPTree tree(&source);
  ASSERT_TRUE(tree.Compile());
  Walk walk{tree, std::vector<std::vector<std::pair<double, double>>>(points.size())};
  std::vector<std::pair<const TBSPTreeNode*, bool>> path;
  walk.Check(tree.GetRoot(), path);
  EXPECT_EQ(walk.wrongSide, 0);
  EXPECT_EQ(walk.empty, 0);
  for (auto [a, b] : segments) {
    auto parts = walk.parts[a];
    std::sort(parts.begin(), parts.end());
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.front().first, 0.0);
    EXPECT_EQ(parts.back().second, 1.0);
    for (size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i].first, parts[i - 1].second);
  }
}

// Segments given by their end points; the vertices are numbered in that order.
void ExpectSoundTree(const std::vector<std::pair<Fundal::T_POINT2D, Fundal::T_POINT2D>>& given) {
  std::vector<Fundal::T_POINT2D> points;
  std::vector<std::pair<int, int>> segments;
  for (const auto& [a, b] : given) {
    const int i = static_cast<int>(points.size());
    points.push_back(a);
    points.push_back(b);
    if (a.x != b.x || a.y != b.y) segments.push_back({i, i + 1});
  }
  ExpectSoundTree(points, segments);
}

TEST(TBSPTreeCompile, RandomSegmentsLandOnTheRightSideOfEverySplitter) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-50, 50);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<Fundal::T_POINT2D, Fundal::T_POINT2D>> given;
    for (int i = 0; i < 25; ++i)
      given.push_back({{double(coord(rng)), double(coord(rng))}, {double(coord(rng)), double(coord(rng))}});
    ExpectSoundTree(given);
  }
}

TEST(TBSPTreeCompile, PartCutWhereSplittersMeetGoesWholeToItsSide) {
  // (1,2)-(5,2) is first cut by the splitter (1,3)-(3,1) at (2,2), where the splitter through
  // (2,2)-(3,1) passes too. That second line used to cut the remainder a hair past its start, which
  // lay on the line: the side of that start decided, and the long rest, 2 units behind the line,
  // landed in front of it, next to a fragment of no length.
  ExpectSoundTree({{{1, 3}, {3, 1}}, {{0, 2}, {5, 3}}, {{4, 1}, {4, 4}},
                   {{2, 2}, {3, 1}}, {{4, 1}, {0, 6}}, {{1, 2}, {5, 2}}});
}

TEST(TBSPTreeCompile, CollinearAndConcurrentSplittersKeepEveryPartOnItsSide) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> small(0, 6);
  std::uniform_int_distribution<int> step(-2, 2);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<Fundal::T_POINT2D, Fundal::T_POINT2D>> given;
    const auto point = [&] { return Fundal::T_POINT2D{double(small(rng)), double(small(rng))}; };
    if (round % 3 == 0) {
      // On a small grid many lines meet at one point and many segments share a line.
      for (int i = 0; i < 6 + round % 5; ++i) given.push_back({point(), point()});
    } else if (round % 3 == 1) {
      // A fan: lines through one centre, cut by segments that pass through it as well.
      const Fundal::T_POINT2D c = point();
      for (int i = 0; i < 6; ++i) {
        const double dx = step(rng), dy = step(rng);
        given.push_back({{c.x - dx, c.y - dy}, {c.x + 2 * dx, c.y + 2 * dy}});
      }
      given.push_back({point(), point()});
    } else {
      // Pieces of two lines, end to end and overlapping, with crossing segments.
      for (int i = 0; i < 4; ++i) {
        const double a = small(rng), b = small(rng);
        given.push_back({{a, 2}, {b, 2}});
        given.push_back({{a, a}, {b, b}});
      }
      given.push_back({point(), point()});
    }
    ExpectSoundTree(given);
  }
}

} // namespace
} // namespace Trigal
