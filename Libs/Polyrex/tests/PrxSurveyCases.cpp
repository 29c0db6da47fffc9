#include "PrxSurveyCases.h"

#include "PolyrexFixtures.h"

#include "Polyrex/PrxBoolOp.h"
#include "Polyrex/PrxShape.h"
#include "Polyrex/PrxShapeSet.h"
#include "Polyrex/PrxSplit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <stdlib.h>
#include <string>

namespace Polyrex::testing {

namespace {

using Fundal::T_POINT2D;
using Fundal::Testing::CellCentres;
using Fundal::Testing::ExactChords;
using Fundal::Testing::ExactLeftArea;
using Fundal::Testing::ExactLineDistance;
using Fundal::Testing::ExactStretches;
using Fundal::Testing::ExactTwiceArea;
using Fundal::Testing::SurveyPlaces;
using Fundal::Testing::TCentres;
using Fundal::Testing::TRing;
using Fundal::Testing::TSurveyCut;
using Fundal::Testing::TSurveyFigure;
using Fundal::Testing::TSurveyPlace;
using Fundal::Testing::TSurveyTally;

// The grid figure's index among the places: its pieces are the ones the other places must repeat.
constexpr std::size_t kCanonicalPlace = 4;   // size 1 at the origin
constexpr std::size_t kLargestAtOrigin = 12; // size 1e6 at the origin

TShape ClosedShape(const TRing& ring) {
  PRX_HSHP shape = nullptr;
  PrxShpAlloc(&shape, 0, 32);
  for (const T_POINT2D& p : ring) {
    const PRX_POINT vertex{p.x, p.y, 0.0, 0};
    PrxShpAddVtx(shape, &vertex, nullptr, nullptr);
  }
  PrxShpModifyFlags(shape, kPrxShapeClosed, 1);
  return TShape(shape);
}

struct TPiece {
  TRing ring;
  bool closed;
};

std::vector<TPiece> PiecesOf(PRX_HSHPSET set) {
  std::vector<TPiece> pieces;
  uint32_t n = 0;
  PrxShpSetGetSize(set, &n);
  for (uint32_t i = 0; i < n; ++i) {
    PRX_HSHP shape = nullptr;
    PrxShpSetGetShape(set, i, &shape, nullptr);
    uint32_t count = 0;
    PrxShpGetSize(shape, &count);
    TPiece piece{{}, PrxShpCheckFlags(shape, kPrxShapeClosed) == kPrxOk};
    for (uint32_t k = 0; k < count; ++k) {
      PRX_POINT p{};
      PrxShpGetVtx(shape, k, &p, nullptr);
      piece.ring.push_back({p.x, p.y});
    }
    pieces.push_back(piece);
  }
  return pieces;
}

// The closed ring split by the line through a and b in `mode`: the split's answer, the pieces in *pieces.
int32_t Split(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b, int32_t mode,
              std::vector<TPiece>* pieces) {
  const TShape shape = ClosedShape(ring);
  const PRX_XY pa{a.x, a.y}, pb{b.x, b.y};
  PRX_HSHPSET raw = nullptr;
  const int32_t rc = PrxShpSplitByRay(shape.get(), &pa, &pb, mode, &raw);
  const TSet set(raw);
  if (rc == kPrxOk) *pieces = PiecesOf(set.get());
  return rc;
}

std::string Coordinates(const TRing& ring) {
  std::string text;
  char buf[64];
  for (const T_POINT2D& p : ring) {
    std::snprintf(buf, sizeof buf, " %.17g,%.17g", p.x, p.y);
    text += buf;
  }
  return text;
}

double Length(const TRing& ring, bool closed) {
  double sum = 0.0;
  const std::size_t edges = closed ? ring.size() : ring.size() - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const T_POINT2D& p = ring[i];
    const T_POINT2D& q = ring[(i + 1) % ring.size()];
    sum += std::hypot(q.x - p.x, q.y - p.y);
  }
  return sum;
}

bool IsVertexOf(const TRing& ring, const T_POINT2D& p) {
  return std::any_of(ring.begin(), ring.end(), [&](const T_POINT2D& v) { return v.x == p.x && v.y == p.y; });
}

// The signed distance (positive left of a to b) of the ring's vertex farthest from the line: the side a
// piece lies on.
double FarthestOffLine(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b) {
  double farthest = 0.0;
  for (const T_POINT2D& p : ring) {
    const double d = ExactLineDistance(a, b, p);
    if (std::fabs(d) > std::fabs(farthest)) farthest = d;
  }
  return farthest;
}

// What the exact geometry says of one figure and one line.
struct TCutOracle {
  int pieces;   // closed pieces: none when no chord
  double left;  // area left of the line
  double whole; // area of the figure
};

TCutOracle CutOracle(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b) {
  const int chords = ExactChords(ring, a, b);
  return {chords == 0 ? 0 : chords + 1, ExactLeftArea(ring, a, b), std::fabs(ExactTwiceArea(ring)) / 2};
}

// The split into closed pieces at one place: empty when right, else what is wrong.
std::string CheckClosedPieces(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b,
                              const TSurveyPlace& place) {
  const TCutOracle oracle = CutOracle(ring, a, b);
  std::vector<TPiece> pieces;
  if (int32_t rc = Split(ring, a, b, 1, &pieces); rc != kPrxOk) return "answered " + std::to_string(rc);
  const double area = oracle.whole;
  const double extent = place.Length(8 * std::sqrt(2.0));
  const double offLine = 2 * place.Spacing() + 1e-9 * extent;
  double sides[2] = {0, 0};
  int cuts = 0;
  for (const TPiece& piece : pieces) {
    if (!piece.closed || piece.ring.size() < 3) return "an open or flat piece" + Coordinates(piece.ring);
    const double farthest = FarthestOffLine(piece.ring, a, b);
    for (const T_POINT2D& p : piece.ring) cuts += IsVertexOf(ring, p) ? 0 : 1;
    for (const T_POINT2D& p : piece.ring) {
      if (ExactLineDistance(a, b, p) * (farthest > 0 ? 1 : -1) < -offLine)
        return "a piece on both sides:" + Coordinates(piece.ring);
    }
    sides[farthest > 0 ? 0 : 1] += std::fabs(ExactTwiceArea(piece.ring)) / 2;
  }
  // A point a cut makes is off its exact place by the spacing of doubles there at most.
  const double tolerance = 1e-9 * area + cuts * place.Spacing() * extent;
  char text[200];
  if (static_cast<int>(pieces.size()) != oracle.pieces) {
    std::snprintf(text, sizeof text, "%zu pieces, %d exact", pieces.size(), oracle.pieces);
    return text;
  }
  const double left = oracle.left;
  if (!pieces.empty() &&
      (std::fabs(sides[0] - left) > tolerance || std::fabs(sides[1] - (area - left)) > tolerance)) {
    std::snprintf(text, sizeof text, "areas %.17g | %.17g, exact %.17g | %.17g", sides[0], sides[1], left,
                  area - left);
    return text;
  }
  // With the count right, a piece of no area stands for one that is missing.
  for (const TPiece& piece : pieces) {
    if (ExactTwiceArea(piece.ring) == 0.0) return "a piece of no area" + Coordinates(piece.ring);
  }
  return {};
}

struct TArcs {
  std::size_t count = 0;
  double length = 0.0;
};

// The split into open arcs: answers the arcs' count and length, or a fault.
std::string OpenArcs(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b, TArcs* arcs) {
  std::vector<TPiece> pieces;
  if (int32_t rc = Split(ring, a, b, 0, &pieces); rc != kPrxOk) return "answered " + std::to_string(rc);
  for (const TPiece& piece : pieces) {
    if (piece.closed || piece.ring.size() < 2) return "a closed or empty arc" + Coordinates(piece.ring);
    arcs->length += Length(piece.ring, false);
  }
  arcs->count = pieces.size();
  return {};
}

// TMPDIR names a fresh folder for the life of the holder: the outline's file goes to the temporary folder.
class TOwnTempFolder {
public:
  TOwnTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "polyrex-surveyXXXXXX").string();
    folder_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_ = old;
    hadOld_ = old != nullptr;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  ~TOwnTempFolder() {
    if (hadOld_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    std::filesystem::remove_all(folder_);
  }
  TOwnTempFolder(const TOwnTempFolder&) = delete;
  TOwnTempFolder& operator=(const TOwnTempFolder&) = delete;

  std::string Outline() const { return folder_ + "/EDGEBUF.DXF"; }

private:
  std::string folder_;
  std::string old_;
  bool hadOld_ = false;
};

struct TOutline {
  int edges = -1; // -1: no file
  double length = 0.0;
};

// The LINE entities of a DXF file: their count and summed planar length.
TOutline ReadOutline(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  TOutline outline{0, 0.0};
  std::string code, value;
  double ends[4] = {0, 0, 0, 0}; // x1, y1, x2, y2 of the entity being read
  bool inLine = false;
  auto close = [&] {
    if (inLine) outline.length += std::hypot(ends[2] - ends[0], ends[3] - ends[1]);
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    const int group = std::atoi(code.c_str());
    if (group == 0) {
      close();
      inLine = value.rfind("LINE", 0) == 0;
      outline.edges += inLine ? 1 : 0;
    } else if (inLine && (group == 10 || group == 20 || group == 11 || group == 21)) {
      ends[(group % 10 == 0 ? 0 : 2) + (group >= 20 ? 1 : 0)] = std::atof(value.c_str());
    }
  }
  close();
  return outline;
}

TOutline UnionOutline(const TRing& first, const TRing& second) {
  PRX_HSHPSET raw = nullptr;
  PrxShpSetAlloc(&raw, 0, 8);
  const TSet set(raw);
  for (const TRing* ring : {&first, &second})
    PrxShpSetAddShape(set.get(), ClosedShape(*ring).release(), nullptr, nullptr);
  const TOwnTempFolder folder;
  PRX_HSHPSET none = nullptr;
  if (PrxShpSetBoolOp(set.get(), 5, &none) != kPrxOk) return {};
  return ReadOutline(folder.Outline());
}

struct TNotchedStrip {
  TRing ring;
  std::vector<T_POINT2D> through; // points the cutting lines pass through
};

// Counterclockwise from the lower left corner; the notches' corners are right angles, which rounding in
// the split's turned frame may tip a little either way.
TNotchedStrip NotchedStrip(const T_POINT2D& offset, double length, std::mt19937& rng) {
  constexpr int kPerSide = 10;
  const double width = length / 10;
  std::uniform_real_distribution<double> size(1e-3, 1e-2), shift(-0.3, 0.3);
  struct TNotch {
    double x, w, d;
  };
  std::vector<TNotch> notches;
  for (int k = 0; k < 2 * kPerSide; ++k)
    notches.push_back({length * (k % kPerSide + 0.5 + shift(rng)) / kPerSide, size(rng), size(rng)});
  TRing local{{0, 0}};
  for (int k = 0; k < kPerSide; ++k) {
    const TNotch& n = notches[k];
    local.insert(local.end(), {{n.x, 0}, {n.x, n.d}, {n.x + n.w, n.d}, {n.x + n.w, 0}});
  }
  local.insert(local.end(), {{length, 0}, {length, width}});
  for (int k = 2 * kPerSide; k-- > kPerSide;) {
    const TNotch& n = notches[k];
    local.insert(local.end(),
                 {{n.x + n.w, width}, {n.x + n.w, width - n.d}, {n.x, width - n.d}, {n.x, width}});
  }
  local.push_back({0, width});
  auto at = [&offset](const T_POINT2D& p) { return T_POINT2D{offset.x + p.x, offset.y + p.y}; };
  TNotchedStrip strip;
  for (const T_POINT2D& p : local) strip.ring.push_back(at(p));
  // The middle; the mouth of a notch (along the edge at 0 and 180 degrees); inside a notch (through the
  // notches deeper than half of it at 0 degrees); a vertex, the inner corner of a notch (along its floor).
  strip.through = {at({length / 2, width / 2}), at({notches[3].x + notches[3].w / 2, 0}),
                   at({notches[5].x + notches[5].w / 2, notches[5].d / 2}),
                   at({notches[17].x, width - notches[17].d})};
  return strip;
}

// One split of a notched strip: empty when right, else what is wrong. Where a vertex lies off the line but
// within the split's tolerance of it (a notch as deep as the one the line runs along, to a few micrometres;
// a line along an edge tilted by the rounding of its direction), the split takes it as on the line: the
// exact count of pieces does not hold then, and slivers of that width along the line may go.
std::string CheckNotchedSplit(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b,
                              const TSurveyPlace& place) {
  const TCutOracle oracle = CutOracle(ring, a, b);
  std::vector<TPiece> pieces;
  if (int32_t rc = Split(ring, a, b, 1, &pieces); rc != kPrxOk) return "answered " + std::to_string(rc);
  const double band = 2 * place.PointTolerance(4);
  std::vector<double> offLine(ring.size());
  for (std::size_t i = 0; i < ring.size(); ++i) offLine[i] = std::fabs(ExactLineDistance(a, b, ring[i]));
  const bool grazing =
      std::any_of(offLine.begin(), offLine.end(), [&](double d) { return d > 0 && d <= band; });
  char text[200];
  if (!grazing && static_cast<int>(pieces.size()) != oracle.pieces) {
    std::snprintf(text, sizeof text, "%zu pieces, %d exact", pieces.size(), oracle.pieces);
    return text;
  }
  if (pieces.empty()) return {};
  // Turned into the split's frame about a point of the line and back, a vertex moves by a few units of
  // rounding of the figure's size and of the spacing at the place; the area moves by that times the
  // length of the vertex's edges.
  const double moved = 8 * std::numeric_limits<double>::epsilon() * place.size + 2 * place.Spacing();
  double area = 0.0, perimeters = 0.0;
  for (const TPiece& piece : pieces) {
    if (!piece.closed || piece.ring.size() < 3) return "an open or flat piece" + Coordinates(piece.ring);
    area += std::fabs(ExactTwiceArea(piece.ring)) / 2;
    perimeters += Length(piece.ring, true);
  }
  const double slivers = grazing ? band * ExactStretches(ring, a, b).length : 0.0;
  if (std::fabs(area - oracle.whole) > moved * perimeters + slivers) {
    std::snprintf(text, sizeof text, "pieces of %.17g, the strip %.17g (%zu vertices in %zu pieces)", area,
                  oracle.whole, ring.size(), pieces.size());
    return text;
  }
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const T_POINT2D& v = ring[i];
    if (offLine[i] <= band) continue;
    const bool kept = std::any_of(pieces.begin(), pieces.end(), [&](const TPiece& piece) {
      return std::any_of(piece.ring.begin(), piece.ring.end(),
                         [&](const T_POINT2D& p) { return Fundal::Testing::Near(p, v, band); });
    });
    if (!kept) return Fundal::Testing::PointFault("a vertex lost", v, v);
  }
  return {};
}

