// Splits of integer polygons by lines through their vertices and along their edges, checked by
// shapely's split (python3-shapely, GEOS underneath) as an independent oracle: the same pieces, each
// a valid polygon. These are the degenerate splits: the regular ones are checked against GEOS's
// half-plane intersections.
#include "Polyrex/PrxSplit.h"

#include "Fundal/testing/ShellWord.h"
#include "Fundal/testing/SurveyGeometry.h"
#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace Polyrex {
namespace {

using testing::MakeShape;
using testing::TSet;
using testing::TShape;
using testing::Vertices;

using Ring = std::vector<PRX_XY>;

struct TSplitCase {
  std::string name;
  Ring polygon;
  PRX_XY a, b;
};

std::string Coordinates(const Ring& ring) {
  std::string out;
  char text[64];
  for (const PRX_XY& p : ring) {
    std::snprintf(text, sizeof text, " %.17g %.17g", p.x, p.y);
    out += text;
  }
  return out;
}

// Hand-made shapes whose edges and vertices lie on the lines x = 5 and y = 5, each also clockwise.
std::vector<Ring> NamedShapes() {
  const std::vector<Ring> counterClockwise = {
      // L
      {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}},
      // square
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      // notch to x = 5
      {{0, 0}, {10, 0}, {10, 4}, {5, 4}, {5, 6}, {10, 6}, {10, 10}, {0, 10}},
      // notch tip at (5, 5)
      {{0, 0}, {10, 0}, {10, 4}, {5, 5}, {10, 6}, {10, 10}, {0, 10}},
      // U, floor on y = 5
      {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 5}, {3, 5}, {3, 10}, {0, 10}},
      // comb on x = 5
      {{0, 0}, {5, 0}, {5, 2}, {8, 2}, {8, 0}, {10, 0}, {10, 8}, {5, 8}, {5, 10}, {0, 10}},
      // staircase
      {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {6, 4}, {6, 6}, {0, 6}},
  };
  std::vector<Ring> shapes;
  for (const Ring& ring : counterClockwise) {
    shapes.push_back(ring);
    shapes.emplace_back(ring.rbegin(), ring.rend());
  }
  return shapes;
}

// A polygon star-shaped about a point off the grid, from integer points of [0, 8]^2: simple, and rich in
// collinear edges and vertices on grid lines.
Ring RandomGridPolygon(std::mt19937& rng) {
  Ring ring;
  for (const Fundal::T_POINT2D& p : Fundal::Testing::GridStar(rng)) ring.push_back({p.x, p.y});
  return ring;
}

// Lines along every edge, through every vertex in three directions, and the grid lines in between.
std::vector<std::pair<PRX_XY, PRX_XY>> LinesFor(const Ring& ring) {
  std::vector<std::pair<PRX_XY, PRX_XY>> lines;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const PRX_XY& p = ring[i];
    lines.push_back({p, ring[(i + 1) % ring.size()]});
    lines.push_back({p, {p.x + 1, p.y + 1}});
    lines.push_back({p, {p.x + 2, p.y - 1}});
  }
  for (int k = 1; k < 10; k += 2) {
    lines.push_back({{static_cast<double>(k), 0}, {static_cast<double>(k), 1}});
    lines.push_back({{0, static_cast<double>(k)}, {-1, static_cast<double>(k)}});
  }
  return lines;
}

// Splits every case and writes it with our pieces in the form the oracle reads.
void WriteCases(const std::vector<TSplitCase>& cases, std::ostream& out) {
  for (const TSplitCase& c : cases) {
    const TShape shape = MakeShape(c.polygon, true);
    PRX_HSHPSET raw = nullptr;
    ASSERT_EQ(PrxShpSplitByRay(shape.get(), &c.a, &c.b, 1, &raw), kPrxOk) << c.name;
    const TSet pieces(raw);
    out << "case " << c.name << "\npolygon" << Coordinates(c.polygon) << "\nline"
        << Coordinates({c.a, c.b}) << "\n";
    uint32_t n = 0;
    PrxShpSetGetSize(pieces.get(), &n);
    for (uint32_t i = 0; i < n; ++i) {
      PRX_HSHP piece = nullptr;
      PrxShpSetGetShape(pieces.get(), i, &piece, nullptr);
      EXPECT_EQ(PrxShpCheckFlags(piece, kPrxShapeClosed), kPrxOk) << c.name;
      out << "piece" << Coordinates(Vertices(piece)) << "\n";
    }
    out << "end\n";
  }
}

// The oracle's verdict per case, by name.
std::map<std::string, std::string> AskShapely(const std::filesystem::path& file) {
  const std::filesystem::path script =
      std::filesystem::path(ORTIVEX_TEST_DATA).parent_path() / "split_with_shapely.py";
  const std::string command = "/usr/bin/python3 " + Fundal::Testing::ShellWord(script.string()) + " " +
                              Fundal::Testing::ShellWord(file.string());
  std::map<std::string, std::string> verdicts;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return verdicts;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t space = text.find(' ');
    if (space != std::string::npos) verdicts[text.substr(0, space)] = text.substr(space + 1);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return verdicts;
}

// A ray along an edge used to give plainly wrong pieces with answer 0: the L-shape split along x = 5
// had a spike walked twice, along y = 5 a one-vertex "closed" piece; some random polygons came back
// whole beside a two-vertex piece.
TEST(PrxShpSplitByRay, PiecesAlongEdgesAndThroughVerticesMatchShapely) {
  std::vector<TSplitCase> cases;
  const auto add = [&](const std::string& prefix, const Ring& ring) {
    for (const auto& [a, b] : LinesFor(ring))
      cases.push_back({prefix + "-" + std::to_string(cases.size()), ring, a, b});
  };
  const std::vector<Ring> named = NamedShapes();
  for (std::size_t i = 0; i < named.size(); ++i) add("shape" + std::to_string(i), named[i]);
  std::mt19937 rng(56);
  for (int i = 0; i < 60; ++i) add("random" + std::to_string(i), RandomGridPolygon(rng));

  char dir[] = "/tmp/polyrex-splitXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::filesystem::path file = std::filesystem::path(dir) / "cases.txt";
  {
    std::ofstream out(file);
    WriteCases(cases, out);
  }
  const std::map<std::string, std::string> verdicts = AskShapely(file);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(verdicts.size(), cases.size()) << "the oracle answered for every case";
  for (const TSplitCase& c : cases) {
    const auto found = verdicts.find(c.name);
    ASSERT_NE(found, verdicts.end()) << c.name;
    EXPECT_EQ(found->second, "ok") << c.name << ": polygon" << Coordinates(c.polygon) << ", line"
                                   << Coordinates({c.a, c.b});
  }
}

} // namespace
} // namespace Polyrex
