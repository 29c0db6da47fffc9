/*
 * Turns a vector collection into DMP objects gathered in one TDMPProject and has that project
 * write the output once the whole collection has been walked. Export steps through the record
 * list, and Convert pairs each record with its vector and hands both to a short-lived
 * TVectorConverter. Its Run filters by kind, notes flawed vectors as left out, reads the shared
 * attributes and only then calls the method that builds the figure. Coordinates are narrowed to
 * single precision on the way, so several checks are made on doubles first. A result other than
 * kOk from a conversion ends the export before anything is compiled.
 */
#include "VantorLib/IVantorArcPlusExporterImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/GfxSplinePoints.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxPtDestination3.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxPredicates.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/ImageArcInWorld.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/SplineVectorPoints.h"
#include "VantorLib/TDMPObjects.h"
#include "VantorLib/VantorVectorRecords.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "VantorLib/VectorExportChecks.h"
#include "Vcl/SysUtils.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

namespace VantorLib {

using namespace Fundal;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kChainPoints = 1901;         // longest chain of a spline's curve points
constexpr uint32_t kSplineIntervals = 32;

// Every DMP object comes through here, so tests can make any of them fail.
template <class T, class... Args>
std::unique_ptr<T> Make(Args&&... args) {
  // The exception is caught in Export, which answers kOutOfMemory; objects made so far are freed
  // by their owners while the stack unwinds.
  if (AllocationShouldFail()) throw std::bad_alloc();
  return std::make_unique<T>(std::forward<Args>(args)...);
}

// Brings an angle into [0, 2 pi].
double Normalized(double angle) {
  while (angle < 0) angle += 2 * kPi;
  while (angle > 2 * kPi) angle -= 2 * kPi;
  // Exactly 2 pi stays 2 pi. The callers below are at most one turn short: a difference of two
  // azimuths lies in [-2 pi, 2 pi], so a single addition is enough.
  return angle;
}

// The kinds Arc+ has an entity for; the others (points, hatches, construction lines, the main
// program's own kinds) are not written, as a kind and not as a fault of one vector.
bool HasArcPlusEntity(int32_t kind) {
  switch (kind) {
    case kVectorSquare:
    case kVectorRectangle:
    case kVectorPolygon:
    case kVectorPolyline:
    case kVectorCircle:
    case kVectorArc:
    case kVectorText:
    case kVectorLine:
    case kVectorSpline:
      return true;
    default:
      return false;
  }
}

// The conversion of one vector into DMP objects.
class TVectorConverter {
 public:
  // Keeps references only, so the project, vector, record and parameters must outlive the
  // converter. Convert sees to this by holding the vector until Run has returned.
  TVectorConverter(TDMPProject& project, IVantorVector& vector, VS_VANTORVECTOR& record,
                   const VantorVectorsExportParms& parms)
      : project_(project), vector_(vector), record_(record), parms_(parms) {}

  int32_t Run();

 private:
  // The vector's resolved attributes as Arc+ codes, worked out once by ReadCommon and then put on
  // each object made from the vector.
  struct TCodes {
    int32_t color, lineType, width;
  };

  void ReadCommon();
  // False when the vertex cannot be read. `xy` is written even then, so a caller that needs a real
  // point has to test the result, as Text does.
  bool Vertex(uint32_t index, double xy[2]) const;
  std::unique_ptr<TDMPPoint> StyledPoint(double x, double y) const;
  void Polygonal(int32_t kind);
  void Finish(std::unique_ptr<TDMPPolygon> polygon);
  void Circle();
  void Arc();
  // A circle or arc of the image whose world figure is no circle of the world (ImageArcInWorld.h), as
  // a polygon along that figure; false, nothing written, where it is one or there is no georeference.
  bool WorldFigure();
  int32_t Text();
  void Line();
  int32_t Spline();
  void LeaveOut(uint32_t reason) const { NoteLeftOut(parms_, record_, reason); }
  template <class Styled>
  void Style(Styled& object) const;

