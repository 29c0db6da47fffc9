// Ours against CGAL on the builder's two works, on the same seeded input, timing only the
// triangulations: the Delaunay TIN of 10^6 uniform random points (CGAL's Delaunay_triangulation_2 over
// the range with the input index as vertex info), and the constrained one of 10^5 and of 10^6 points
// with 1,000 non-crossing segments between them (CGAL's Constrained_Delaunay_triangulation_2 with exact
// predicates: the points as a range, then insert_constraint). Medians of 5 runs each; seconds (wall
// and this thread's CPU), triangles, the heap the triangulation holds, and ours/CGAL of each.
//
// Before timing, each of our results is checked by input index: CGAL's triangulation of the points
// plus our three enclosing points, without the triangles at those, must equal ours triangle for
// triangle; against CGAL's of the points alone ours must be a subset (the hull-side triangles that our
// enclosing points cut away are counted). Segments that cross each other, which CGAL splits at their
// crossings and our builder skips, are checked by validity (the TIN validator) and by the area, which
// must be that of CGAL's triangulation.
//
// Usage: CompareWithCgal [--check | --time]   --check: 10^4 points and 100 segments, and crossing
// segments over 2,000 points, the checks only; exit code 1 on a mismatch. --time: the timings only. The test build runs it as the CTest step
// TrimesaAgainstCgal (CGAL is the oracle of that test, and linked by nothing else).
#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/TComparison.h"
#include "Trimesa/ITINBuilderImp.h"
#include "Trimesa/ITINConstraintSetImp.h"
#include "Trimesa/ITINEdgeListImp.h"
#include "Trimesa/ITINPointsImp.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinValidator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = K::Point_2;
using IndexedVb = CGAL::Triangulation_vertex_base_with_info_2<uint32_t, K>;
using Delaunay = CGAL::Delaunay_triangulation_2<K, CGAL::Triangulation_data_structure_2<IndexedVb>>;
using Constrained = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;

using Triple = std::array<uint32_t, 3>;
using Triples = std::vector<Triple>;
using Segment = std::pair<uint32_t, uint32_t>;

constexpr int kRepetitions = 5;

Triple Sorted(uint32_t a, uint32_t b, uint32_t c) {
  Triple t{a, b, c};
  std::sort(t.begin(), t.end());
  return t;
}

// The heap in use, in bytes, blocks the allocator maps on their own included: what a triangulation
// holds, whatever the allocator reuses.
double HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd);
}

// -- Input --------------------------------------------------------------------------------------------

// Uniform in a square of 10 km: surveyed points, never closer than the kernel's 1e-5 (where a point
// counts as the vertex it lies on).
constexpr double kSide = 10000;

std::vector<Point> UniformPoints(uint32_t count) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> unit(0, kSide);
  std::vector<Point> points;
  points.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const double x = unit(random);
    points.emplace_back(x, unit(random));
  }
  return points;
}

// Short segments between points of neighbouring cells, with distinct ends, none touching another.
std::vector<Segment> NonCrossingSegments(const std::vector<Point>& points, uint32_t count) {
  const auto side = static_cast<uint32_t>(std::sqrt(points.size() / 4.0)) + 1;
  std::vector<std::vector<uint32_t>> cells(size_t{side} * side);
  const auto cellOf = [&](const Point& p) {
    const auto c = [&](double v) { return std::min(side - 1, static_cast<uint32_t>(v / kSide * side)); };
    return size_t{c(p.y())} * side + c(p.x());
  };
  for (uint32_t i = 0; i < points.size(); ++i) cells[cellOf(points[i])].push_back(i);
  std::mt19937_64 random(7);
  std::vector<Segment> segments;
  std::vector<K::Segment_2> drawn;
  std::vector<bool> used(points.size(), false);
  while (segments.size() < count) {
    const auto a = static_cast<uint32_t>(random() % points.size());
    const std::vector<uint32_t>& near = cells[cellOf(points[a])];
    const uint32_t b = near[random() % near.size()];
    if (a == b || used[a] || used[b]) continue;
    const K::Segment_2 s(points[a], points[b]);
    if (std::any_of(drawn.begin(), drawn.end(),
                    [&](const K::Segment_2& d) { return CGAL::do_intersect(s, d); }))
      continue;
    used[a] = used[b] = true;
    drawn.push_back(s);
    segments.emplace_back(a, b);
  }
  return segments;
}

// Segments between random pairs of points: many cross.
std::vector<Segment> RandomSegments(uint32_t pointCount, uint32_t count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Segment> segments;
  while (segments.size() < count) {
    const auto a = static_cast<uint32_t>(random() % pointCount), b = static_cast<uint32_t>(random() % pointCount);
    if (a != b) segments.emplace_back(a, b);
  }
  return segments;
}

