// The boolean operation and the DXF dumps; the files are read back by ezdxf (python3-ezdxf, an
// independent reader) through dxf_summary.py.
#include "Polyrex/PrxBoolOp.h"

#include "Fundal/testing/NewFailure.h"
#include "Fundal/testing/ShellWord.h"
#include "GeosPolygon.h"
#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <numbers>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace Polyrex {
namespace {

using testing::Describe;
using testing::MakeShape;
using testing::TEdgeBuf;
using testing::TSet;

// What ezdxf reads from the file, one entity per line.
std::string Summary(const std::string& path) {
  const std::filesystem::path script =
      std::filesystem::path(ORTIVEX_TEST_DATA).parent_path() / "dxf_summary.py";
  const std::string command = "/usr/bin/python3 " + Fundal::Testing::ShellWord(script.string()) + " " +
                              Fundal::Testing::ShellWord(path);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run " + command;
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) text += buf;
  const int status = pclose(pipe);
  return status == 0 ? text : text + "(ezdxf found errors)";
}

class TTempDir {
public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "polyrexXXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~TTempDir() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }
  std::string File(const char* name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// The outline goes to "EDGEBUF.DXF" in the system's temporary folder; tests running side by side each
// get a folder of their own through TMPDIR, which names that folder.
class TOwnTempFolder {
public:
  TOwnTempFolder() {
    const char* old = std::getenv("TMPDIR");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("TMPDIR", dir_.Path().c_str(), 1);
  }
  ~TOwnTempFolder() {
    if (hadOld_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  std::string Outline() const { return dir_.File("EDGEBUF.DXF"); }

private:
  TTempDir dir_;
  bool hadOld_ = false;
  std::string old_;
};

TSet SetOf(const std::vector<std::vector<PRX_XY>>& shapes, bool closed = true) {
  PRX_HSHPSET set = nullptr;
  EXPECT_EQ(PrxShpSetAlloc(&set, 0, 8), kPrxOk);
  for (const auto& points : shapes)
    PrxShpSetAddShape(set, MakeShape(points, closed).release(), nullptr, nullptr);
  return TSet(set);
}

const std::vector<PRX_XY> kLeft = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<PRX_XY> kRight = {{2, 0}, {3, 0}, {3, 1}, {2, 1}};

TEST(PrxShpSetBoolOp, ASetOfOneShapeIsClonedForEveryKind) {
  const TSet one = SetOf({kLeft});
  for (uint32_t kind = 0; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    PRX_HSHPSET raw = nullptr;
    ASSERT_EQ(PrxShpSetBoolOp(one.get(), kind, &raw), kPrxOk);
    const TSet result(raw);
    EXPECT_NE(result.get(), one.get());
    EXPECT_EQ(Describe(result.get()), Describe(one.get()));
  }
  PRX_HSHPSET raw = reinterpret_cast<PRX_HSHPSET>(&raw);
  EXPECT_EQ(PrxShpSetBoolOp(one.get(), 6, &raw), kPrxInvalidArg);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(PrxShpSetBoolOp(nullptr, 0, &raw), kPrxInvalidArg);
}

TEST(PrxShpSetBoolOp, KindsZeroToFourOnSeveralShapesAreNotAvailable) {
  const TSet two = SetOf({kLeft, kRight});
  for (uint32_t kind = 0; kind <= 4; ++kind) {
    PRX_HSHPSET raw = reinterpret_cast<PRX_HSHPSET>(&raw);
    EXPECT_EQ(PrxShpSetBoolOp(two.get(), kind, &raw), kPrxNotImplemented);
    EXPECT_EQ(raw, nullptr);
  }
}

TEST(PrxShpSetBoolOp, TheOutlineOfTwoApartSquaresIsAllTheirEdges) {
  const TSet two = SetOf({kLeft, kRight});
  const TOwnTempFolder temp;
  const std::string file = temp.Outline();
  PRX_HSHPSET raw = reinterpret_cast<PRX_HSHPSET>(&raw);
  ASSERT_EQ(PrxShpSetBoolOp(two.get(), 5, &raw), kPrxOk);
  EXPECT_EQ(raw, nullptr);
  // Sorted by the smaller x, then the smaller y of the ends; each square's edges in its index as colour.
  EXPECT_EQ(Summary(file),
            "LINE 0 0 0.000,0.000,0.000 1.000,0.000,0.000\n"
            "LINE 0 0 0.000,1.000,0.000 0.000,0.000,0.000\n"
            "LINE 0 0 1.000,1.000,0.000 0.000,1.000,0.000\n"
            "LINE 0 0 1.000,0.000,0.000 1.000,1.000,0.000\n"
            "LINE 0 1 2.000,0.000,0.000 3.000,0.000,0.000\n"
            "LINE 0 1 2.000,1.000,0.000 2.000,0.000,0.000\n"
            "LINE 0 1 3.000,1.000,0.000 2.000,1.000,0.000\n"
            "LINE 0 1 3.000,0.000,0.000 3.000,1.000,0.000\n");
}

TEST(PrxShpSetBoolOp, OverlappingSquaresKeepOnlyTheOutlineOfTheirUnion) {
  // Two squares overlapping in [1, 2] x [0, 2]: the edges inside the other square are not written, the
  // crossing edges are cut where they meet.
  const TSet two = SetOf({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}});
  const TOwnTempFolder temp;
  const std::string file = temp.Outline();
  PRX_HSHPSET raw = nullptr;
  ASSERT_EQ(PrxShpSetBoolOp(two.get(), 5, &raw), kPrxOk);
  const std::string summary = Summary(file);
  double length = 0;
  int lines = 0;
  for (std::size_t at = summary.find("LINE"); at != std::string::npos; at = summary.find("LINE", at + 1)) {
    double x1, y1, z1, x2, y2, z2;
    int color;
    std::sscanf(summary.c_str() + at, "LINE 0 %d %lf,%lf,%lf %lf,%lf,%lf", &color, &x1, &y1, &z1, &x2, &y2,
                &z2);
    // No written edge runs inside the other square.
    const double mx = (x1 + x2) / 2;
    const double my = (y1 + y2) / 2;
    EXPECT_FALSE(mx > 1 && mx < 2 && my > 1 && my < 2) << summary;
    length += std::hypot(x2 - x1, y2 - y1);
    ++lines;
  }
  EXPECT_NEAR(length, 12.0, 1e-9) << summary; // the perimeter of the union
  EXPECT_GE(lines, 8);
}

// The length of the boundary of the union of the rings, by GEOS.
double UnionBoundaryLength(const std::vector<std::vector<PRX_XY>>& rings) {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::vector<GEOSGeometry*> polygons;
  for (const auto& ring : rings) polygons.push_back(testing::GeosPolygon(ctx, ring));
  GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polygons.data(),
                                                  static_cast<unsigned>(polygons.size()));
  GEOSGeometry* merged = GEOSUnaryUnion_r(ctx, all);
  GEOSGeometry* boundary = GEOSBoundary_r(ctx, merged);
  double length = 0;
  GEOSLength_r(ctx, boundary, &length);
  for (GEOSGeometry* g : {all, merged, boundary}) GEOSGeom_destroy_r(ctx, g);
  GEOS_finish_r(ctx);
  return length;
}

// The summed length of the LINEs of a summary.
double LinesLength(const std::string& summary) {
  double length = 0;
  for (std::size_t at = summary.find("LINE"); at != std::string::npos; at = summary.find("LINE", at + 1)) {
    double x1, y1, z1, x2, y2, z2;
    int color;
    if (std::sscanf(summary.c_str() + at, "LINE 0 %d %lf,%lf,%lf %lf,%lf,%lf", &color, &x1, &y1, &z1, &x2,
                    &y2, &z2) == 7) {
      length += std::hypot(x2 - x1, y2 - y1);
    }
  }
  return length;
}

TEST(PrxShpSetBoolOp, TheOutlineOfOverlappingStarsIsTheBoundaryOfTheirUnionByGEOS) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> radius(20, 40);
  std::uniform_real_distribution<double> shift(-30, 30);
  const TOwnTempFolder temp;
  const std::string file = temp.Outline();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<PRX_XY>> rings;
    for (int s = 0; s < 3; ++s) {
      const PRX_XY centre{shift(rng), shift(rng)};
      std::vector<PRX_XY> ring;
      for (int i = 0; i < 40; ++i) {
        const double a = (i + 0.37 * s) * 2 * std::numbers::pi / 40;
        const double r = radius(rng);
        ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
      }
      rings.push_back(ring);
    }
    const TSet set = SetOf(rings);
    PRX_HSHPSET none = nullptr;
    ASSERT_EQ(PrxShpSetBoolOp(set.get(), 5, &none), kPrxOk);
    const double expected = UnionBoundaryLength(rings);
    // The file keeps three decimals: each line end may be off by 5e-4.
    EXPECT_NEAR(LinesLength(Summary(file)), expected, 1e-4 * expected);
  }
}