  TDMPProject& project_;
  IVantorVector& vector_;
  VS_VANTORVECTOR& record_;
  const VantorVectorsExportParms& parms_;
  TCodes codes_{};
  int32_t layer_ = 0;
  // z_ is the height given to the points of the figure; elevation_ is the height of the prism that
  // Finish raises on a polygon.
  double z_ = 0, elevation_ = 0;
  bool negative_ = false;
};

// Must run before any drawing method, since they take layer, codes and heights from the members
// set here. Result codes are not looked at; the locals start at zero or empty, which stands where
// a call writes nothing.
void TVectorConverter::ReadCommon() {
  uint32_t color = 0, layer = 0;
  int32_t width = 0;
  char style[128] = {};
  vector_.ResolveColorValue(&color);
  vector_.ResolveLineWidthValue(&width);
  vector_.ResolveLineStyleValues(style, nullptr, nullptr);
  // ArcPlusLineTypeCode receives this buffer as a string view, whose length is found by searching
  // for the terminator, so one has to be inside the array.
  style[sizeof style - 1] = '\0';
  codes_ = {ArcPlusColorCode(color), ArcPlusLineTypeCode(style), ArcPlusWidthCode(width)};
  vector_.GetLayerIndex(&layer);
  layer_ = static_cast<int32_t>(layer);
  vector_.GetZ(&z_);
  vector_.GetElevation(&elevation_);
  negative_ = vector_.CheckFlag(kVectorFlag4) == kOk;
}

bool TVectorConverter::Vertex(uint32_t index, double xy[2]) const {
  VantorVectorVertex vertex{};
  vertex.size = sizeof vertex;
  const bool read = vector_.GetVtx(index, &vertex) == kOk;
  xy[0] = vertex.world.x;
  xy[1] = vertex.world.y;
  return read;
}

// Works for an object that has both SetLayer and Style(): here points, arcs and lines. A polygon
// gets only its layer directly, and its colour, line type and width come from its styled vertices.
template <class Styled>
void TVectorConverter::Style(Styled& object) const {
  object.SetLayer(layer_);
  object.Style().SetColor(codes_.color);
  object.Style().SetLineType(codes_.lineType);
  object.Style().SetWidth(codes_.width);
}

std::unique_ptr<TDMPPoint> TVectorConverter::StyledPoint(double x, double y) const {
  // Single precision limits what survives: between 4,194,304 and 8,388,608 neighbouring floats are
  // 0.5 apart, so an x of 5,000,000.3 is kept as 5,000,000.5.
  auto point = Make<TDMPPoint>(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z_));
  Style(*point);
  return point;
}

void TVectorConverter::Polygonal(int32_t kind) {
  uint32_t count = 0;
  vector_.GetVtxCount(&count);
  // The limit itself is refused because a closed kind gets one more vertex below: one vertex under
  // the limit ends up exactly at it. The vector is left out whole rather than cut short.
  if (count >= kArcPlusMaxVertices) return LeaveOut(kLeftOutTooManyVertices);
  auto polygon = Make<TDMPPolygon>();
  polygon->SetLayer(layer_);
  double xy[2];
  for (uint32_t i = 0; i < count; ++i) {
    Vertex(i, xy);
    polygon->AddVertex(StyledPoint(xy[0], xy[1]));
  }
  const bool closed = kind == kVectorSquare || kind == kVectorRectangle || kind == kVectorPolygon;
  // A closed kind is closed by repeating its first vertex, so a rectangle of 4 vertices becomes a
  // polygon of 5. Without vertices there is nothing to repeat.
  if (closed && count > 0) {
    Vertex(0, xy);
    polygon->AddVertex(StyledPoint(xy[0], xy[1]));
  }
  Finish(std::move(polygon));
}

// A vector with an elevation becomes a prism standing on the polygon, walked clockwise.
void TVectorConverter::Finish(std::unique_ptr<TDMPPolygon> polygon) {
  // Tested on the absolute value, so a negative elevation makes a solid as well. Circles and arcs
  // written as TDMPArc, lines and texts do not pass through here and go to the project without a
  // prism.
  if (std::fabs(elevation_) < 1e-8) return project_.AddObject(std::move(polygon));
  if (polygon->Orientation() == 1) polygon->Reverse();
  auto solid = Make<TDMPSimpleSolid>(std::move(polygon), static_cast<float>(elevation_));
  // The sign comes from the vector's kVectorFlag4 as read by ReadCommon, not from the sign of the
  // elevation.
  solid->SetPositive(negative_ ? 0 : 1);
  project_.AddObject(std::move(solid));
}