// -- Ours ------------------------------------------------------------------------------------------------

struct Ours {
  Trimesa::ITINPointsImp* points = nullptr;
  Trimesa::ITINEdgeListImp* edges = nullptr;
  Trimesa::ITINTrgListImp* trgs = nullptr;
  Trimesa::ITINConstraintSetImp* constraints = nullptr;
  std::vector<void*> handles;

  // `frame`: the last four input points are the corners of an outer boundary, forced first.
  Ours(const std::vector<Point>& input, const std::vector<Segment>& segments, bool frame = false)
      : points(new Trimesa::ITINPointsImp()),
        edges(new Trimesa::ITINEdgeListImp()),
        trgs(new Trimesa::ITINTrgListImp()) {
    edges->SetPoints(points);
    trgs->SetPoints(points);
    trgs->SetEdges(edges);
    for (const Point& p : input) {
      Trimesa::TTINPointData record{};
      record.size = sizeof record;
      record.x = p.x();
      record.y = p.y();
      void* h = nullptr;
      points->AddPoint(&record, &h);
      handles.push_back(h);
    }
    if (segments.empty() && !frame) return;
    constraints = new Trimesa::ITINConstraintSetImp();
    if (frame) Constrain(std::vector<void*>(handles.end() - 4, handles.end()), Trimesa::kTINConstraintOuter);
    for (const Segment& s : segments) Constrain({handles[s.first], handles[s.second]}, Trimesa::kTINConstraintBreakline);
  }
  void Constrain(const std::vector<void*>& pts, uint32_t kind) {
    auto* line = new Contara::IPtrListImp();
    for (void* p : pts) line->Append(p, nullptr);
    Trimesa::TTINConstraintData c{};
    c.size = sizeof c;
    c.points = line;
    c.kind = Trimesa::kTINConstraintActive | (kind << 24);
    constraints->AddConstraint(&c, nullptr);
    line->Release();
  }
  ~Ours() {
    Fundal::StdClassFree(constraints);
    Fundal::StdClassFree(trgs);
    Fundal::StdClassFree(edges);
    Fundal::StdClassFree(points);
  }
  Ours(const Ours&) = delete;
  Ours& operator=(const Ours&) = delete;