// The split's tolerance: a vertex this near the line (relative to the figure's extent) lies on it.
constexpr double kSplitTolerance = 1e-9;

// One split cutting a sliver off a strip of length `length`, its far vertex `widths` tolerances off the line:
// empty when right, else what is wrong.
std::string CheckSliverSplit(const TRing& ring, const T_POINT2D& a, const T_POINT2D& b, double widths,
                             double length, const TSurveyPlace& place) {
  const TCutOracle oracle = CutOracle(ring, a, b);
  std::vector<TPiece> pieces;
  if (int32_t rc = Split(ring, a, b, 1, &pieces); rc != kPrxOk) return "answered " + std::to_string(rc);
  // Turned into the split's frame about a point of the line and back, a vertex moves by a few units of
  // rounding of the figure's size and of the spacing at the place; an area by that times its outline.
  const double moved = 8 * std::numeric_limits<double>::epsilon() * length + 2 * place.Spacing();
  double sides[2] = {0, 0}, perimeters = 0.0;
  for (const TPiece& piece : pieces) {
    if (!piece.closed || piece.ring.size() < 3) return "an open or flat piece" + Coordinates(piece.ring);
    sides[FarthestOffLine(piece.ring, a, b) > 0 ? 0 : 1] += std::fabs(ExactTwiceArea(piece.ring)) / 2;
    perimeters += Length(piece.ring, true);
  }
  const double tolerance = moved * perimeters;
  const double left = oracle.left, right = oracle.whole - left;
  char text[200];
  if (widths > 1) {
    if (static_cast<int>(pieces.size()) != oracle.pieces) {
      std::snprintf(text, sizeof text, "%zu pieces, %d exact", pieces.size(), oracle.pieces);
      return text;
    }
    if (std::fabs(sides[0] - left) > tolerance || std::fabs(sides[1] - right) > tolerance) {
      std::snprintf(text, sizeof text, "areas %.17g | %.17g, exact %.17g | %.17g", sides[0], sides[1], left, right);
      return text;
    }
    return {};
  }
  // Within the tolerance the line may run along the side (no cut, no pieces), or the sliver go, and no more.
  if (pieces.empty()) return {};
  const double sliver = std::min(left, right), kept = sides[0] + sides[1];
  if (kept > oracle.whole + tolerance || kept < oracle.whole - sliver - tolerance) {
    std::snprintf(text, sizeof text, "pieces of %.17g, the strip %.17g, the sliver %.17g", kept, oracle.whole,
                  sliver);
    return text;
  }
  return {};
}

} // namespace

