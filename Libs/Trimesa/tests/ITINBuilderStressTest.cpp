// Breaklines that cross each other, at random and on a lattice where they run through vertices, inside
// a square outer boundary with a square hole: each built TIN is checked with exact predicates
// (ValidateTin: strictly counter-clockwise triangles, each directed side once, Euler's relation,
// Delaunay except across constraints), every segment the builder did not report as skipped is present
// as a chain of constraint edges, every constraint edge lies on a present segment (a skipped one leaves
// nothing), the area is the boundary's minus the hole's, and the stream reader reads the TIN back.
#include "Com/MemoryStream.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINBuilderImp.h"
#include "Trimesa/ITINConstraintSetImp.h"
#include "Trimesa/ITINLoaderImp.h"
#include "Trimesa/ITINSaverImp.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

using Segment = std::pair<uint32_t, uint32_t>;

struct StressInput {
  std::vector<Xyz> points;
  std::vector<Segment> segments;  // breaklines
  std::vector<uint32_t> outer, hole;  // corners (indices), forced before the breaklines
  double area;  // the outer boundary's minus the hole's
};

// A square of four corners, counter-clockwise from (x0, y0), as indices of new points.
std::vector<uint32_t> AddSquare(StressInput& in, double x0, double y0, double x1, double y1) {
  const auto first = static_cast<uint32_t>(in.points.size());
  in.points.insert(in.points.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  return {first, first + 1, first + 2, first + 3};
}

// `count` points uniform in [0, 1000)^2 and segments between random pairs of them, all from one
// generator: many segments cross. The outer boundary is the square [0, 1000]^2, the hole
// [400, 600]^2.
StressInput RandomCrossings(uint64_t seed, uint32_t count, uint32_t segments) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> coordinate(0, 1000);
  StressInput in;
  for (uint32_t i = 0; i < count; ++i) {
    const double y = coordinate(random);  // drawn first, as the report of the fault did
    in.points.push_back({coordinate(random), y});
  }
  while (in.segments.size() < segments) {
    const auto a = static_cast<uint32_t>(random() % count), b = static_cast<uint32_t>(random() % count);
    if (a != b) in.segments.emplace_back(a, b);
  }
  in.outer = AddSquare(in, 0, 0, 1000, 1000);
  in.hole = AddSquare(in, 400, 400, 600, 600);
  in.area = 1000.0 * 1000 - 200.0 * 200;
  return in;
}

// The points of a side x side integer lattice and segments between random pairs: most pass exactly
// through other lattice points, run along each other or cross at a vertex. The outer boundary joins
// the lattice's corners; the hole's corners lie off every lattice line, so that no breakline runs
// through the hole without crossing its outline (points on a hole's outline have tests of their own).
StressInput LatticeCrossings(uint64_t seed, uint32_t side, uint32_t segments) {
  StressInput in;
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) in.points.push_back({double(x), double(y)});
  }
  std::mt19937_64 random(seed);
  const uint32_t count = side * side;
  while (in.segments.size() < segments) {
    const auto a = static_cast<uint32_t>(random() % count), b = static_cast<uint32_t>(random() % count);
    if (a != b) in.segments.emplace_back(a, b);
  }
  const auto at = [&](uint32_t x, uint32_t y) { return y * side + x; };
  in.outer = {at(0, 0), at(side - 1, 0), at(side - 1, side - 1), at(0, side - 1)};
  in.hole = AddSquare(in, 9.53, 9.71, 20.41, 20.37);
  in.area = double(side - 1) * (side - 1) - (20.41 - 9.53) * (20.37 - 9.71);
  return in;
}

int Turn(const Xyz& a, const Xyz& b, const Xyz& c) {
  const T_POINT2D p{a.x, a.y}, q{b.x, b.y}, r{c.x, c.y};
  return Trigal::PtOrientationSign(&p, &q, &r);
}