  int32_t Build() {
    Trimesa::SeedTINRandom(1);
    trgs->AddRef();  // the builder takes over a reference
    Trimesa::ITINBuilderImp* builder = new Trimesa::ITINBuilderImp(trgs);
    const int32_t result = builder->Execute(constraints, nullptr);
    Fundal::StdClassFree(builder);
    return result;
  }
  uint32_t Triangles() const {
    uint32_t n = 0;
    trgs->GetCount(&n);
    return n;
  }
  Triples ByIndex() const {
    std::unordered_map<void*, uint32_t> index;
    for (uint32_t i = 0; i < handles.size(); ++i) index.emplace(handles[i], i);
    Triples out;
    for (void* h = trgs->Store().First(); h != nullptr; h = trgs->Store().Next(h)) {
      const Trimesa::TTINCoreTrgData& t = *trgs->Core(h);
      out.push_back(Sorted(index.at(t.pts[0]), index.at(t.pts[1]), index.at(t.pts[2])));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Our enclosing triangle's corners for these points.
  std::array<Point, 3> EnclosingCorners() const {
    Fundal::T_POINT3D lo, hi;
    points->CalcBoundingBox(&lo, &hi);
    Fundal::T_POINT2D c[3];
    Trimesa::ITINBuilderImp::EnclosingCorners(lo, hi, Trimesa::ITINBuilderImp::kEnclosingFactor, c);
    return {Point(c[0].x, c[0].y), Point(c[1].x, c[1].y), Point(c[2].x, c[2].y)};
  }
};

// -- CGAL ------------------------------------------------------------------------------------------------

// Faces by input index (points past the input are the enclosing corners: faces at them are left out).
template <class Triangulation, class IndexOf>
Triples FacesByIndex(const Triangulation& t, uint32_t inputCount, IndexOf indexOf) {
  Triples out;
  for (auto f = t.finite_faces_begin(); f != t.finite_faces_end(); ++f) {
    const uint32_t a = indexOf(f->vertex(0)), b = indexOf(f->vertex(1)), c = indexOf(f->vertex(2));
    if (a < inputCount && b < inputCount && c < inputCount) out.push_back(Sorted(a, b, c));
  }
  std::sort(out.begin(), out.end());
  return out;
}

Triples DelaunayByIndex(const std::vector<Point>& input, const std::array<Point, 3>* corners) {
  std::vector<std::pair<Point, uint32_t>> indexed;
  for (uint32_t i = 0; i < input.size(); ++i) indexed.emplace_back(input[i], i);
  if (corners != nullptr) {
    for (uint32_t k = 0; k < 3; ++k) indexed.emplace_back((*corners)[k], uint32_t(input.size()) + k);
  }
  Delaunay dt(indexed.begin(), indexed.end());
  return FacesByIndex(dt, uint32_t(input.size()), [](Delaunay::Vertex_handle v) { return v->info(); });
}

Triples ConstrainedByIndex(const std::vector<Point>& input, const std::vector<Segment>& segments,
                           const std::array<Point, 3>* corners) {
  std::vector<Point> all = input;
  if (corners != nullptr) all.insert(all.end(), corners->begin(), corners->end());
  std::unordered_map<std::string, uint32_t> index;
  const auto key = [](const Point& p) {
    const double xy[2] = {p.x(), p.y()};
    return std::string(reinterpret_cast<const char*>(xy), sizeof xy);
  };
  for (uint32_t i = 0; i < all.size(); ++i) index.emplace(key(all[i]), i);
  Constrained cdt;
  cdt.insert(all.begin(), all.end());
  for (const Segment& s : segments) cdt.insert_constraint(input[s.first], input[s.second]);
  return FacesByIndex(cdt, uint32_t(input.size()),
                      [&](Constrained::Vertex_handle v) { return index.at(key(v->point())); });
}

// -- Checks and timing
// ---------------------------------------------------------------------------------------

bool Check(const char* work, const std::vector<Point>& input, const std::vector<Segment>& segments) {
  Ours ours(input, segments);
  if (ours.Build() != Fundal::kOk) {
    std::printf("%-36s our build failed\n", work);
    return false;
  }
  const Triples mine = ours.ByIndex();
  const std::array<Point, 3> corners = ours.EnclosingCorners();
  const Triples same =
      segments.empty() ? DelaunayByIndex(input, &corners) : ConstrainedByIndex(input, segments, &corners);
  const Triples alone =
      segments.empty() ? DelaunayByIndex(input, nullptr) : ConstrainedByIndex(input, segments, nullptr);
  const bool equal = mine == same;
  const bool subset = std::includes(alone.begin(), alone.end(), mine.begin(), mine.end());
  std::printf(
      "%-36s %zu triangles: %s CGAL's with our enclosing points; %s CGAL's of the data alone (%zu "
      "hull-side triangles fewer)\n",
      work, mine.size(), equal ? "equal to" : "DIFFERENT FROM", subset ? "a subset of" : "NOT a subset of",
      alone.size() - std::min(alone.size(), mine.size()));
  std::fflush(stdout);
  return equal && subset;
}

// Crossing segments inside a square outer boundary (the last four points): CGAL splits them where they
// cross, ours skips those that cross an earlier one; both must cover the square, and ours must be a
// valid TIN.
bool CheckCrossing(const char* work, const std::vector<Point>& input, const std::vector<Segment>& segments) {
  Ours ours(input, segments, /*frame=*/true);
  if (ours.Build() != Fundal::kOk) {
    std::printf("%-36s our build failed\n", work);
    return false;
  }
  const ::testing::AssertionResult valid = Trimesa::testing::ValidateTin(ours.trgs);
  double mine = 0;
  for (void* h = ours.trgs->Store().First(); h != nullptr; h = ours.trgs->Store().Next(h)) {
    const Trimesa::TTINCoreTrgData& t = *ours.trgs->Core(h);
    const Trimesa::TTINCorePointData* p[3] = {ours.points->Core(t.pts[0]), ours.points->Core(t.pts[1]),
                                             ours.points->Core(t.pts[2])};
    mine += ((p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[2]->x - p[0]->x) * (p[1]->y - p[0]->y)) / 2;
  }
  Constrained cdt;
  cdt.insert(input.begin(), input.end());
  for (size_t k = input.size() - 4; k < input.size(); ++k) {
    cdt.insert_constraint(input[k], input[k + 1 < input.size() ? k + 1 : input.size() - 4]);
  }
  for (const Segment& g : segments) cdt.insert_constraint(input[g.first], input[g.second]);
  double theirs = 0;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) theirs += CGAL::to_double(cdt.triangle(f).area());
  const bool sameArea = std::abs(mine - theirs) <= 1e-9 * theirs;
  std::printf("%-36s %u triangles: %s; area %.6f, CGAL's %.6f (%s)\n", work, ours.Triangles(),
              valid ? "a valid TIN" : valid.message(), mine, theirs, sameArea ? "equal" : "DIFFERENT");
  std::fflush(stdout);
  return bool(valid) && sameArea;
}

struct Run {
  double seconds;
  double cpuSeconds;  // of this thread: on a shared machine, without the time others held the core
  uint32_t triangles;
  double heapBytes;
};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Wall and thread CPU seconds of one call.
template <class Work>
std::pair<double, double> Timed(Work&& work) {
  const double cpu = ThreadSeconds();
  const double wall = OrtivexBench::Seconds(work);
  return {wall, ThreadSeconds() - cpu};
}

void Print(const char* work, const std::vector<Run>& ours, const std::vector<Run>& peer) {
  const auto median = [](const std::vector<Run>& runs, auto field) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(double(field(r)));
    return OrtivexBench::Median(v);
  };
  const auto seconds = [](const Run& r) { return r.seconds; };
  const auto cpu = [](const Run& r) { return r.cpuSeconds; };
  const auto memory = [](const Run& r) { return r.heapBytes / 1e6; };
  const double mine = median(ours, seconds), theirs = median(peer, seconds);
  const double mineCpu = median(ours, cpu), theirsCpu = median(peer, cpu);
  std::printf(
      "%-36s ours %8.3f s (CPU %.3f) %9u triangles %6.0f MB heap   CGAL %8.3f s (CPU %.3f) %9u triangles %6.0f MB "
      "heap   ours/CGAL %.3f, CPU %.3f, heap %.2f (medians of %zu)\n",
      work, mine, mineCpu, ours.front().triangles, median(ours, memory), theirs, theirsCpu,
      peer.front().triangles, median(peer, memory), mine / theirs, mineCpu / theirsCpu,
      median(ours, memory) / median(peer, memory), ours.size());
  std::fflush(stdout);
}