void SurveySliverSplits(const std::vector<double>& lengths, int angleStride, TSurveyTally* tally) {
  const T_POINT2D offsets[] = {{0, 0}, {5e5, 5e6}};
  const double widths[] = {0.5, 1.25, 1.5, 2.0, 3.0};
  for (const double length : lengths) {
    for (const T_POINT2D& offset : offsets) {
      const TSurveyPlace place{offset, length, length / 8};
      for (int k = 0; k < 36; k += angleStride) {
        const double angle = k * std::numbers::pi / 18 + 0.0123;
        const T_POINT2D u{std::cos(angle), std::sin(angle)}, n{-u.y, u.x};
        const double width = length / 10;
        const auto at = [&](double along, double across) {
          return T_POINT2D{offset.x + length / 3 + along * u.x + across * n.x,
                           offset.y + length / 7 + along * u.y + across * n.y};
        };
        const TRing ring{at(0, 0), at(length, 0), at(length, width), at(0, width)};
        for (const double w : widths) {
          const double off = w * kSplitTolerance * length;
          struct TLine {
            const char* name;
            T_POINT2D a, b;
          };
          const TLine lines[] = {{"along the side", at(0, off), at(length, off)},
                                 {"to the side's end", at(0, off), at(length, 0)},
                                 {"across the side's middle", at(0, off), at(length, -off)}};
          for (const TLine& line : lines) {
            const std::string fault = CheckSliverSplit(ring, line.a, line.b, w, length, place);
            char name[96];
            std::snprintf(name, sizeof name, "%g tolerances, %s, at %d degrees: ", w, line.name, 10 * k);
            tally->Add("split off a sliver", place, fault.empty(), name + fault);
          }
        }
      }
    }
  }
}

