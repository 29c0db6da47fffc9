#include "Trigal/TrxBSPTree.h"

#include <gtest/gtest.h>

#include <algorithm>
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

struct Walk {
  const TBSPTree& tree;
  VectorSource& source;
  std::vector<std::vector<std::pair<double, double>>> parts; // per segment, its [T0, T1] parts

  Fundal::T_POINT2D At(const TBSPTreeNode& n, double t) {
    TBSPTreeVertex a, b;
    tree.GetVertexPt(n.V1, &a);
    tree.GetVertexPt(n.V2, &b);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  }
  // Every part in a sub-tree lies on that sub-tree's side of each splitter above it.
  void Check(TBSPNodeHandle h, std::vector<std::pair<const TBSPTreeNode*, bool>>& path) {
    const TBSPTreeNode* n = tree.GetNode(h);
    if (n == nullptr) return;
    parts[n->V1 - VectorSource::kFirstId].push_back({n->T0, n->T1});
    for (auto [splitter, front] : path) {
      TBSPTreeVertex p1, p2;
      tree.GetVertexPt(splitter->V1, &p1);
      tree.GetVertexPt(splitter->V2, &p2);
      const double nx = p1.y - p2.y, ny = p2.x - p1.x;
      const double slack = 1e-5 + 1e-9 * (std::fabs(nx) + std::fabs(ny)) * 200;
      for (double t : {n->T0, n->T1, (n->T0 + n->T1) / 2}) {
        const Fundal::T_POINT2D q = At(*n, t);
        const double side = nx * (q.x - p1.x) + ny * (q.y - p1.y);
        if (front) EXPECT_GE(side, -slack);
        else EXPECT_LE(side, slack);
      }
    }
    path.push_back({n, false});
    Check(n->Back, path);
    path.back().second = true;
    Check(n->Front, path);
    path.pop_back();
  }
};

TEST(TBSPTreeCompile, RandomSegmentsLandOnTheRightSideOfEverySplitter) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-50, 50);
  for (int round = 0; round < 20; ++round) {
    std::vector<Fundal::T_POINT2D> points;
    std::vector<std::pair<int, int>> segments;
    for (int i = 0; i < 25; ++i) {
      points.push_back({double(coord(rng)), double(coord(rng))});
      points.push_back({double(coord(rng)), double(coord(rng))});
      if (points[2 * i].x != points[2 * i + 1].x || points[2 * i].y != points[2 * i + 1].y)
        segments.push_back({2 * i, 2 * i + 1});
    }
    VectorSource source(points, segments);
    TBSPTree tree(&source);
    ASSERT_TRUE(tree.Compile());
    Walk walk{tree, source, std::vector<std::vector<std::pair<double, double>>>(points.size())};
    std::vector<std::pair<const TBSPTreeNode*, bool>> path;
    walk.Check(tree.GetRoot(), path);
    for (auto [a, b] : segments) { // the parts of each segment cover it exactly once
      auto parts = walk.parts[a];
      std::sort(parts.begin(), parts.end());
      ASSERT_FALSE(parts.empty());
      EXPECT_EQ(parts.front().first, 0.0);
      EXPECT_EQ(parts.back().second, 1.0);
      for (size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i].first, parts[i - 1].second);
    }
  }
}

} // namespace
} // namespace Trigal