bool TVectorConverter::WorldFigure() {
  Pictal::IGfxRotoTrans* map = parms_.georeference;
  TImageArc arc{};
  // With a transform set the georeference is not used, and the caller then writes the figure from
  // its vertices.
  if (map == nullptr || parms_.transform != nullptr || !ImageArcOf(record_, arc)) return false;
  // Only a figure known to be round is handed back to the caller. When no ellipse can be computed,
  // the polygon is still tried from the points.
  if (TWorldEllipse ellipse; WorldEllipseOf(*map, arc, ellipse) && ellipse.round) return false;
  std::vector<T_POINT2D> world;
  if (!WorldPointsOf(*map, arc, kWorldFigureSegments, world)) return false;
  // A whole circle is closed by repeating its first point; an arc stays open. This relies on
  // WorldPointsOf giving at least one point when it succeeds.
  if (arc.whole) world.push_back(world.front());
  auto polygon = Make<TDMPPolygon>();
  polygon->SetLayer(layer_);
  for (const T_POINT2D& p : world) polygon->AddVertex(StyledPoint(p.x, p.y));
  Finish(std::move(polygon));
  return true;
}

void TVectorConverter::Circle() {
  if (WorldFigure()) return;
  double centre[2], rim[2];
  Vertex(0, centre);
  Vertex(1, rim);
  // An unrotated frame with its origin in the last row: the circle lies flat at height z_ around
  // its centre.
  const float matrix[4][4] = {
      {1, 0, 0, 0},
      {0, 1, 0, 0},
      {0, 0, 1, 0},
      {static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(z_), 1}};
  // Judged before the conversion, which has no value for a radius beyond single precision.
  const double radius = std::hypot(rim[0] - centre[0], rim[1] - centre[1]);
  // Written as a negated comparison so that NaN, which compares false, is left out too. A radius
  // of 1e39 is finite as a double but above the float maximum of about 3.4e38.
  if (!(radius <= std::numeric_limits<float>::max())) return LeaveOut(kLeftOutNotFinite);
  auto arc = Make<TDMPArc>(matrix);
  arc->SetRadius(static_cast<float>(radius));
  arc->SetSweepAngle(360);
  Style(*arc);
  project_.AddObject(std::move(arc));
}

void TVectorConverter::Arc() {
  if (WorldFigure()) return;
  double a[2], b[2], c[2];
  Vertex(0, a);
  Vertex(1, b);
  Vertex(2, c);
  TArcPlusArc placed{};
  if (!ArcPlusThreePointArc(a, b, c, z_, placed)) return LeaveOut(kLeftOutNoArc);
  auto arc = Make<TDMPArc>(placed.matrix);
  arc->SetRadius(placed.radius);
  arc->SetSweepAngle(placed.sweepDegrees);
  Style(*arc);
  project_.AddObject(std::move(arc));
}

int32_t TVectorConverter::Text() {
  double xy[2][2];
  for (uint32_t i = 0; i < 2; ++i) {
    // A text needs both of its points. A failure here is returned to Export and ends it, unlike a
    // flaw, which only leaves out the one vector.
    if (!Vertex(i, xy[i])) return kInvalidArg;
  }
  uint32_t length = 0;
  // The first call asks only for the length and the second fills a string of that size, so the
  // text must not change in between.
  vector_.GetText(nullptr, &length);
  std::string text(length, '\0');
  vector_.GetText(text.data(), nullptr);  // writes its terminator into the string's own
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  vector_.GetFontSettings(&font);
  font.faceName[sizeof font.faceName - 1] = '\0';

  const auto at = [&](int i) { return Make<TDMPPoint>(float(xy[i][0]), float(xy[i][1]), float(z_)); };
  // The text object takes over the first point, while this second one is passed by reference and
  // freed when the method returns.
  const auto second = at(1);
  auto dmp = Make<TDMPText_TT>(text.c_str(), at(0), *second, 1);
  dmp->SetFontName(font.faceName);
  double millimetres = 2.0;
  // Unit 0 counts tenths of a millimetre and unit 2 counts 1/720 inch, both times the page scale;
  // any other unit gives a fixed 2 mm without it. The result is then turned into metres: 120 in
  // unit 2 at scale 1 is 120 / 720 * 25.4 = 4.23 mm, set as 0.00423.
  switch (font.flags & Pictal::kText2PUnitMask) {
    case 0:
      millimetres = font.height * 0.1 * parms_.pageScaleY;
      break;
    case 2:
      millimetres = font.height / 720.0 * 25.4 * parms_.pageScaleY;
      break;
    default:
      break;
  }
  dmp->SetHeight(static_cast<float>(0.001 * millimetres));
  dmp->SetLayer(layer_);
  dmp->SetColor(codes_.color);
  project_.AddObject(std::move(dmp));
  return kOk;
}