void SurveyNotchedSplits(const std::vector<double>& lengths, const std::vector<uint32_t>& seeds,
                         int angleStride, TSurveyTally* tally) {
  const T_POINT2D offsets[] = {{0, 0}, {5e5, 5e6}};
  for (const double length : lengths) {
    for (const T_POINT2D& offset : offsets) {
      const TSurveyPlace place{offset, length, length / 8};
      for (const uint32_t seed : seeds) {
        std::mt19937 rng(seed);
        const TNotchedStrip strip = NotchedStrip(offset, length, rng);
        for (std::size_t t = 0; t < strip.through.size(); ++t) {
          for (int k = 0; k < 36; k += angleStride) {
            const double angle = k * std::numbers::pi / 18;
            const T_POINT2D& a = strip.through[t];
            const T_POINT2D b{a.x + length * std::cos(angle), a.y + length * std::sin(angle)};
            const std::string fault = CheckNotchedSplit(strip.ring, a, b, place);
            char name[80];
            std::snprintf(name, sizeof name, "seed %u, line %zu at %d degrees: ", seed, t, 10 * k);
            tally->Add("split of notched strips", place, fault.empty(), name + fault);
          }
        }
      }
    }
  }
}

void SurveySplits(const std::vector<TSurveyCut>& cuts, TSurveyTally* tally) {
  const std::vector<TSurveyPlace> places = SurveyPlaces();
  for (const TSurveyCut& cut : cuts) {
    const std::string name = cut.name + ": ";
    TArcs canonical;
    const TSurveyPlace& unit = places[kCanonicalPlace];
    const std::string canonicalFault =
        OpenArcs(unit.At(cut.ring), unit.At(cut.a), unit.At(cut.b), &canonical);
    for (std::size_t p = 0; p < places.size(); ++p) {
      const TSurveyPlace& place = places[p];
      const TRing ring = place.At(cut.ring);
      const T_POINT2D a = place.At(cut.a), b = place.At(cut.b);
      const std::string closed = CheckClosedPieces(ring, a, b, place);
      tally->Add("split into pieces", p, closed.empty(), name + closed);

      TArcs arcs;
      std::string open = canonicalFault.empty() ? OpenArcs(ring, a, b, &arcs) : canonicalFault;
      const double perimeter = Length(ring, true);
      if (open.empty() && arcs.count != canonical.count) {
        open = std::to_string(arcs.count) + " arcs, " + std::to_string(canonical.count) + " at size 1 at 0";
      } else if (open.empty() && arcs.count > 0 &&
                 std::fabs(arcs.length - perimeter) > 1e-9 * perimeter + arcs.count * place.Spacing()) {
        open = "arcs " + std::to_string(arcs.length) + " long, outline " + std::to_string(perimeter);
      }
      tally->Add("split into arcs", p, open.empty(), name + open);
    }
  }
}

