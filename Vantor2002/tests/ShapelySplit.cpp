/*
 * Gets a reference split by running a Python script and reading its standard output back as
 * pieces, one to a line. The other helpers make two results comparable: sorting pairs the pieces
 * up, and the vertex comparison ignores where a ring starts and which way it runs.
 */
#include "ShapelySplit.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Fundal/testing/ShellWord.h"
#include "TProjectFormFixtures.h"

namespace VantorTesting {

using Fundal::T_POINT2D;

namespace {

// Without points the result stays INFINITY, so such a piece sorts after others of equal area.
double MinX(const TPiece& p) {
  double m = INFINITY;
  for (const T_POINT2D& q : p.points) m = std::min(m, q.x);
  return m;
}
double MinY(const TPiece& p) {
  double m = INFINITY;
  for (const T_POINT2D& q : p.points) m = std::min(m, q.y);
  return m;
}

} // namespace

std::vector<TPiece> ShapelyPieces(bool closed, T_POINT2D a, T_POINT2D b, const std::vector<T_POINT2D>& figure) {
  std::ostringstream command;
  // Seventeen significant digits bring a double back unchanged, so the script cuts the very same
  // figure.
  command.precision(17);
  command << "/usr/bin/python3 "
          << Fundal::Testing::ShellWord(ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/shapely_split.py") << " "
          << (closed ? 1 : 0) << ' ' << a.x << ' ' << a.y << ' ' << b.x << ' ' << b.y;
  for (const T_POINT2D& p : figure) command << ' ' << p.x << ' ' << p.y;
  std::istringstream lines(CommandOutput(command.str()));
  std::vector<TPiece> pieces;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream values(line);
    TPiece piece;
    values >> piece.area;
    // Reads coordinate pairs until one is incomplete.
    for (T_POINT2D p{}; values >> p.x >> p.y;) piece.points.push_back(p);
    pieces.push_back(piece);
  }
  return pieces;
}

void SortPieces(std::vector<TPiece>& pieces) {
  std::sort(pieces.begin(), pieces.end(), [](const TPiece& a, const TPiece& b) {
    // Areas 2.0 and 2.0000005 tie here, so rounding noise does not decide the order and position
    // does.
    if (std::abs(a.area - b.area) > 1e-6) return a.area < b.area;
    if (MinX(a) != MinX(b)) return MinX(a) < MinX(b);
    return MinY(a) < MinY(b);
  });
}

bool SameVertexSet(const std::vector<T_POINT2D>& a, const std::vector<T_POINT2D>& b, double tolerance) {
  const auto covered = [tolerance](const std::vector<T_POINT2D>& from, const std::vector<T_POINT2D>& in) {
    return std::all_of(from.begin(), from.end(), [&](const T_POINT2D& p) {
      return std::any_of(in.begin(), in.end(), [&](const T_POINT2D& q) {
        return std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance;
      });
    });
  };
  // Checked both ways, or a subset would pass. Repeated points count once: {A, A, B} matches {A,
  // B}.
  return covered(a, b) && covered(b, a);
}

std::string Describe(const std::vector<T_POINT2D>& points) {
  std::ostringstream out;
  out.precision(17);
  for (const T_POINT2D& p : points) out << '(' << p.x << ", " << p.y << ") ";
  return out.str();
}

} // namespace VantorTesting