void TVectorConverter::Line() {
  double a[2], b[2];
  Vertex(0, a);
  Vertex(1, b);
  // The end points carry no style of their own; layer, colour, line type and width are set on the
  // line.
  auto line = Make<TDMPLine>(Make<TDMPPoint>(float(a[0]), float(a[1]), float(z_)),
                             Make<TDMPPoint>(float(b[0]), float(b[1]), float(z_)));
  Style(*line);
  project_.AddObject(std::move(line));
}

// The curve points in open chains of at most kChainPoints, each chain starting at the last point
// of the one before.
int32_t TVectorConverter::Spline() {
  Pictal::IGfxPtSource3* rawSource = nullptr;
  if (const int32_t code = AllocSplinePtSrc(&record_, &rawSource); code != kOk) return code;
  // Source and destination are owned from here on, so each early return frees them. The raw
  // pointers are only borrowed for the calls below.
  const TOwnedPtr<Pictal::IGfxPtSource3> source(rawSource);
  Pictal::IGfxPtDestination3* rawDestination = nullptr;
  if (const int32_t code = Pictal::AllocSplinePtDst(&rawDestination); code != kOk) return code;
  const TOwnedPtr<Pictal::IGfxPtDestination3> destination(rawDestination);
  const uint32_t degree = (record_.splineFlags & kSplineDegreeMask) >> kSplineDegreeShift;
  if (const int32_t code = Pictal::CalcSplinePts(rawSource, rawDestination, degree, kSplineIntervals);
      code != kOk) {
    return code;
  }
  uint32_t count = 0;
  rawDestination->GetCount(&count);
  std::unique_ptr<TDMPPolygon> chain;
  for (uint32_t i = 0; i < count; ++i) {
    T_POINT3D p{};
    rawDestination->GetPoint(i, &p);
    if (chain == nullptr) {
      chain = Make<TDMPPolygon>();
      chain->SetLayer(layer_);
    }
    chain->AddVertex(StyledPoint(p.x, p.y));
    // 4000 points give chains over points 0 to 1900, 1900 to 3800 and 3800 to 3999. The test on `i
    // + 1` keeps a curve of exactly 1901 points from being followed by a chain of one vertex.
    // Moving the chain into Finish leaves it null, which starts the next one. With an elevation,
    // each chain becomes a solid of its own.
    if (chain->VertexCount() == kChainPoints && i + 1 < count) {
      Finish(std::move(chain));
      --i;  // the point that ended this chain starts the next
    }
  }
  if (chain != nullptr) Finish(std::move(chain));
  return kOk;
}

int32_t TVectorConverter::Run() {
  VantorVectorKind kind{};
  vector_.GetKind(&kind);
  // Tested before the flaws, so a vector of a kind without an entity is passed over without being
  // listed as left out.
  if (!HasArcPlusEntity(kind.kind)) return kOk;
  // Most of the drawing methods ignore the result of Vertex, so whatever passes this check is
  // drawn as it is read.
  if (const uint32_t flaw = ExportFlawOf(record_); flaw != 0) {
    LeaveOut(flaw);
    return kOk;
  }
  ReadCommon();
  switch (kind.kind) {
    case kVectorSquare:
    case kVectorRectangle:
    case kVectorPolygon:
    case kVectorPolyline:
      Polygonal(kind.kind);
      return kOk;
    case kVectorCircle:
      Circle();
      return kOk;
    case kVectorArc:
      Arc();
      return kOk;
    case kVectorText:
      return Text();
    case kVectorLine:
      Line();
      return kOk;
    case kVectorSpline:
      return Spline();
    // Not reached, as HasArcPlusEntity has already filtered the kinds. A new kind has to be added
    // to both switches.
    default:
      return kOk;
  }
}

}  // namespace

// -- Codes and angles ---------------------------------------------------------------------------

int32_t ArcPlusColorCode(uint32_t color) {
  static constexpr uint8_t kColors[15][3] = {{0, 0, 0},     {239, 0, 0},     {0, 51, 153},   {0, 180, 0},
                                             {221, 204, 0}, {255, 51, 153},  {150, 100, 0},  {132, 0, 132},
                                             {0, 113, 0},   {191, 191, 191}, {152, 153, 51}, {255, 170, 0},
                                             {160, 10, 0},  {125, 125, 140}, {0, 180, 180}};
  const int32_t rgb[3] = {int32_t(color & 0xFF), int32_t(color >> 8 & 0xFF), int32_t(color >> 16 & 0xFF)};
  // Black and white share code 1. By distance alone white would be given code 10, the grey of 191,
  // 12288 away.
  if ((rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) || (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0))
    return 1;
  int32_t best = 1, bestDistance = INT32_MAX;
  // The code is the row number counted from 1, chosen by the smallest sum of squared differences;
  // red is the lowest byte. Pure red (255, 0, 0) is 16 * 16 = 256 from the second row and gets
  // code 2. On a tie the earlier row stays, and an exact match ends the search.
  for (int32_t i = 0; i < 15 && bestDistance != 0; ++i) {
    int32_t distance = 0;
    for (int k = 0; k < 3; ++k) distance += (kColors[i][k] - rgb[k]) * (kColors[i][k] - rgb[k]);
    if (distance < bestDistance) best = i + 1, bestDistance = distance;
  }
  return best;
}