void SurveyShapeMeasures(const std::vector<TSurveyFigure>& figures, TSurveyTally* tally) {
  const std::vector<TSurveyPlace> places = SurveyPlaces();
  for (const TSurveyFigure& figure : figures) {
    const TCentres centres = CellCentres(figure.ring);
    for (std::size_t p = 0; p < places.size(); ++p) {
      const TSurveyPlace& place = places[p];
      const TRing ring = place.At(figure.ring);
      const TShape shape = ClosedShape(ring);
      const double twiceArea = ExactTwiceArea(ring);
      const double whole = std::fabs(twiceArea) / 2;
      const double tolerance = 1e-9 * whole;
      char text[200];

      double area = -1;
      PrxShpCalcArea(shape.get(), &area);
      std::snprintf(text, sizeof text, "%s: area %.17g, exact %.17g", figure.name.c_str(), area, whole);
      tally->Add("area", p, std::fabs(area - whole) <= tolerance, text);

      // Between x = 1 and x = 4.5, exactly: left of the second vertical less left of the first.
      const T_POINT2D from = place.At(T_POINT2D{1, 0}), to = place.At(T_POINT2D{4.5, 0});
      const double band =
          ExactLeftArea(ring, to, {to.x, to.y + 1}) - ExactLeftArea(ring, from, {from.x, from.y + 1});
      double between = -1;
      PrxShpCalcAreaXRng(shape.get(), from.x, to.x, &between);
      std::snprintf(text, sizeof text, "%s: area in x range %.17g, exact %.17g", figure.name.c_str(), between,
                    band);
      tally->Add("area between abscissas", p, std::fabs(between - band) <= tolerance, text);

      int32_t order = 0;
      PrxShpGetOrder(shape.get(), &order);
      tally->Add("orientation", p, order == (twiceArea > 0 ? 1 : -1),
                 figure.name + ": orientation " + std::to_string(order));

      int wrong = 0;
      for (const auto& [centre, inside] : centres) {
        const T_POINT2D at = place.At(centre);
        const PRX_XY point{at.x, at.y};
        wrong += (PrxShpPtInsideCheck(shape.get(), &point) == kPrxOk) != inside ? 1 : 0;
      }
      tally->Add("point inside", p, wrong == 0,
                 figure.name + ": " + std::to_string(wrong) + " cell centres on the wrong side");
    }
  }
}