TEST(PrxShpSetBoolOp, NoExceptionLeavesTheOutlineWhenMemoryRunsOut) {
  const TOwnTempFolder temp;
  const TSet two = SetOf({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}});
  Fundal::Testing::ForEveryNewFailure(
      [&] {
        PRX_HSHPSET none = nullptr;
        return PrxShpSetBoolOp(two.get(), 5, &none);
      },
      // The outline goes on past a step that fails (it is a dump for inspection), and the DXF writer
      // reports memory it lacks as a file it could not write.
      [](int32_t code, uint32_t) {
        EXPECT_TRUE(code == kPrxOk || code == kPrxOutOfMemory || code == kPrxCannotCreateFile) << code;
      });
}

TEST(PrxShpSetDXFOut, OnePolylinePerShapeColouredByIndex) {
  const TSet three = SetOf({kLeft, kRight, {{5, 5}, {6, 5}, {6, 6}}});
  PRX_HSHP last = nullptr;
  PrxShpSetGetShape(three.get(), 2, &last, nullptr);
  PrxShpModifyFlags(last, kPrxShapeClosed, 0);
  const PRX_POINT raised{7, 7, 2.5, 0};
  PrxShpAddVtx(last, &raised, nullptr, nullptr);
  TTempDir dir;
  ASSERT_EQ(PrxShpSetDXFOut(three.get(), dir.File("set.dxf").c_str()), kPrxOk);
  EXPECT_EQ(Summary(dir.File("set.dxf")),
            "POLYLINE 0 0 closed 3d 0.000,0.000,0.000 1.000,0.000,0.000 1.000,1.000,0.000 0.000,1.000,0.000\n"
            "POLYLINE 0 1 closed 3d 2.000,0.000,0.000 3.000,0.000,0.000 3.000,1.000,0.000 2.000,1.000,0.000\n"
            "POLYLINE 0 2 open 3d 5.000,5.000,0.000 6.000,5.000,0.000 6.000,6.000,0.000 7.000,7.000,2.500\n");
  PRX_HSHP first = nullptr;
  PrxShpSetGetShape(three.get(), 0, &first, nullptr);
  ASSERT_EQ(PrxShpDXFOut(first, dir.File("shape.dxf").c_str()), kPrxOk);
  EXPECT_EQ(
      Summary(dir.File("shape.dxf")),
      "POLYLINE 0 7 closed 3d 0.000,0.000,0.000 1.000,0.000,0.000 1.000,1.000,0.000 0.000,1.000,0.000\n");
}