// Widened to 64 bits first, because the absolute value of the smallest int32_t does not fit into
// 32.
int32_t ArcPlusWidthCode(int32_t width) { return std::llabs(int64_t{width}) > 1 ? 2 : 1; }

// Letter case does not matter, and an unknown or empty name is taken as continuous.
int32_t ArcPlusLineTypeCode(std::string_view name) {
  static constexpr std::pair<std::string_view, int32_t> kTypes[] = {
      {"CONTINUOUS", 1}, {"DASHED", 2}, {"DOTTED", 3}, {"DASH-DOT", 4}, {"DASH-DOT-DOT", 6}};
  for (const auto& [type, code] : kTypes) {
    if (Vcl::SameText(name, type)) return code;
  }
  return 1;
}

// Clockwise from the positive y axis: a target straight to the right gives pi / 2, one straight to
// the left gives -pi / 2, brought to 3 pi / 2. Coinciding points give 0.
double ArcPlusAzimuth(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  if (dx == 0) return dy >= 0 ? 0 : kPi;
  return Normalized(kPi / 2 - std::atan2(dy, dx));
}

namespace {

// The value as Arc+ keeps it. Never inlined: g++ 12's SLP vectorizer (-O2 and up) folds two
// neighbouring double -> float -> double round trips into nothing, so points would be judged as
// given instead of as kept.
[[gnu::noinline]] double KeptInSinglePrecision(double value) { return static_cast<float>(value); }

// The circle through three points on the perpendicular bisectors of AB and BC, in single precision.
bool CircleThrough(const double a[2], const double b[2], const double c[2], float centre[2], float& radius) {
  // The coordinates are moved so that the smallest x and y become 0, which keeps the products
  // below small enough for single precision; the centre is moved back at the end.
  const float mx = float(std::fmin(a[0], std::fmin(b[0], c[0]))),
              my = float(std::fmin(a[1], std::fmin(b[1], c[1])));
  const float xA = float(a[0]) - mx, yA = float(a[1]) - my, xB = float(b[0]) - mx, yB = float(b[1]) - my;
  const float xC = float(c[0]) - mx, yC = float(c[1]) - my;
  const float abX = (xA + xB) / 2, abY = (yA + yB) / 2, bcX = (xB + xC) / 2, bcY = (yB + yC) / 2;
  float cx = 0, cy = 0;
  // h and k are the slopes of the bisectors of AB and BC. For A (0, 0), B (1, 1), C (2, 0) they
  // are -1 and 1, and they meet at (1, 0) with radius 1. A horizontal chord has a vertical
  // bisector without a slope, hence the separate branches.
  if (std::fabs(yB - yA) >= 1e-8f) {
    float h = -(xB - xA) / (yB - yA);
    if (std::fabs(yC - yB) >= 1e-8f) {
      const float k = -(xC - xB) / (yC - yB);
      // Equal slopes would make the divisor below zero.
      if (h == k) h = 0.001f;
      cx = (bcY - abY + h * abX - k * bcX) / (h - k);
    } else {
      cx = bcX;
    }
    cy = abY + h * (cx - abX);
  } else {
    if (yC == yB) return false;
    const float k = -(xC - xB) / (yC - yB);
    cx = abX;
    cy = bcY + k * (cx - bcX);
  }
  radius = std::hypot(xB - cx, yB - cy);
  centre[0] = cx + mx;
  centre[1] = cy + my;
  return std::isfinite(centre[0]) && std::isfinite(centre[1]) && std::isfinite(radius);
}

}  // namespace