void SurveyUnionOutlines(const std::vector<TSurveyFigure>& figures, TSurveyTally* tally) {
  const std::vector<TSurveyPlace> places = SurveyPlaces();
  for (const TSurveyFigure& figure : figures) {
    TRing moved = figure.ring;
    for (T_POINT2D& p : moved) p = {p.x + 3, p.y + 2};
    // The reference is the largest figure at the origin, where the file's three decimals lose least.
    const TSurveyPlace& unit = places[kLargestAtOrigin];
    const TOutline canonical = UnionOutline(unit.At(figure.ring), unit.At(moved));
    const double gridLength = canonical.length / unit.unit;
    for (std::size_t p = 0; p < places.size(); ++p) {
      const TSurveyPlace& place = places[p];
      const TOutline outline = UnionOutline(place.At(figure.ring), place.At(moved));
      // The file keeps three decimals: the length tells only where they are a small part of the figure.
      const double slack = outline.edges * 2e-3 + 1e-9 * place.Length(gridLength);
      const bool right = outline.edges == canonical.edges &&
                         (place.size < 1e3 || std::fabs(outline.length - place.Length(gridLength)) <= slack);
      char text[200];
      std::snprintf(text, sizeof text, "%s: %d edges %.6f long, %d and %.6f at size 1e6 at 0",
                    figure.name.c_str(), outline.edges, outline.length, canonical.edges,
                    place.Length(gridLength));
      tally->Add("union outline", p, right, text);
    }
  }
}

} // namespace Polyrex::testing