TEST(PrxEdgeBufDXFOut, OnlyEdgesWithTheMaskBits) {
  PRX_HEDGEBUF raw = nullptr;
  ASSERT_EQ(PrxEdgeBufAlloc(&raw, 0, 32), kPrxOk);
  const TEdgeBuf edges(raw);
  PRX_EDGE a{nullptr, 3, -1, {0, 0, 1}, {1, 0, 1}, 0x1};
  PRX_EDGE b{nullptr, 4, -1, {1, 0, 0}, {1, 1, 0}, 0x0};
  PrxEdgeBufAddEdge(edges.get(), &a, nullptr, nullptr);
  PrxEdgeBufAddEdge(edges.get(), &b, nullptr, nullptr);
  TTempDir dir;
  ASSERT_EQ(PrxEdgeBufDXFOut(edges.get(), dir.File("edges.dxf").c_str(), 0x1), kPrxOk);
  EXPECT_EQ(Summary(dir.File("edges.dxf")), "LINE 0 3 0.000,0.000,1.000 1.000,0.000,1.000\n");
  EXPECT_EQ(PrxEdgeBufDXFOut(edges.get(), "/nonexistent/folder/e.dxf", 0), kPrxCannotCreateFile);
  EXPECT_EQ(PrxEdgeBufDXFOut(nullptr, dir.File("x.dxf").c_str(), 0), kPrxInvalidArg);
  EXPECT_EQ(PrxShpDXFOut(nullptr, dir.File("x.dxf").c_str()), kPrxInvalidArg);
}

} // namespace
} // namespace Polyrex
