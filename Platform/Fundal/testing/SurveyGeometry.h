// Geometry at survey coordinates, for the tests of every library that computes with plane figures:
// the offsets and sizes they run at (UTM and national grids put a few centimetres 5e5 to 5e6 metres
// from the origin), seeded figures on a small integer grid, lines through them, and exact rational
// oracles (GMP) over the doubles a test hands in.
//
// A figure lives on the grid [0, 8]^2 in steps of 2^-17 at the finest; every place carries every such
// grid point exactly, so a figure is the same figure, only moved and scaled, at every place, and an
// answer in grid units holds at each place after the move.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Fundal::Testing {

using TRing = std::vector<T_POINT2D>;

// Grid point k lands on offset + unit * k.
struct TSurveyPlace {
  T_POINT2D offset;
  double size; // the nominal size of the figure: the grid's 8 units
  double unit;

  T_POINT2D At(const T_POINT2D& grid) const { return {offset.x + unit * grid.x, offset.y + unit * grid.y}; }
  TRing At(const TRing& grid) const;
  // A distance or an area of the grid at this place.
  double Length(double grid) const { return grid * unit; }
  double Area(double grid) const { return grid * unit * unit; }
  // The spacing of doubles at the place's largest coordinates: what any point computed there may be
  // off by, whatever the figure's size.
  double Spacing() const;
  // How far a computed point may be off: a billionth of the figure's size and `spacings` spacings.
  double PointTolerance(double spacings) const { return 1e-9 * size + spacings * Spacing(); }
  std::string Name() const;
};

// In grid units: a line across every figure of the grid, and the distance the offset tests move by.
inline constexpr T_POINT2D kAcrossFrom{-1, 3.3};
inline constexpr T_POINT2D kAcrossTo{9, 4.7};
inline constexpr double kOffset = 0.25;

// Sizes 1e-3, 1, 1e3 and 1e6, each at the offsets 0, (1e3, 2e3), (5e5, 5e6) and (1.5e6, 5e6): size by
// size, offset 0 first.
std::vector<TSurveyPlace> SurveyPlaces();

struct TSurveyFigure {
  std::string name;
  TRing ring; // grid units
};

// Hand-made figures rich in collinear edges and vertices on grid lines (L, notch, U, comb, staircase,
// zigzag ...), then `randomCount` seeded random figures of each random kind (orthogonal histograms,
// zigzag tops, polygons star-shaped about a point off the grid); every one simple, and each in both
// orientations.
std::vector<TSurveyFigure> SurveyFigures(uint32_t seed, int randomCount);

// Grid points in angle order about a point off the grid, each step turning less than half a turn so
// that the point lies inside: a simple polygon with edges in any direction, on the grid [0, 8]^2.
TRing GridStar(std::mt19937& rng);

// The figures with every vertex moved by up to 1e-3 grid units, seeded: full mantissas at every place
// (the grid figures' coordinates need few bits, and sums over them often come out exact), still simple.
// A place carries these only to its nearest doubles, so an oracle must take the placed points.
std::vector<TSurveyFigure> RoughFigures(const std::vector<TSurveyFigure>& figures, uint32_t seed);

// Every `step`-th figure of SurveyFigures(seed, randomCount), then the rough twins of those: the sample
// a test runs where the check program runs them all.
std::vector<TSurveyFigure> SurveySample(uint32_t seed, int randomCount, std::size_t step);

struct TSurveyLine {
  std::string name;
  T_POINT2D a;
  T_POINT2D b;
};

// Lines for a figure, in grid units: along every edge, through every vertex horizontally, vertically,
// diagonally and in the direction (2, -1), the half-way lines of the grid, a seeded line in a random
// direction, and one a few millionths of a radian off the vertical.
std::vector<TSurveyLine> SurveyLines(const TRing& ring, uint32_t seed);

// `count` seeded lines in random directions through random points of the grid's square.
std::vector<TSurveyLine> RandomLines(uint32_t seed, int count);

// A figure and a line through it, in grid units.
struct TSurveyCut {
  std::string name;
  TRing ring;
  T_POINT2D a;
  T_POINT2D b;
};