// On false `arc` must not be used; its radius may already have been overwritten.
bool ArcPlusThreePointArc(const double a[2], const double b[2], const double c[2], double z,
                          TArcPlusArc& arc) {
  // Decided exactly on the points as Arc+ keeps them: the bisector construction below answers an
  // arbitrary circle for coinciding points and for points on one line.
  const auto kept = [](const double p[2]) {
    return T_POINT2D{KeptInSinglePrecision(p[0]), KeptInSinglePrecision(p[1])};
  };
  const T_POINT2D ka = kept(a), kb = kept(b), kc = kept(c);
  if (Trigal::PtOrientationSign(&ka, &kb, &kc) == 0) return false;
  float centre[2];
  if (!CircleThrough(a, b, c, centre, arc.radius)) return false;
  // The sign of the turn A, B, C: -1 for counterclockwise, else 1. It turns the second axis to the
  // matching side and flips the third with it, so the frame stays right-handed.
  const double s = (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0]) >= 0 ? -1.0 : 1.0;
  const double azimuthA = ArcPlusAzimuth(centre[0], centre[1], a[0], a[1]);
  // From an azimuth back to an angle counterclockwise from the x axis, so that the first matrix
  // row points from the centre to A. With centre (1, 0) and A (0, 0) the azimuth 3 pi / 2 gives
  // -pi, the direction (-1, 0).
  const double theta = kPi / 2 - azimuthA;
  double q = Normalized(ArcPlusAzimuth(centre[0], centre[1], b[0], b[1]) - azimuthA);
  if (q > kPi) q = 2 * kPi - q;
  arc.sweepDegrees = static_cast<float>((2 * kPi - q) * 180 / kPi);
  const float rows[4][4] = {
      {float(std::cos(theta)), float(std::sin(theta)), 0, 0},
      {float(std::cos(theta + s * kPi / 2)), float(std::sin(theta + s * kPi / 2)), 0, 0},
      {0, 0, float(s), 0},
      {centre[0], centre[1], float(z), 1}};
  std::copy(&rows[0][0], &rows[0][0] + 16, &arc.matrix[0][0]);
  return true;
}

// -- Exporter -----------------------------------------------------------------------------------

const char* const IVantorArcPlusExporterImp::ClassID = "IVantorArcPlusExporter";

IVantorArcPlusExporterImp::IVantorArcPlusExporterImp(const VantorVectorsExportParms* parms,
                                                     IVantorVectors* vectors,
                                                     Contara::IRecList* vectorRecords)
    : parms_(parms), vectors_(vectors), records_(vectorRecords) {}

void* IVantorArcPlusExporterImp::CastTo(ClassIdRef classId) {
  // Class ids are compared by the address of ClassID, not by its text.
  if (classId == &ClassID) return this;
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IVantorArcPlusExporterImp::Convert(TDMPProject& project, Contara::TRecListNodeType_Dummy* node) {
  void* record = nullptr;
  if (const int32_t code = records_->GetDataEx(node, &record); code != kOk) return code;
  IVantorVector* raw = nullptr;
  // The list node doubles as the runtime id of its vector, which is how record and vector are
  // matched.
  const auto id = reinterpret_cast<VantorVectorRuntimeID_Dymmy>(node);
  if (const int32_t code = vectors_->GetVectorByRuntimeID(id, &raw); code != kOk) return code;
  // Takes over the reference from the lookup, so it is released also when the conversion throws.
  const auto held = TRefPtr<IVantorVector>::Adopt(raw);
  return TVectorConverter(project, *raw, *static_cast<VS_VANTORVECTOR*>(record), *parms_).Run();
}

int32_t IVantorArcPlusExporterImp::Export() {
  if (parms_ == nullptr || vectors_ == nullptr || records_ == nullptr) return kInvalidArg;
  // Emptied first, so the list holds only what this export leaves out.
  if (parms_->leftOut != nullptr) parms_->leftOut->clear();
  Toolra::TMakeAllocSafe guard;
  try {
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read correctly.
    TDMPProject project(std::string(parms_->fileName, strnlen(parms_->fileName, sizeof parms_->fileName)));
    uint32_t total = 0;
    records_->GetCount(&total);
    TExportProgress progress(*parms_, total);
    uint32_t done = 0;
    Contara::TRecListNodeType_Dummy* node = nullptr;
    records_->GetFirst(&node);
    while (node != nullptr) {
      if (const int32_t code = Convert(project, node); code != kOk) return code;
      // Counts each record, including those left out or passed over, so that the progress can
      // reach the total.
      if (!progress.Step(++done)) return kNo;
      if (records_->GetNext(node, &node) != kOk) break;
    }
    // The only place where the file is written: a failure or a stop before this point returns
    // without compiling the project.
    return progress.BeforeWriting() ? project.compileFile() : kNo;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace VantorLib