// Whether p lies on the closed segment a-b.
bool OnSegment(const Xyz& a, const Xyz& b, const Xyz& p) {
  return Turn(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Whether the two segments share a point other than a common end.
bool Cross(const Xyz& a, const Xyz& b, const Xyz& c, const Xyz& d) {
  return Turn(a, b, c) * Turn(a, b, d) < 0 && Turn(c, d, a) * Turn(c, d, b) < 0;
}

// The built TIN's constraint edges by their end points.
struct ConstraintGraph {
  std::unordered_map<void*, std::vector<void*>> next;

  explicit ConstraintGraph(ITINEdgeListImp* edges) {
    for (void* e : HandlesOf(edges)) {
      const TTINCoreEdgeData& edge = *edges->Core(e);
      if ((edge.flags & kTINConstraintEdge) == 0) continue;
      next[edge.pts[0]].push_back(edge.pts[1]);
      next[edge.pts[1]].push_back(edge.pts[0]);
    }
  }
  // Whether constraint edges lead from a to b along the segment, each a step towards b.
  bool Chain(ITINPointsImp* points, void* a, void* b) const {
    const auto at = [&](void* p) { return Xyz{points->Core(p)->x, points->Core(p)->y}; };
    const Xyz from = at(a), to = at(b);
    const auto along = [&](const Xyz& p) { return (p.x - from.x) * (to.x - from.x) + (p.y - from.y) * (to.y - from.y); };
    void* cur = a;
    for (size_t steps = 0; cur != b && steps <= next.size(); ++steps) {
      const auto it = next.find(cur);
      if (it == next.end()) return false;
      void* step = nullptr;
      for (void* p : it->second) {
        if (Turn(from, to, at(p)) == 0 && along(at(p)) > along(at(cur)) && along(at(p)) <= along(to)) step = p;
      }
      if (step == nullptr) return false;
      cur = step;
    }
    return cur == b;
  }
};

// The number of triangles of the TIN written to a stream and read into fresh lists (0 when the reader
// refuses it).
uint32_t ReadBackTriangles(TinLists& tin) {
  Com::MemoryStream* stream = new Com::MemoryStream();
  Owned<ITINSaverImp> saver(new ITINSaverImp());
  Owned<ITINLoaderImp> loader(new ITINLoaderImp());
  TinLists copy = MakeTinLists();
  uint32_t triangles = 0;
  if (saver->Execute(tin.trgs.get(), stream) == kOk && stream->Seek(0, Com::STREAM_SEEK_SET, nullptr) == Com::S_OK &&
      loader->Execute(copy.trgs.get(), stream) == kOk)
    triangles = TriangleCount(copy.trgs.get());
  stream->Release();
  return triangles;
}

struct StressResult {
  uint32_t skipped = 0;
  uint32_t present = 0;
};

// Builds the TIN of the input with its boundary, its hole and each segment as a breakline and checks
// it; `exactSkips` (points in general position) also demands that exactly the segments are skipped
// that cross the boundary, the hole or an earlier accepted segment, or end strictly inside the hole.
StressResult BuildAndCheck(const StressInput& in, bool exactSkips) {
  TinLists tin = MakeTinLists();
  const std::vector<void*> handles = AddPoints(tin.points.get(), in.points);
  ITINConstraintSetImp constraints;
  const auto constrain = [&](const std::vector<uint32_t>& indices, uint32_t kind) {
    std::vector<void*> pts;
    for (uint32_t i : indices) pts.push_back(handles[i]);
    Owned<Contara::IPtrList> line = PtrListOf(pts);
    TTINConstraintData c{};
    c.size = sizeof c;
    c.points = line.get();
    c.kind = kTINConstraintActive | (kind << 24);
    constraints.AddConstraint(&c, nullptr);
  };
  if (!in.outer.empty()) constrain(in.outer, kTINConstraintOuter);
  // Inside an outer boundary a point is excluded only by two holes: the hole is given twice.
  for (int twice = 0; twice < 2 && !in.hole.empty(); ++twice) constrain(in.hole, kTINConstraintHole);
  for (const Segment& s : in.segments) constrain({s.first, s.second}, kTINConstraintBreakline);
  tin.trgs->AddRef();  // the builder takes over a reference
  Owned<ITINBuilderImp> builder(new ITINBuilderImp(tin.trgs.get()));
  uint32_t diag = 0;
  StressResult r;
  EXPECT_EQ(builder->Execute(&constraints, &diag), kOk);
  r.skipped = builder->SkippedSegments();
  EXPECT_EQ((diag & kTINBuildSegmentsSkipped) != 0, r.skipped != 0);
  EXPECT_TRUE(ValidateTin(tin.trgs.get()));
  if (!in.outer.empty()) {
    EXPECT_NEAR(TinArea(tin.trgs.get()), in.area, 1e-9 * in.area);
  }

  const ConstraintGraph graph(tin.edges.get());
  std::vector<Segment> accepted;
  for (const std::vector<uint32_t>* polygon : {&in.outer, &in.hole}) {
    for (size_t k = 0; k < polygon->size(); ++k) accepted.emplace_back((*polygon)[k], (*polygon)[(k + 1) % polygon->size()]);
  }
  const auto inHole = [&](uint32_t i) {
    if (in.hole.empty()) return false;
    const Xyz &p = in.points[i], &low = in.points[in.hole[0]], &high = in.points[in.hole[2]];
    return p.x > low.x && p.x < high.x && p.y > low.y && p.y < high.y;
  };

  uint32_t expectedSkips = 0;
  std::vector<Segment> kept = accepted;  // the boundary's, the hole's and the present breaklines
  for (const Segment& s : in.segments) {
    const bool present = graph.Chain(tin.points.get(), handles[s.first], handles[s.second]);
    r.present += present ? 1 : 0;
    if (present) kept.push_back(s);
    if (!exactSkips) continue;
    const bool crosses = inHole(s.first) || inHole(s.second) ||
                         std::any_of(accepted.begin(), accepted.end(), [&](const Segment& t) {
                           return Cross(in.points[s.first], in.points[s.second], in.points[t.first],
                                        in.points[t.second]);
                         });
    EXPECT_EQ(present, !crosses) << "segment " << s.first << " - " << s.second;
    if (crosses) ++expectedSkips;
    if (!crosses) accepted.push_back(s);
  }
  if (exactSkips) {
    EXPECT_EQ(r.skipped, expectedSkips);
  }
  // A segment is either skipped or wholly present.
  EXPECT_EQ(r.present + r.skipped, in.segments.size());
  // And a skipped one leaves nothing: every constraint edge lies on a segment that is present.
  const auto at = [&](void* p) { return Xyz{tin.points->Core(p)->x, tin.points->Core(p)->y}; };
  uint32_t stray = 0;
  for (void* e : HandlesOf(tin.edges.get())) {
    const TTINCoreEdgeData& edge = *tin.edges->Core(e);
    if ((edge.flags & kTINConstraintEdge) == 0) continue;
    const Xyz p = at(edge.pts[0]), q = at(edge.pts[1]);
    const bool onKept = std::any_of(kept.begin(), kept.end(), [&](const Segment& s) {
      return OnSegment(in.points[s.first], in.points[s.second], p) && OnSegment(in.points[s.first], in.points[s.second], q);
    });
    stray += onKept ? 0 : 1;
  }
  EXPECT_EQ(stray, 0u) << "constraint edges on no present segment";
  // The stream reader proves its triangles lie side by side: it reads the TIN back.
  EXPECT_EQ(ReadBackTriangles(tin), TriangleCount(tin.trgs.get()));
  return r;
}

// The first failure seen, without boundary and hole: 400 points, where the 59th segment (after 58 that
// gave a valid TIN) left one directed side to two triangles.
TEST(ITINBuilderStress, TheFiftyNinthCrossingSegmentKeepsTheTinValid) {
  StressInput in = RandomCrossings(37, 400, 59);
  in.points.resize(400);
  in.outer.clear();
  in.hole.clear();
  EXPECT_NEAR(in.points[345].x, 71.9556, 1e-4);
  EXPECT_NEAR(in.points[345].y, 108.9573, 1e-4);
  EXPECT_NEAR(in.points[105].x, 307.3856, 1e-4);
  BuildAndCheck(in, /*exactSkips=*/true);
}

TEST(ITINBuilderStress, RandomCrossingBreaklinesAreForcedOrSkippedInAValidTin) {
  struct Case {
    uint32_t seeds, points, segments;
  } cases[] = {{40, 400, 120}, {12, 400, 60}, {8, 2000, 200}};
  uint32_t sets = 0, skipped = 0;
  for (const Case& c : cases) {
    for (uint64_t seed = 1; seed <= c.seeds; ++seed, ++sets) {
      SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.segments) + " segments, seed " +
                   std::to_string(seed));
      skipped += BuildAndCheck(RandomCrossings(seed, c.points, c.segments), /*exactSkips=*/true).skipped;
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_EQ(sets, 60u);
  EXPECT_GT(skipped, 0u);  // the sets do cross
}

TEST(ITINBuilderStress, LatticeBreaklinesThroughVerticesKeepTheTinValid) {
  uint32_t skipped = 0, present = 0;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("30 x 30 lattice, 120 segments, seed " + std::to_string(seed));
    const StressResult r = BuildAndCheck(LatticeCrossings(seed, 30, 120), /*exactSkips=*/false);
    skipped += r.skipped;
    present += r.present;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(skipped, 0u);
  EXPECT_GT(present, 0u);
}

} // namespace
} // namespace Trimesa::testing