// The survey figures (`randomCount` of each random kind), each with `linesPerFigure` of its lines
// (seeded; all when 0), and their rough twins, each with `linesPerFigure` random lines (4 when 0).
std::vector<TSurveyCut> SurveyCuts(uint32_t seed, int randomCount, int linesPerFigure);

// -- Exact oracles, over the exact values of the doubles -----------------------------------------------

// Twice the signed area (positive counterclockwise), rounded once.
double ExactTwiceArea(const TRing& ring);
// The area of the polygon's part left of the line from a to b.
double ExactLeftArea(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b);
// The signed distance of p from the line from a to b (positive left), rounded from the exact value of
// its square.
double ExactLineDistance(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p);
// The foot of p on the line through a and b, rounded.
T_POINT2D ExactFoot(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p);
// The distance of p from the segment from a to b, rounded from the exact value of its square.
double ExactSegmentDistance(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p);
// Whether the segments a-b and c-d cross at one point inside both; *at gets it, rounded.
bool ExactCrossing(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d,
                   T_POINT2D* at);
// Whether the segment (or, `firstIsLine`, the whole line) a-b and the segment c-d meet in exactly one point,
// ends included (lines that are parallel or the same never do); *at gets it, each coordinate the double
// nearest it (a tie to the even one).
bool ExactMeeting(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d, bool firstIsLine,
                  T_POINT2D* at);
// +1 inside the polygon, 0 on its outline, -1 outside.
int ExactLocate(const TRing& ring, const T_POINT2D& p);
// The stretches of the line through a and b that run inside the polygon (between two points of the
// outline, none of it on the outline): the cuts that split the polygon into pieces.
int ExactChords(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b);
// Those stretches, their summed length (rounded once from the exact value of its square), and how many
// are no longer than `shortLength`: where a line only grazes a corner, rounding may lose such a one.
struct TExactStretches {
  int count;
  double length;
  int shortCount;
};
TExactStretches ExactStretches(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b,
                               double shortLength = 0.0);

// The grid's cell centres off the figure's outline (grid units, column by column), and whether each
// lies inside.
using TCentres = std::vector<std::pair<T_POINT2D, bool>>;
TCentres CellCentres(const TRing& grid);

// -- Figures whose edges run along the axes ------------------------------------------------------------

bool IsAxisParallel(const TRing& ring);
// The ring of such a figure with every edge moved out by d (in by a negative d): each corner where its
// two edges' moved lines meet (unit normals of 0 and 1, so exact but for the rounding of the result).
TRing ExactOutwardOffset(const TRing& ring, double d);

// -- Reporting ---------------------------------------------------------------------------------------

// Whether the points are within `tolerance` of each other in x and in y.
bool Near(const T_POINT2D& a, const T_POINT2D& b, double tolerance);
// |sin| of the angle between the lines a-b and c-d: a crossing of the two computed with rounding moves
// along them by up to its inverse times that rounding.
double LineSine(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d);
// "what: x,y, expected x,y" with all the digits.
std::string PointFault(const char* what, const T_POINT2D& got, const T_POINT2D& expected);

// -- Tally -------------------------------------------------------------------------------------------------

// Cases and wrong answers per operation and place, with the first faults described: what the tests
// assert on and the check programs print.
class TSurveyTally {
public:
  // `place` indexes SurveyPlaces(); `fault` describes a wrong answer.
  void Add(const std::string& operation, std::size_t place, bool right, const std::string& fault = {});
  // The same at a place of the test's own (figures of other sizes); an operation's rows come in the order
  // their places are first met.
  void Add(const std::string& operation, const TSurveyPlace& place, bool right,
           const std::string& fault = {});
  int Wrong() const;
  // One row per operation and place: cases and wrong answers.
  std::string Table() const;
  // The first `limit` faults, one a line.
  std::string Faults(std::size_t limit = 20) const;
  // Prints the table and the first 40 faults to stdout; answers a check program's exit code: 0 when
  // every answer was right, else 1.
  int Report() const;

private:
  struct TCount {
    std::string place;
    int cases = 0;
    int wrong = 0;
  };
  std::map<std::string, std::vector<TCount>> counts_;
  std::vector<std::string> faults_;
  int wrong_ = 0;
};

} // namespace Fundal::Testing