void Time(const char* work, const std::vector<Point>& input, const std::vector<Segment>& segments) {
  std::vector<Run> ours, peer;
  for (int r = 0; r < kRepetitions; ++r) {
    {
      Ours tin(input, segments);
      const double before = HeapInUse();
      const auto [s, cpu] = Timed([&] { tin.Build(); });
      ours.push_back(Run{s, cpu, tin.Triangles(), HeapInUse() - before});
    }
    if (segments.empty()) {
      std::vector<std::pair<Point, uint32_t>> indexed;
      for (uint32_t i = 0; i < input.size(); ++i) indexed.emplace_back(input[i], i);
      const double before = HeapInUse();
      std::unique_ptr<Delaunay> dt;
      const auto [s, cpu] = Timed([&] { dt = std::make_unique<Delaunay>(indexed.begin(), indexed.end()); });
      peer.push_back(Run{s, cpu, uint32_t(dt->number_of_faces()), HeapInUse() - before});
    } else {
      const double before = HeapInUse();
      std::unique_ptr<Constrained> cdt;
      const auto [s, cpu] = Timed([&] {
        cdt = std::make_unique<Constrained>();
        cdt->insert(input.begin(), input.end());
        for (const Segment& g : segments) cdt->insert_constraint(input[g.first], input[g.second]);
      });
      peer.push_back(Run{s, cpu, uint32_t(cdt->number_of_faces()), HeapInUse() - before});
    }
  }
  Print(work, ours, peer);
}

} // namespace

int main(int argc, char** argv) {
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  const bool timeOnly = argc > 1 && std::strcmp(argv[1], "--time") == 0;
  const uint32_t delaunayPoints = check ? 10000 : 1000000;
  const uint32_t constrainedPoints = check ? 10000 : 100000;
  const uint32_t segmentCount = check ? 100 : 1000;
  const std::vector<Point> many = UniformPoints(delaunayPoints);
  const std::vector<Point> fewer(many.begin(), many.begin() + constrainedPoints);
  const std::vector<Segment> segments = NonCrossingSegments(fewer, segmentCount);
  char delaunay[64], constrained[64];
  std::snprintf(delaunay, sizeof delaunay, "Delaunay of %u points", delaunayPoints);
  std::snprintf(constrained, sizeof constrained, "Constrained, %u + %u segments", constrainedPoints,
                segmentCount);
  bool ok = timeOnly || Check(delaunay, many, {});
  ok = timeOnly || (Check(constrained, fewer, segments) && ok);
  for (uint64_t seed = 1; seed <= 3 && !timeOnly; ++seed) {
    std::vector<Point> input(many.begin(), many.begin() + 2000);
    input.insert(input.end(), {Point(0, 0), Point(kSide, 0), Point(kSide, kSide), Point(0, kSide)});
    char crossing[64];
    std::snprintf(crossing, sizeof crossing, "Crossing, 2000 + 200 segments, seed %u", unsigned(seed));
    ok = CheckCrossing(crossing, input, RandomSegments(2000, 200, seed)) && ok;
  }
  if (check) return ok ? 0 : 1;
  Time(delaunay, many, {});
  Time(constrained, fewer, segments);
  char constrainedAll[64];
  std::snprintf(constrainedAll, sizeof constrainedAll, "Constrained, %u + %u segments", delaunayPoints, segmentCount);
  Time(constrainedAll, many, NonCrossingSegments(many, segmentCount));
  return ok ? 0 : 1;
}
